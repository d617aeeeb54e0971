// Backups of a real enciphered company, locally and over a real FTP server
// on loopback: the path rules, the block copy with its bar, saving and
// restoring around closing and reopening the company, nothing to restore, a
// cancelled save that leaves the previous backup, a table of bad backups
// (damaged, foreign, unenciphered, of another version) refused with the
// company unchanged, the replaced company kept under a dated name, the
// company's own folder refused as a backup folder, a wrong FTP password, and
// the password in no message.
#include "maintenance/copias.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "core/interaction.h"
#include "core/secrets.h"
#include "framework/ftp.h"
#include "masterdata/ftpempresa.h"
#include "services/company_fixture.h"
#include "services/ficheros.h"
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
public:
    using CompanyTest::conecta;
    using CompanyTest::srv;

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
    // The files of the data folder, but for those of the open company's log.
    std::vector<std::string> carpetaDatos() {
        std::vector<std::string> out;
        for (const std::string& f : ficheros(dataDir()))
            if (f != "Acme.db-wal" && f != "Acme.db-shm") out.push_back(f);
        return out;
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
    EXPECT_EQ(recorder.last().rfind("Restauraci\xF3n de copia de seguridad realizada correctamente\r\n\r\n", 0), 0u);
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

// Bad backups, each made from a good one: what the restore must refuse
// before anything is replaced, and the start of the message that says why.
// The company file's bytes while it is closed for a restore: as the copy
// starts, and when the refusal is told (before it is opened again).
struct Vigia : ScopedRecordingInteraction {
    Vigia(Barra& barra, const std::string& empresa) : barra_(barra), empresa_(empresa) {
        barra.alAvanzar = [this](int) {
            if (antes.empty()) antes = slurp(ansiToPath(empresa_));
        };
    }
    ~Vigia() override { barra_.alAvanzar = nullptr; }
    Vigia(const Vigia&) = delete;
    Vigia& operator=(const Vigia&) = delete;
    void stop(std::string_view texto, std::string_view titulo) override {
        ScopedRecordingInteraction::stop(texto, titulo);
        al = slurp(ansiToPath(empresa_));
    }
    std::string antes, al;

private:
    Barra& barra_;
    std::string empresa_;
};

struct CopiaMala {
    const char* nombre;
    std::function<void(Backups&, const fs::path&)> estropea;
    const char* porque;
};

void escribe(const fs::path& f, const std::string& bytes) {
    std::ofstream(f, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<CopiaMala> copiasMalas() {
    const char* const danada = " est\xE1 da\xF1" "ado: no supera la comprobaci\xF3n de integridad.";
    const char* const otraEmpresa = " no es una copia de una empresa de Tallyra.";
    return {
        {"las \xFAltimas p\xE1ginas a cero, del mismo tama\xF1o",
         [](Backups&, const fs::path& f) {
             std::string b = slurp(f);
             const std::size_t pagina = 4096;
             std::fill(b.end() - static_cast<std::ptrdiff_t>(3 * pagina), b.end(), '\0');
             escribe(f, b);
         },
         danada},
        {"cuatro bytes cambiados",
         [](Backups&, const fs::path& f) {
             std::string b = slurp(f);
             for (std::size_t i = 0; i < 4; ++i) b[2 * 4096 + i] = static_cast<char>(b[2 * 4096 + i] ^ 0x5A);
             escribe(f, b);
         },
         danada},
        {"un fichero SQLite ajeno de la versi\xF3n del programa",
         [](Backups& t, const fs::path& f) {
             fs::remove(f);
             auto ds = t.conecta(pathToAnsi(f));
             ds->Execute("CREATE TABLE Config (Version INTEGER, Nombre TEXT)");
             ds->Execute("INSERT INTO Config VALUES (?, 'Ajena')", {Value::integer(TContaServicios::kDBVersion)});
             ds->Disconnect();
         },
         otraEmpresa},
        {"una empresa a la que le falta una tabla",
         [](Backups& t, const fs::path& f) { t.conecta(pathToAnsi(f))->Execute("DROP TABLE Remesas"); },
         otraEmpresa},
        {"una copia completa sin cifrar",
         [](Backups& t, const fs::path& f) {
             std::string error;
             ASSERT_TRUE(copiaBaseDatos(*t.srv->GetDSEmpresa(), f, true, "", error)) << error;
         },
         " no est\xE1 cifrado con la clave de base de datos de esta instalaci\xF3n."},
        {"una empresa de otra versi\xF3n",
         [](Backups& t, const fs::path& f) { t.conecta(pathToAnsi(f))->Execute("UPDATE Config SET Version = 12"); },
         " no es una copia de una empresa de esta versi\xF3n de Tallyra."},
        {"bytes que no son una base de datos",
         [](Backups&, const fs::path& f) { escribe(f, std::string(9000, 'z')); },
         " no se puede abrir con la clave de base de datos de esta instalaci\xF3n o no es una base de datos de "
         "Tallyra."},
    };
}

TEST_F(Backups, ABadBackupIsRefusedAndTheCompanyStaysByteForByte) {
    cs().cCarpetaLocal = carpeta;
    ASSERT_FALSE(cs().ValidLocal());
    const fs::path copia = copias.path() / "copias" / "Acme.db";
    ASSERT_TRUE(cs().SalvarLocal());
    const std::string buena = slurp(copia);
    srv->GetDSEmpresa()->Execute("UPDATE Cuentas SET Nombre = 'Posterior' WHERE Codigo = '5720000001'");
    for (const CopiaMala& m : copiasMalas()) {
        SCOPED_TRACE(m.nombre);
        escribe(copia, buena);
        m.estropea(*this, copia);
        Vigia vigia(barra, empresa);
        EXPECT_FALSE(cs().RestaurarLocal());
        EXPECT_EQ(vigia.last().rfind("El fichero " + pathToAnsi(copia) + m.porque +
                                         " No se ha restaurado: la empresa sigue como estaba.",
                                     0),
                  0u)
            << vigia.last();
        ASSERT_FALSE(vigia.antes.empty());
        EXPECT_TRUE(iguales(vigia.al, vigia.antes));
        ASSERT_TRUE(srv->HayEmpresaActiva());
        EXPECT_EQ(cuenta().asText(), "Posterior");
        EXPECT_FALSE(fs::exists(ansiToPath(rutaRestauracion(empresa))));
        // Nothing else was left beside the company: no dated copy of a restore that did not happen.
        EXPECT_EQ(carpetaDatos(), (std::vector<std::string>{"Acme.db", "General.db"}));
    }
}

TEST_F(Backups, AGoodRestoreKeepsTheReplacedCompanyUnderADatedName) {
    cs().cCarpetaLocal = carpeta;
    ASSERT_FALSE(cs().ValidLocal());
    ASSERT_TRUE(cs().SalvarLocal());
    srv->GetDSEmpresa()->Execute("UPDATE Cuentas SET Nombre = 'Cambiado' WHERE Codigo = '5720000001'");
    auto cambiada = contenido();
    ASSERT_TRUE(cs().RestaurarLocal());
    EXPECT_EQ(cuenta().asText(), "Banco");
    std::vector<std::string> hay = carpetaDatos();
    ASSERT_EQ(hay.size(), 3u);
    const std::string fechada = hay[0];  // "Acme 2026-12-15 10.30.00.bak" sorts before "Acme.db"
    EXPECT_EQ(fechada.rfind("Acme 20", 0), 0u) << fechada;
    EXPECT_EQ(fechada.substr(fechada.size() - 4), ".bak");
    const std::string ruta = data(fechada);
    EXPECT_EQ(recorder.last(), "Restauraci\xF3n de copia de seguridad realizada correctamente\r\n\r\n"
                               "La empresa reemplazada se ha guardado en " + ruta);
    EXPECT_EQ(dumpFile(ruta), cambiada);
    // A second restore in the same second keeps the first copy as it is.
    ASSERT_TRUE(cs().RestaurarLocal());
    EXPECT_EQ(carpetaDatos().size(), 4u);
    EXPECT_EQ(dumpFile(ruta), cambiada);
}

TEST_F(Backups, TheCompanysOwnFolderIsNoBackupFolder) {
    const std::string propia = pathToAnsi(dataDir());
    fs::create_directory_symlink(dataDir(), copias.path() / "enlace");
    for (const std::string& c : {propia, propia + "/", pathToAnsi(copias.path() / "enlace")}) {
        SCOPED_TRACE(c);
        cs().cCarpetaLocal = c;
        auto r = cs().ValidLocal();
        ASSERT_TRUE(r);
        EXPECT_EQ(r->mensaje, "La copia de seguridad no puede hacerse en la carpeta de la empresa: ser\xED" "a el propio "
                              "fichero de la empresa. Elija otra carpeta.");
        EXPECT_EQ(r->campo, CopiasSeguridad::Rechazo::Campo::CarpetaLocal);
        EXPECT_EQ(srv->oRSConfig().FieldGet("SegFolder").asText(), "");
    }
    // Nor is the copy itself ever made onto its source.
    const std::string antes = slurp(ansiToPath(empresa));
    EXPECT_FALSE(cs().CopiaLocal(empresa, propia + "/./Acme.db", CopiasSeguridad::Sentido::Salvar));
    EXPECT_EQ(recorder.last(), "La copia de seguridad no puede hacerse en la carpeta de la empresa: ser\xED" "a el "
                               "propio fichero de la empresa. Elija otra carpeta.");
    EXPECT_TRUE(iguales(slurp(ansiToPath(empresa)), antes));
    EXPECT_EQ(carpetaDatos(), (std::vector<std::string>{"Acme.db", "General.db"}));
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
    EXPECT_EQ(recorder.last().rfind("Restauraci\xF3n de copia de seguridad realizada correctamente\r\n\r\n", 0), 0u);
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

TEST_F(FtpBackups, ABadBackupOnTheServerIsRefusedAndTheCompanyStaysByteForByte) {
    datos(server.password());
    ASSERT_FALSE(cs().ValidFTP());
    const fs::path copia = server.home() / "backups" / "Acme.db";
    ASSERT_TRUE(cs().SalvarFTP());
    const std::string buena = slurp(copia);
    srv->GetDSEmpresa()->Execute("UPDATE Cuentas SET Nombre = 'Posterior' WHERE Codigo = '5720000001'");
    for (const CopiaMala& m : copiasMalas()) {
        SCOPED_TRACE(m.nombre);
        escribe(copia, buena);
        m.estropea(*this, copia);
        Vigia vigia(barra, empresa);
        EXPECT_FALSE(cs().RestaurarFTP());
        EXPECT_EQ(vigia.last().rfind("El fichero /backups/Acme.db" + std::string(m.porque) +
                                         " No se ha restaurado: la empresa sigue como estaba.",
                                     0),
                  0u)
            << vigia.last();
        ASSERT_FALSE(vigia.antes.empty());
        EXPECT_TRUE(iguales(vigia.al, vigia.antes));
        ASSERT_TRUE(srv->HayEmpresaActiva());
        EXPECT_EQ(cuenta().asText(), "Posterior");
        EXPECT_EQ(carpetaDatos(), (std::vector<std::string>{"Acme.db", "General.db"}));
    }
    // The good one goes in, the replaced company kept.
    escribe(copia, buena);
    ASSERT_TRUE(cs().RestaurarFTP());
    EXPECT_EQ(cuenta().asText(), "Banco");
    EXPECT_EQ(carpetaDatos().size(), 3u);
    EXPECT_NE(recorder.last().find("La empresa reemplazada se ha guardado en " + pathToAnsi(dataDir()) + "/Acme 20"),
              std::string::npos);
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
