// Sending and receiving companies as archives, on real enciphered files and
// with the common zip tools: the archive the program writes extracts with
// `unzip -P`, one made with `zip -P` is received, a round trip keeps every
// row, and hostile archives are refused leaving the existing company as it was.
#include <gtest/gtest.h>

#include <cstdlib>

#include "company_fixture.h"
#include "framework/zipfile.h"
#include "services/ficheros.h"

using namespace tallyra;
using test::CompanyTest;
namespace fs = std::filesystem;

namespace {

int run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class TransferTest : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        desktop = root.path() / "Escritorio";
        fs::create_directories(desktop);
        acme = crea("Acme");
        auto ds = conecta(acme);
        ds->Execute("UPDATE Config SET Nombre = ?, Periodo = 2024", {Value::text(ansi(u8"Acme Ibérica"))});
        ds->Execute("INSERT INTO Terceros (Codigo, Nombre, Cif) VALUES (1, ?, 'B12345678')",
                    {Value::text(ansi(u8"Muñoz"))});
        ds->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) VALUES "
                    "(1, '1', '2024-03-01', '4300000001', 'Factura', 'D', 121.5), "
                    "(1, '1', '2024-03-01', '7000000000', 'Factura', 'H', 121.5)");
    }

    // The plain database of a company, as a ".dbe" beside the test's files.
    fs::path plainCopy(const std::string& company, const std::string& name) {
        fs::path dbe = root.path() / name;
        fs::copy_file(ansiToPath(company), dbe, fs::copy_options::overwrite_existing);
        auto ds = conecta(pathToAnsi(dbe));
        EXPECT_TRUE(ds->Encrypt(""));
        return dbe;
    }

    // Nothing plain left in the data folder: no ".dbe", no work folder.
    // The ".bak" files of a folder.
    static std::vector<std::string> copias(const fs::path& dir) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".bak") out.push_back(e.path().filename().string());
        return out;
    }
    void expectNoPlainLeft() {
        for (const auto& e : fs::directory_iterator(dataDir())) {
            std::string n = e.path().filename().string();
            EXPECT_NE(e.path().extension(), ".dbe") << n;
            EXPECT_NE(n.rfind(".tallyra-", 0), 0u) << n;
        }
    }

    fs::path desktop;
    std::string acme;
};

// Sending only packs the open company: the archive lands in the folder given, the company stays
// open, and the plain database used to build the archive must not be left behind.
TEST_F(TransferTest, SentArchiveHoldsOnePlainDbeThatUnzipExtracts) {
    ASSERT_TRUE(srv->AbrirEmpresa(acme));
    std::string dbz = srv->EnviaEmpresa(pathToAnsi(desktop));
    // EnviaEmpresa returns the archive's path in the program's text form: the company's name with
    // the ".dbz" extension, in the folder it was given.
    ASSERT_EQ(dbz, pathToAnsi(desktop / "Acme.dbz"));
    EXPECT_TRUE(srv->HayEmpresaActiva());  // the company stayed open
    // The books are their owner's alone.
    EXPECT_EQ((std::filesystem::status(ansiToPath(dbz)).permissions() & std::filesystem::perms::all), (std::filesystem::perms::owner_read | std::filesystem::perms::owner_write));
    expectNoPlainLeft();

    // ZipReader lists the entries without extracting them, so the name and the password flag are
    // checked before any external tool runs.
    ZipReader zip;
    ASSERT_TRUE(zip.Open(dbz));
    ASSERT_EQ(zip.Entries().size(), 1u);
    EXPECT_EQ(zip.Entries()[0].name, "Acme.dbe");
    EXPECT_TRUE(zip.Entries()[0].encrypted);

    fs::path out = root.path() / "fuera";
    // The stock unzip tool, given the installation's password, must extract the entry, and
    // claveDelFichero must then find the extracted file plain; the zip password is the only lock
    // on the sent books.
    ASSERT_EQ(run("unzip -P " + password() + " -d " + out.string() + " " + dbz), 0);
    fs::path dbe = out / "Acme.dbe";
    EXPECT_EQ(claveDelFichero(dbe, ""), ClaveFichero::Plano);
    // A wrong password must make unzip fail with a nonzero status; -o stops unzip from pausing to
    // ask about overwriting files.
    EXPECT_NE(run("unzip -P equivocada -o -d " + (root.path() / "otra").string() + " " + dbz), 0);

    // The extracted file opens with no key, and its dump must equal the company's own dump, so
    // sending loses no row.
    auto plain = NewDataSource(13, "", pathToAnsi(dbe));
    ASSERT_TRUE(plain->Connect());
    auto received = dump(*plain);
    plain->Disconnect();
    EXPECT_EQ(received, dumpFile(acme));
}

TEST_F(TransferTest, RoundTripKeepsEveryRowAndBacksUpTheReplacedCompany) {
    // A user with a password is added and the answers to the login prompt are queued, so opening
    // goes through the login before sending.
    addUser(acme, "1", userName(), "clave", true, false, false);
    ui.typed = {{userName(), "clave"}};
    ASSERT_TRUE(srv->AbrirEmpresa(acme));
    std::string dbz = srv->EnviaEmpresa(pathToAnsi(desktop));
    ASSERT_FALSE(dbz.empty());
    // Closing before the company is changed means the edits and the receptions below all act on a
    // closed company.
    srv->CerrarEmpresa();
    // sent is the dump at sending time: the reference that every received copy is compared with.
    const auto sent = dumpFile(acme);

    // The company changes afterwards; receiving puts the sent one back and
    // keeps the changed file under a dated name that the message gives.
    conecta(acme)->Execute("DELETE FROM Apuntes");
    // changed keeps the raw bytes of the altered file, so the backup can be compared byte for
    // byte.
    const std::string changed = slurp(acme);
    ASSERT_TRUE(srv->RecepcionEmpresa(dbz));
    // CopiaRecibida gives the path of the backup of the replaced company; further down it is empty
    // when nothing was replaced.
    const std::string primera = srv->CopiaRecibida();
    EXPECT_EQ(recorder.last(), ansi(u8"Recepción de empresa realizada con éxito.\r\n\r\nLa empresa reemplazada se ha "
                                    u8"guardado en ") + primera);
    EXPECT_EQ(ansiToPath(primera).parent_path(), dataDir());
    // rfind with position 0 can only match at the start, so this checks that the backup's name
    // begins with the company's name and a date starting "20".
    EXPECT_EQ(ansiToPath(primera).filename().string().rfind("Acme 20", 0), 0u) << primera;
    EXPECT_EQ(slurp(ansiToPath(primera)), changed);
    // A second reception keeps the first copy and makes its own.
    ASSERT_TRUE(srv->RecepcionEmpresa(dbz));
    // A second reception makes a backup under a different name and leaves the first one as it was,
    // so the data folder then holds exactly two ".bak" files.
    EXPECT_NE(srv->CopiaRecibida(), primera);
    EXPECT_EQ(slurp(ansiToPath(primera)), changed);
    EXPECT_EQ(copias(dataDir()).size(), 2u);
    // The received company ends up enciphered with the installation's password again and holds
    // exactly the rows that were sent.
    EXPECT_EQ(claveDelFichero(acme, password()), ClaveFichero::Coincide);
    EXPECT_EQ(dumpFile(acme), sent);
    EXPECT_FALSE(srv->HayEmpresaActiva());  // receiving opens nothing new
    expectNoPlainLeft();

    // Received under a new name, a company appears beside the others.
    plainCopy(acme, "Nueva.dbe");
    // The archive is built with the zip tool: cd first so that -j stores the bare name "Nueva.dbe"
    // with no folder; -9 asks for the strongest compression and -P sets the installation's
    // password.
    ASSERT_EQ(run("cd " + root.path().string() + " && zip -q -9 -j -P " + password() + " " +
                  (desktop / "Nueva.dbz").string() + " Nueva.dbe"),
              0);
    ASSERT_TRUE(srv->RecepcionEmpresa(pathToAnsi(desktop / "Nueva.dbz"))) << recorder.last();
    // The entry's name, with ".db" in place of ".dbe", becomes a new company in the data folder.
    EXPECT_EQ(dumpFile(data("Nueva.db")), sent);
    // No company was replaced here, so there is no backup path and the message stops after its
    // first sentence.
    EXPECT_EQ(srv->CopiaRecibida(), "");
    EXPECT_EQ(recorder.last(), ansi(u8"Recepción de empresa realizada con éxito."));

    // Under another name the user chose, beside the company of the archive's name.
    ASSERT_TRUE(srv->RecibeEmpresa(dbz, "Acme (1).db")) << recorder.last();
    // With a chosen name the archive's own "Acme" is left alone: both companies now hold the sent
    // rows.
    EXPECT_EQ(dumpFile(data("Acme (1).db")), sent);
    EXPECT_EQ(dumpFile(acme), sent);
    // Never a path, nor the program's own files.
    for (const char* nombre : {"../Fuera.db", "General.db", "Acme.txt", ".db"}) {
        // Each refused name returns false and gives the same message with the name appended,
        // whether it climbs out of the folder, takes General.db, has the wrong extension or is
        // only an extension.
        SCOPED_TRACE(nombre);
        EXPECT_FALSE(srv->RecibeEmpresa(dbz, nombre));
        EXPECT_EQ(recorder.last(), ansi(u8"Nombre de fichero de empresa no válido: ") + nombre);
    }
    // The climbing name must not have written anything into the test root.
    EXPECT_FALSE(fs::exists(root.path() / "Fuera.db"));
    expectNoPlainLeft();
}

TEST_F(TransferTest, ReceivingTheOpenCompanyReopensTheReceivedOne) {
    // The plain copy's third party is renamed so that the reopened company shows whether the
    // received rows are the ones in use; the inner scope disconnects before the file is zipped.
    fs::path dbe = plainCopy(acme, "Acme.dbe");
    {
        auto ds = NewDataSource(13, "", pathToAnsi(dbe));
        ASSERT_TRUE(ds->Connect());
        ds->Execute("UPDATE Terceros SET Nombre = 'Recibido'");
    }
    ZipWriter zip;
    // Here the archive is built by the program's own ZipWriter, which takes the password for each
    // entry.
    ASSERT_TRUE(zip.Open(desktop / "Acme.dbz") && zip.AddFile(dbe, "Acme.dbe", password()) && zip.Close());
    ASSERT_TRUE(srv->AbrirEmpresa(acme));
    // The company is open while it is received; afterwards it must be open again and must read the
    // received row.
    ASSERT_TRUE(srv->RecepcionEmpresa(pathToAnsi(desktop / "Acme.dbz")));
    ASSERT_TRUE(srv->HayEmpresaActiva());
    EXPECT_EQ(srv->GetDSEmpresa()->QueryValue("SELECT Nombre FROM Terceros").asText(), "Recibido");
    // The company that was open when it was replaced still gets a backup.
    EXPECT_TRUE(fs::exists(ansiToPath(srv->CopiaRecibida())));
}

TEST_F(TransferTest, HostileArchivesAreRefusedAndLeaveTheCompanyUntouched) {
    // Three plain copies: good is the sound entry, other serves as a second entry, and oldVersion
    // gets Config.Version set to 12, which the case list expects to be refused as incompatible.
    fs::path good = plainCopy(acme, "Acme.dbe");
    fs::path other = plainCopy(acme, "Otra.dbe");
    fs::path oldVersion = plainCopy(acme, "Vieja.dbe");
    {
        auto ds = NewDataSource(13, "", pathToAnsi(oldVersion));
        ASSERT_TRUE(ds->Connect());
        ds->Execute("UPDATE Config SET Version = 12");
    }
    fs::path garbage = root.path() / "Basura.dbe";
    // 4096 bytes of a single character: a file that is not a database at all.
    std::ofstream(garbage) << std::string(4096, 'x');
    fs::path damaged = root.path() / "Rota.dbe";
    {
        std::string b = slurp(good);
        // Overwrites at most 8192 bytes starting from the middle of a good copy; the second bound
        // keeps the loop inside the file: for a 10000-byte file, bytes 5000 to 9999 change.
        for (std::size_t i = b.size() / 2; i < b.size() / 2 + 8192 && i < b.size(); ++i) b[i] = '\x5A';
        std::ofstream(damaged, std::ios::binary) << b;
    }
    fs::path enciphered = root.path() / "Cifrada.dbe";
    // A straight copy of the company, so the entry is still enciphered.
    fs::copy_file(ansiToPath(acme), enciphered);
    // Right version, but no company in it.
    fs::path onlyConfig = root.path() / "SoloConfig.dbe";
    // onlyConfig is built from nothing with only a Config table at the current version;
    // noConfigRow keeps the full schema but has every Config row deleted.
    fs::path noConfigRow = plainCopy(acme, "SinConfig.dbe");
    {
        auto ds = NewDataSource(13, "", pathToAnsi(onlyConfig));
        ASSERT_TRUE(ds->Connect());
        ds->Execute("CREATE TABLE Config (Version INTEGER)");
        ds->Execute("INSERT INTO Config (Version) VALUES (?)", {Value::integer(TContaServicios::kDBVersion)});
        auto sin = NewDataSource(13, "", pathToAnsi(noConfigRow));
        ASSERT_TRUE(sin->Connect());
        sin->Execute("DELETE FROM Config");
    }

    // A trigger that empties the third parties at the next save; the five
    // table names with nothing else; a plain zip; a zip bomb.
    fs::path trigger = plainCopy(acme, "Disparador.dbe");
    // fiveNames holds Config at the current version plus the five table names, each with a single
    // column x.
    fs::path fiveNames = root.path() / "CincoNombres.dbe";
    fs::path bomb = plainCopy(acme, "Bomba.dbe");
    {
        auto ds = NewDataSource(13, "", pathToAnsi(trigger));
        ASSERT_TRUE(ds->Connect());
        // The trigger fires on inserts into Apuntes; the case list expects a database carrying it
        // to be refused at connection.
        ds->Execute("CREATE TRIGGER Vacia AFTER INSERT ON Apuntes BEGIN DELETE FROM Terceros; END");
        auto cinco = NewDataSource(13, "", pathToAnsi(fiveNames));
        ASSERT_TRUE(cinco->Connect());
        cinco->Execute("CREATE TABLE Config (Version INTEGER)");
        cinco->Execute("INSERT INTO Config (Version) VALUES (?)", {Value::integer(TContaServicios::kDBVersion)});
        for (const char* t : {"Apuntes", "Cuentas", "Facturas", "Saldos", "Terceros"})
            cinco->Execute(std::string("CREATE TABLE ") + t + " (x)");
        auto grande = NewDataSource(13, "", pathToAnsi(bomb));
        ASSERT_TRUE(grande->Connect());
        grande->Execute("CREATE TABLE Relleno (x BLOB)");
        // The zero blob is 40 * 1024 * 1024 = 41,943,040 bytes, which compresses to very little,
        // so the entry inflates far beyond the size of the archive.
        grande->Execute("INSERT INTO Relleno VALUES (zeroblob(40 * 1024 * 1024))");
    }
    // Messages are matched only by their beginning, so refused needs no more than the fixed
    // opening words.
    const std::string refused = ansi(u8"El archivo ");
    const std::string noUnzip = "No ha sido posible descomprimir el fichero ";
    const std::string notRight = "No ha sido posible descomprimir correctamente el fichero ";
    struct Entry {
        fs::path file;
        std::string name;
    };
    struct Case {
        const char* label;
        std::vector<Entry> entries;
        std::string zipPassword;  // "" for the installation's
        // message is the prefix that the last recorded message must start with.
        std::string message;
    } cases[] = {
        {"two entries", {{good, "Acme.dbe"}, {other, "Otra.dbe"}}, "", notRight},
        {"parent folder", {{good, "../Acme.dbe"}}, "", notRight},
        {"folder inside", {{good, "datos/Acme.dbe"}}, "", notRight},
        {"absolute", {{good, "/tmp/Acme.dbe"}}, "", notRight},
        {"general database", {{good, "General.dbe"}}, "", notRight},
        {"template database", {{good, "Defecto.dbe"}}, "", notRight},
        {"not a dbe", {{good, "Acme.db"}}, "", notRight},
        {"no entries", {}, "", notRight},
        {"wrong password", {{good, "Acme.dbe"}}, "otraClave1234", noUnzip},
        {"not a database", {{garbage, "Acme.dbe"}}, "", "Error al conectar con Acme.dbe"},
        {"damaged database", {{damaged, "Acme.dbe"}}, "", "Error al conectar con Acme.dbe"},
        {"still enciphered", {{enciphered, "Acme.dbe"}}, "", "Error al conectar con Acme.dbe"},
        {"older schema", {{oldVersion, "Acme.dbe"}}, "",
         ansi(u8"Esta versión de Tallyra es incompatible con la base datos de empresa")},
        {"no company tables", {{onlyConfig, "Acme.dbe"}}, "", "Error al conectar con Acme.dbe"},
        {"no configuration row", {{noConfigRow, "Acme.dbe"}}, "", "Error al conectar con Acme.dbe"},
        {"an extra trigger", {{trigger, "Acme.dbe"}}, "", "Error al conectar con Acme.dbe"},
        {"the five names alone", {{fiveNames, "Acme.dbe"}}, "", "Error al conectar con Acme.dbe"},
        {"no zip password", {{good, "Acme.dbe"}}, "-", refused},
        {"inflates far beyond the archive", {{bomb, "Acme.dbe"}}, "", refused},
    };
    // The company is open during every case; both its dump and its raw bytes are kept, so any
    // write to the file is caught.
    ASSERT_TRUE(srv->AbrirEmpresa(acme));
    const auto before = dumpFile(acme);
    const std::string acmeBytes = slurp(acme);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::path dbz = desktop / "Hostil.dbz";
        // The same archive name serves every case, so it is removed first and no earlier case's
        // entries can carry over.
        fs::remove(dbz);
        ZipWriter zip;
        ASSERT_TRUE(zip.Open(dbz));
        // An empty zipPassword means the installation's password, "-" means an entry with no
        // password, and any other text is used as the password.
        for (const Entry& e : c.entries)
            ASSERT_TRUE(zip.AddFile(e.file, e.name,
                                    c.zipPassword.empty() ? password() : c.zipPassword == "-" ? "" : c.zipPassword));
        if (c.entries.empty()) {
            // libzip writes no file for an empty archive: the end record alone.
            zip.Discard();
            // Four signature bytes followed by eighteen zero bytes make a 22-byte end record whose
            // counts and sizes are all zero, so the archive lists no entries.
            std::ofstream(dbz, std::ios::binary) << std::string("PK\x05\x06", 4) << std::string(18, '\0');
        } else {
            ASSERT_TRUE(zip.Close());
        }
        recorder.messages.clear();
        // Each refusal must return false and end with a "stop" message; the company stays open
        // with identical bytes, and no backup or plain file is left in the data folder or in the
        // root.
        EXPECT_FALSE(srv->RecepcionEmpresa(pathToAnsi(dbz)));
        ASSERT_FALSE(recorder.messages.empty());
        EXPECT_EQ(recorder.messages.back().kind, "stop");
        EXPECT_EQ(recorder.last().rfind(c.message, 0), 0u) << recorder.last();
        EXPECT_TRUE(srv->HayEmpresaActiva());
        EXPECT_EQ(slurp(acme), acmeBytes);
        EXPECT_TRUE(copias(dataDir()).empty());
        EXPECT_TRUE(copias(root.path()).empty());
        expectNoPlainLeft();
    }
    EXPECT_EQ(dumpFile(acme), before);
    // The recorder's wait depth must be back at zero, so no refused case left a wait state open.
    EXPECT_EQ(recorder.waitDepth, 0);

    // Only super users receive.
    srv->setUserSuper(false);
    // With the super-user flag off, reception is refused by its message alone.
    EXPECT_FALSE(srv->RecepcionEmpresa(pathToAnsi(desktop / "Hostil.dbz")));
    EXPECT_EQ(recorder.last(), ansi(u8"Debe ser super usuario para poder utilizar esta opción"));
}

TEST_F(TransferTest, ArchiveNamesFromWindowsToolsReadAsWindowsText) {
    // A name written as Windows bytes (no UTF-8) and one written as UTF-8.
    fs::path dbe = plainCopy(acme, "x.dbe");
    // The first archive stores a name given in the program's text form; the reader must give back
    // the same text.
    fs::path dbz = desktop / "Nombres.dbz";
    {
        ZipWriter zip;
        ASSERT_TRUE(zip.Open(dbz) && zip.AddFile(dbe, ansi(u8"Peña.dbe"), password()) && zip.Close());
    }
    ZipReader reader;
    ASSERT_TRUE(reader.Open(dbz));
    EXPECT_EQ(reader.Entries()[0].name, ansi(u8"Peña.dbe"));
    ASSERT_TRUE(srv->RecepcionEmpresa(pathToAnsi(dbz)));
    // The received company appears on disk under the UTF-8 name, with ".db" in place of ".dbe".
    EXPECT_TRUE(fs::exists(dataDir() / u8"Peña.db"));

    // Archive tools that store the Windows bytes as they are.
    fs::path raw = root.path() / "raw";
    fs::create_directories(raw);
    // The file name carries a raw non-ASCII byte that is not valid UTF-8.
    fs::copy_file(dbe, raw / "Mu\xF1oz.dbe");
    // With the C locale the zip tool stores the name's bytes unchanged.
    ASSERT_EQ(run("cd " + raw.string() + " && LC_ALL=C zip -q -j -P " + password() + " ../raw.dbz *.dbe"), 0);
    ZipReader windows;
    ASSERT_TRUE(windows.Open(root.path() / "raw.dbz"));
    ASSERT_EQ(windows.Entries().size(), 1u);
    // The reader turns the stored bytes into the same text as the ansi form of the name.
    EXPECT_EQ(windows.Entries()[0].name, ansi(u8"Muñoz.dbe"));
}

}  // namespace
