// A company open here saves through its write-ahead log. Whatever leaves the
// program while it is open - sent, copied, decrypted, or backed up once
// closed - is one file in rollback-journal mode that opens elsewhere, alone,
// with nothing missing.
#include <gtest/gtest.h>

#include "company_fixture.h"
#include "framework/zipfile.h"
#include "services/ficheros.h"
#include "storage/cipher.h"

using namespace tallyra;
using test::CompanyTest;
namespace fs = std::filesystem;

namespace {

class HandOver : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        acme = crea("Acme");
        ASSERT_TRUE(srv->AbrirEmpresa(acme));
        TMyDataSource& db = *srv->GetDSEmpresa();
        ASSERT_EQ(db.JournalMode(), "wal");
        // Saved after the last checkpoint: in the log only.
        db.Execute("PRAGMA wal_autocheckpoint = 0");
        db.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
        db.BeginTrans();
        for (int i = 1; i <= 40; ++i)
            db.Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) VALUES "
                       "(?, '1', '2024-03-01', '5720000000', ?, 'D', ?)",
                       {Value::integer(i), Value::text("Cobro " + std::to_string(i)), Value::number(i * 1.5)});
        db.CommitTrans();
        ASSERT_GT(fs::file_size(acme + "-wal"), 0u);
        expected = dump(db);
        ASSERT_EQ(expected["Apuntes"].size(), 40u);
    }

    // A file moved alone into a folder of its own opens there in
    // rollback-journal mode with the company's every row.
    void expectWholeAlone(const fs::path& file, const std::string& password) {
        SCOPED_TRACE(file.string());
        for (const char* companion : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(fs::exists(file.string() + companion)) << companion;
        fs::path elsewhere = root.path() / ("aparte-" + std::to_string(++moved));
        fs::create_directories(elsewhere);
        fs::path alone = elsewhere / file.filename();
        fs::copy_file(file, alone);
        EXPECT_EQ(claveDelFichero(alone, password), password.empty() ? ClaveFichero::Plano : ClaveFichero::Coincide);
        auto ds = NewDataSource(13, password, pathToAnsi(alone));
        ASSERT_TRUE(ds->Connect());
        EXPECT_EQ(ds->JournalMode(), "delete");
        EXPECT_EQ(ds->QueryValue("PRAGMA integrity_check").asText(), "ok");
        EXPECT_EQ(dump(*ds), expected);
        ds->Disconnect();
    }

    std::string acme;
    std::map<std::string, std::vector<std::string>> expected;
    int moved = 0;
};

TEST_F(HandOver, SentWhileOpen) {
    fs::path desktop = root.path() / "Escritorio";
    fs::create_directories(desktop);
    std::string dbz = srv->EnviaEmpresa(pathToAnsi(desktop));
    ASSERT_FALSE(dbz.empty());
    EXPECT_TRUE(srv->HayEmpresaActiva());
    ZipReader zip;
    ASSERT_TRUE(zip.Open(dbz));
    ASSERT_EQ(zip.Entries().size(), 1u);
    fs::path dbe = root.path() / "Acme.dbe";
    ASSERT_TRUE(zip.Extract(0, password(), dbe));
    expectWholeAlone(dbe, "");
}

TEST_F(HandOver, CopiedWhileOpen) {
    fs::path copia = root.path() / "Copia.db";
    ASSERT_TRUE(srv->CopiarEmpresa("Acme.db", pathToAnsi(copia)));
    EXPECT_TRUE(srv->HayEmpresaActiva());
    expectWholeAlone(copia, password());
    EXPECT_EQ(srv->GetDSEmpresa()->JournalMode(), "wal");  // the open company goes on as it was
}

TEST_F(HandOver, DecryptedWhileOpen) {
    ASSERT_TRUE(srv->GetDSEmpresa()->Encrypt(""));
    EXPECT_FALSE(fs::exists(rekeyCopyName(acme)));
    expectWholeAlone(acme, "");
}

TEST_F(HandOver, ClosedForABackupItStandsAlone) {
    srv->CerrarEmpresa();
    expectWholeAlone(acme, password());
    // A crash leaves the file in the log's mode: the next open recovers it,
    // and closing leaves it alone again.
    ASSERT_TRUE(srv->AbrirEmpresa(acme));
    TMyDataSource& db = *srv->GetDSEmpresa();
    db.Execute("PRAGMA wal_autocheckpoint = 0");
    db.Execute("UPDATE Apuntes SET Concepto = Concepto || ' bis' WHERE Asiento = 7");
    expected = dump(db);
    fs::copy_file(acme, acme + ".caida");
    fs::copy_file(acme + "-wal", acme + "-wal.caida");
    srv->CerrarEmpresa();
    fs::rename(acme + ".caida", acme);
    fs::rename(acme + "-wal.caida", acme + "-wal");
    ASSERT_TRUE(srv->AbrirEmpresa(acme));
    EXPECT_EQ(dump(*srv->GetDSEmpresa()), expected);
    srv->CerrarEmpresa();
    expectWholeAlone(acme, password());
}

}  // namespace
