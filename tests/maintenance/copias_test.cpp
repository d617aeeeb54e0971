// Backups of a real enciphered company, locally and over a real FTP server
// on loopback: the path rules, the block copy with its bar, saving and
// restoring around closing and reopening the company, nothing to restore, a
// cancelled save that leaves the previous backup, files that are not this
// program's companies refused, a wrong FTP password, and the password in no
// message.
#include "maintenance/copias.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "core/interaction.h"
#include "core/secrets.h"
#include "framework/ftp.h"
#include "masterdata/ftpempresa.h"
#include "services/company_fixture.h"
#include "test_support/files.h"
#include "test_support/ftpserver.h"

namespace tallyra::test {
namespace {

namespace fs = std::filesystem;

// A bar that remembers what it was told, and can ask the copy to stop.
struct Barra : Progress {
    int maximo = -1;
    std::vector<int> valores;
    std::function<void(int)> alAvanzar;
    void setMaximum(int m) override { maximo = m; }
    void setValue(int v) override {
        valores.push_back(v);
        if (alAvanzar) alAvanzar(v);
    }
};

class Backups : public CompanyTest {
protected:
    void SetUp() override {
        CompanyTest::SetUp();
        empresa = crea("Acme");
        ASSERT_FALSE(empresa.empty());
        ASSERT_TRUE(srv->AbrirEmpresa(empresa));
        srv->GetDSEmpresa()->Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('5720000001', 'Banco', 'D')");
        fs::create_directories(copias.path() / "copias");
        carpeta = pathToAnsi(copias.path() / "copias");
    }
    void TearDown() override {
        logica.reset();
        CompanyTest::TearDown();
    }
    CopiasSeguridad& cs() {
        if (!logica) {
            logica = std::make_unique<CopiasSeguridad>(*srv);
            logica->Carga();
            logica->barra = &barra;
        }
        return *logica;
    }
    Value cuenta() {
        return srv->GetDSEmpresa()->QueryValue("SELECT Nombre FROM Cuentas WHERE Codigo = '5720000001'");
    }
    // What the open company holds (every row of every table).
    std::map<std::string, std::vector<std::string>> contenido() { return dump(*srv->GetDSEmpresa()); }
    // A copy stands alone: nothing beside it, and a database in rollback-journal mode.
    bool sola(const fs::path& f) {
        if (fs::exists(f.string() + "-wal") || fs::exists(f.string() + "-journal")) return false;
        auto ds = conecta(pathToAnsi(f));
        return lowerAscii(ds->QueryValue("PRAGMA journal_mode").asText()) == "delete";
    }
    // Files compared byte for byte, without printing them.
    static bool iguales(const std::string& a, const std::string& b) { return a == b; }
    std::vector<std::string> ficheros(const fs::path& dir) {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    std::string empresa, carpeta;
    TempDir copias;
    Barra barra;
    std::unique_ptr<CopiasSeguridad> logica;
};

TEST_F(Backups, PathRules) {
    EXPECT_EQ(rutaCopiaLocal("/data/copias", "/x/Data/Acme.db"), "/data/copias/Acme.db");
    EXPECT_EQ(rutaCopiaLocal("/data/copias/", "/x/Data/Acme.db"), "/data/copias/Acme.db");
    EXPECT_EQ(rutaCopiaLocal("/", "/x/Data/Acme.db"), "/Acme.db");
    EXPECT_EQ(rutaCopiaFTP("backups", "/x/Data/Acme.db"), "/backups/Acme.db");
    EXPECT_EQ(rutaCopiaFTP("/backups/", "/x/Data/Acme.db"), "/backups/Acme.db");
    EXPECT_EQ(rutaCopiaFTP("/", "/x/Data/Acme.db"), "/Acme.db");
    EXPECT_EQ(rutaRestauracion("/x/Data/Acme.db"), "/x/Data/Acme.res");
}

TEST_F(Backups, CopiesLocallyInBlocksOfEightKilobytes) {
    fs::path origen = copias.path() / "origen.bin";
    std::string bytes(20000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    std::ofstream(origen, std::ios::binary) << bytes;
    std::string destino = pathToAnsi(copias.path() / "destino.bin");
    ASSERT_TRUE(cs().CopiaLocal(pathToAnsi(origen), destino, CopiasSeguridad::Sentido::Salvar));
    EXPECT_TRUE(iguales(slurp(ansiToPath(destino)), bytes));
    // Whole blocks of the source; one step per block read (8192, 8192, 3616).
    EXPECT_EQ(barra.maximo, 2);
    EXPECT_EQ(barra.valores, (std::vector<int>{0, 1, 2, 2}));
    EXPECT_FALSE(cs().lWorking);

    EXPECT_FALSE(cs().CopiaLocal(pathToAnsi(copias.path() / "no.bin"), destino, CopiasSeguridad::Sentido::Salvar));
    EXPECT_EQ(recorder.last(), "Error de apertura de fichero origen: " + pathToAnsi(copias.path() / "no.bin"));
    std::string sinCarpeta = pathToAnsi(copias.path() / "no" / "x.bin");
    EXPECT_FALSE(cs().CopiaLocal(pathToAnsi(origen), sinCarpeta, CopiasSeguridad::Sentido::Salvar));
    EXPECT_EQ(recorder.last(), "Error de apertura de fichero destino: " + sinCarpeta);
}

TEST_F(Backups, TheLocalFolderIsChecked) {
    cs().cCarpetaLocal = "  ";
    auto r = cs().ValidLocal();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mensaje, "Debe de indicar el nombre de la carpeta local");
    EXPECT_EQ(r->campo, CopiasSeguridad::Rechazo::Campo::CarpetaLocal);
    cs().cCarpetaLocal = carpeta + "/no existe";
    r = cs().ValidLocal();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mensaje, "Nombre de carpeta local inv\xE1lida");
    cs().cCarpetaLocal = carpeta + "/";
    EXPECT_FALSE(cs().ValidLocal());
    EXPECT_EQ(srv->oRSConfig().FieldGet("SegFolder").asText(), carpeta + "/");
}

TEST_F(Backups, SavesAndRestoresLocallyAroundClosingTheCompany) {
    cs().cCarpetaLocal = carpeta;
    ASSERT_FALSE(cs().ValidLocal());
    // A change still in the write-ahead log goes with the copy.
    srv->GetDSEmpresa()->Execute("UPDATE Cuentas SET Nombre = 'Banco' WHERE Codigo = '5720000001'");
    auto antes = contenido();
    ASSERT_TRUE(cs().SalvarLocal());
    EXPECT_EQ(recorder.last(), "Copia de seguridad realizada correctamente");
    const fs::path copia = copias.path() / "copias" / "Acme.db";
    EXPECT_TRUE(sola(copia));
    EXPECT_EQ(dumpFile(pathToAnsi(copia)), antes);
    EXPECT_EQ(ficheros(copias.path() / "copias"), std::vector<std::string>{"Acme.db"});
    // The books are their owner's alone, in the backup and once restored.
    EXPECT_EQ((std::filesystem::status(copia).permissions() & std::filesystem::perms::all), (std::filesystem::perms::owner_read | std::filesystem::perms::owner_write));
    ASSERT_TRUE(srv->HayEmpresaActiva());
    EXPECT_EQ(srv->Fichero(), empresa);

    // A change after the backup goes with the restore.
    srv->GetDSEmpresa()->Execute("UPDATE Cuentas SET Nombre = 'Cambiado' WHERE Codigo = '5720000001'");
    ASSERT_TRUE(cs().RestaurarLocal());
    EXPECT_EQ(recorder.last(), "Restauraci\xF3n de copia de seguridad realizada correctamente");
    ASSERT_TRUE(srv->HayEmpresaActiva());
    EXPECT_EQ(cuenta().asText(), "Banco");
    EXPECT_FALSE(fs::exists(ansiToPath(rutaRestauracion(empresa))));
    EXPECT_EQ(contenido(), antes);
    EXPECT_EQ((std::filesystem::status(ansiToPath(empresa)).permissions() & std::filesystem::perms::all), (std::filesystem::perms::owner_read | std::filesystem::perms::owner_write));
}

TEST_F(Backups, NothingToRestoreReportsThePathAndReopens) {
    cs().cCarpetaLocal = carpeta;
    ASSERT_FALSE(cs().ValidLocal());
    EXPECT_FALSE(cs().RestaurarLocal());
    EXPECT_EQ(recorder.last(), "No se encontr\xF3 el fichero a restaurar: " + carpeta + "/Acme.db");
    EXPECT_TRUE(srv->HayEmpresaActiva());
}

TEST_F(Backups, ACancelledSaveLeavesThePreviousBackup) {
    std::ofstream(copias.path() / "copias" / "Acme.db") << "la copia de ayer";
    cs().cCarpetaLocal = carpeta;
    barra.alAvanzar = [&](int v) {
        if (v == 1) cs().lStop = true;
    };
    EXPECT_FALSE(cs().SalvarLocal());
    EXPECT_EQ(recorder.last(), "Proceso cancelado por el usuario");
    EXPECT_EQ(barra.valores.back(), 0);
    EXPECT_FALSE(cs().lStop);
    EXPECT_EQ(slurp(copias.path() / "copias" / "Acme.db"), "la copia de ayer");
    EXPECT_EQ(ficheros(copias.path() / "copias"), std::vector<std::string>{"Acme.db"});
    EXPECT_TRUE(srv->HayEmpresaActiva());
}

TEST_F(Backups, AFileThatIsNotACompanyOfThisProgramIsRefused) {
    cs().cCarpetaLocal = carpeta;
    ASSERT_FALSE(cs().ValidLocal());
    auto antes = contenido();
    const std::string copia = carpeta + "/Acme.db";
    std::ofstream(copias.path() / "copias" / "Acme.db") << std::string(9000, 'z');
    EXPECT_FALSE(cs().RestaurarLocal());
    EXPECT_EQ(recorder.last(),
              "El fichero " + copia +
                  " no se puede abrir con la clave de base de datos de esta instalaci\xF3n o no es una base de datos "
                  "de Tallyra. No se ha restaurado.");
    // A company of another schema version.
    fs::copy_file(ansiToPath(empresa), copias.path() / "copias" / "Acme.db", fs::copy_options::overwrite_existing);
    conecta(copia)->Execute("UPDATE Config SET Version = 12");
    EXPECT_FALSE(cs().RestaurarLocal());
    EXPECT_EQ(recorder.last(), "El fichero " + copia +
                                   " no es una copia de una empresa de esta versi\xF3n de Tallyra. No se ha restaurado.");
    EXPECT_TRUE(srv->HayEmpresaActiva());
    EXPECT_EQ(contenido(), antes);
    EXPECT_FALSE(fs::exists(ansiToPath(rutaRestauracion(empresa))));
}

class FtpBackups : public Backups {
protected:
    void SetUp() override {
        if (!server.running()) GTEST_SKIP() << "python3-pyftpdlib is not installed (scripts/setup installs it)";
        Backups::SetUp();
        fs::create_directories(server.home() / "backups");
    }
    void datos(const std::string& clave) {
        cs().cServidor = server.address();
        cs().cUsuario = server.user();
        cs().cClave = clave;
        cs().cCarpeta = "backups";
    }
    FtpServer server;
};

TEST_F(FtpBackups, SavesAndRestoresOverFtp) {
    datos(server.password());
    ASSERT_FALSE(cs().ValidFTP());
    auto antes = contenido();
    EXPECT_EQ(cs().cCarpeta, "/backups");
    EXPECT_EQ(srv->oRSConfig().FieldGet("FTPFolder").asText(), "/backups");
    EXPECT_EQ(srv->oRSConfig().FieldGet("FTPServer").asText(), server.address());
    // The password is never stored in the clear.
    EXPECT_EQ(srv->oRSConfig().FieldGet("FTPPassword").asText().rfind("enc1:", 0), 0u);
    EXPECT_EQ(leeClaveFTP(srv->oRSConfig().FieldGet("FTPPassword").asText()), server.password());
    ASSERT_TRUE(cs().SalvarFTP());
    EXPECT_EQ(recorder.last(), "Copia de seguridad realizada correctamente");
    const fs::path copia = server.home() / "backups" / "Acme.db";
    EXPECT_TRUE(sola(copia));
    EXPECT_EQ(dumpFile(pathToAnsi(copia)), antes);
    EXPECT_EQ(ficheros(server.home() / "backups"), std::vector<std::string>{"Acme.db"});
    EXPECT_EQ(barra.maximo, static_cast<int>(fs::file_size(copia) / TFTP::kBlockSize));
    const std::string bytes = slurp(copia);
    EXPECT_TRUE(srv->HayEmpresaActiva());

    srv->GetDSEmpresa()->Execute("UPDATE Cuentas SET Nombre = 'Cambiado' WHERE Codigo = '5720000001'");
    ASSERT_TRUE(cs().RestaurarFTP());
    EXPECT_EQ(recorder.last(), "Restauraci\xF3n de copia de seguridad realizada correctamente");
    EXPECT_EQ(cuenta().asText(), "Banco");
    EXPECT_EQ(contenido(), antes);
    EXPECT_FALSE(fs::exists(ansiToPath(rutaRestauracion(empresa))));

    // A cancelled save leaves the backup on the server, and no temporary file.
    barra.alAvanzar = [&](int v) {
        if (v == 1) cs().lStop = true;
    };
    srv->GetDSEmpresa()->Execute("UPDATE Cuentas SET Nombre = 'Otra vez' WHERE Codigo = '5720000001'");
    EXPECT_FALSE(cs().SalvarFTP());
    EXPECT_EQ(recorder.last(), "Proceso cancelado por el usuario");
    EXPECT_TRUE(iguales(slurp(copia), bytes));
    EXPECT_EQ(ficheros(server.home() / "backups"), std::vector<std::string>{"Acme.db"});
    EXPECT_TRUE(srv->HayEmpresaActiva());

    // Nothing on the server under that name.
    fs::remove(server.home() / "backups" / "Acme.db");
    EXPECT_FALSE(cs().RestaurarFTP());
    EXPECT_EQ(recorder.last(), "Error de apertura de fichero remoto: /backups/Acme.db");
    EXPECT_TRUE(srv->HayEmpresaActiva());
    for (const auto& m : recorder.messages) EXPECT_EQ(m.text.find(server.password()), std::string::npos);
}

TEST_F(FtpBackups, AWrongPasswordIsRefusedAndNeverShown) {
    datos("no-es-la-clave");
    auto r = cs().ValidFTP();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mensaje, "No se pudo conectar con el servidor FTP, proceso abortado");
    EXPECT_EQ(cs().oFTP(), nullptr);
    EXPECT_EQ(redactSecrets("clave no-es-la-clave"), "clave " + std::string(kRedacted));
    forgetSecret("no-es-la-clave");

    datos("");
    r = cs().ValidFTP();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->mensaje, "Debe de introducir la clave del usuario");
    EXPECT_EQ(r->campo, CopiasSeguridad::Rechazo::Campo::Clave);
}

}  // namespace
}  // namespace tallyra::test
