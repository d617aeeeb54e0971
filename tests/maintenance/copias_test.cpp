// Backups of a real enciphered company, locally and over a real FTP server
// on loopback: the path rules, the block copy with its bar, saving and
// restoring around closing and reopening the company, nothing to restore, a
// cancelled save that leaves the previous backup, a table of bad backups
// (damaged, foreign, unenciphered, of another version) refused with the
// company unchanged, the replaced company kept under a dated name, the
// company's own folder refused as a backup folder, a wrong FTP password, and
// the password in no message. The digest kept beside each backup refuses a
// copy changed inside a record; an older backup without one is restored and
// said to be unverified. Another program holding the company (a process of
// its own, as the program holds it) keeps it from being saved or restored,
// and its log is never taken from under it. Saving needs the export right.
#include "maintenance/copias.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "core/interaction.h"
#include "core/secrets.h"
#include "framework/ftp.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "masterdata/ftpempresa.h"
#include "services/company_fixture.h"
#include "services/ficheros.h"
#include "shell/derechos.h"
#include "storage/cipher.h"
#include "storage/datasource.h"
#include "test_support/child.h"
#include "test_support/files.h"
#include "test_support/ftpserver.h"
#include "test_support/readback.h"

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

// Another copy of the program in a process of its own, holding a company as
// the program holds it (its data services, the company open in the log's
// mode). It answers through a socket: "L" once the company is open, then
// for each order "S" or "N": "G" saves a label of its own, "R" reads the
// company on a second connection of its own (as the pages that read it
// again do), "F" closes the company and ends.
TEST(OtroPrograma, Sostiene) {
    const char* raiz = std::getenv("TALLYRA_TEST_OTRO_RAIZ");
    if (!raiz) GTEST_SKIP() << "runs only as a child of the tests of another program holding a company";
    setDataRoot(raiz);
    const int fd = std::atoi(std::getenv("TALLYRA_TEST_OTRO_FD"));
    ScopedRecordingInteraction callada;
    TSqliteContaServicios srv;
    srv.lShowErrors = false;
    if (!srv.Conectar() || !srv.AbrirEmpresa(std::getenv("TALLYRA_TEST_OTRO_EMPRESA"), false)) _exit(2);
    auto responde = [fd](bool ok) { return ::write(fd, ok ? "S" : "N", 1) == 1; };
    if (::write(fd, "L", 1) != 1) _exit(3);
    char orden = 0;
    int grabadas = 0;
    while (::read(fd, &orden, 1) == 1 && orden != 'F') {
        bool ok = false;
        try {
            if (orden == 'G') {
                ok = srv.GetDSEmpresa()->Execute("INSERT INTO Etiquetas (Nombre) VALUES (?)",
                                                 {Value::text("DEL OTRO PROGRAMA " + std::to_string(++grabadas))});
            } else if (orden == 'R') {
                auto ds = srv.NuevaConexion(srv.Fichero());
                ok = ds->Connect() && ds->QueryValue("SELECT COUNT(*) FROM Etiquetas").asInteger() > 0;
            }
        } catch (const RuntimeError&) {
            ok = false;
        }
        if (!responde(ok)) break;
    }
    srv.CerrarEmpresa(false);
    _exit(0);
}

class OtroPrograma {
public:
    OtroPrograma(const std::filesystem::path& raiz, const std::string& empresa) {
        int par[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) != 0) return;
        fd_ = par[0];
        pid_ = spawnChildTest("OtroPrograma.Sostiene", {{"TALLYRA_TEST_OTRO_RAIZ", raiz.string()},
                                                        {"TALLYRA_TEST_OTRO_EMPRESA", empresa},
                                                        {"TALLYRA_TEST_OTRO_FD", std::to_string(par[1])}},
                              par[1]);
        ::close(par[1]);
        abierta = respuesta() == 'L';
    }
    ~OtroPrograma() { termina(); }
    OtroPrograma(const OtroPrograma&) = delete;
    OtroPrograma& operator=(const OtroPrograma&) = delete;

    bool graba() { return pide('G'); }
    bool lee() { return pide('R'); }
    void termina() {
        if (pid_ <= 0) return;
        pide('F');
        waitChild(pid_);
        pid_ = -1;
        ::close(fd_);
    }
    bool abierta = false;

private:
    // The child's next answer; 0 when it ended or stays silent for minutes.
    char respuesta() {
        pollfd p{fd_, POLLIN, 0};
        char c = 0;
        if (fd_ < 0 || ::poll(&p, 1, 300000) != 1 || ::read(fd_, &c, 1) != 1) return 0;
        return c;
    }
    bool pide(char orden) {
        // A child that could not open the company has gone: no signal for that.
        if (fd_ < 0 || ::send(fd_, &orden, 1, MSG_NOSIGNAL) != 1) return false;
        return orden == 'F' || respuesta() == 'S';
    }
    int fd_ = -1;
    pid_t pid_ = -1;
};

// The labels the other program saved, as a connection of this one reads them.
std::int64_t suyas(TMyDataSource& ds) {
    return ds.QueryValue("SELECT COUNT(*) FROM Etiquetas WHERE Nombre LIKE 'DEL OTRO PROGRAMA %'").asInteger();
}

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
    EXPECT_EQ(ficheros(copias.path() / "copias"), (std::vector<std::string>{"Acme.db", "Acme.db.sha256"}));
    // Its digest beside it, as sha256sum writes it.
    EXPECT_EQ(slurp(rutaHuella(pathToAnsi(copia))), test::run("cd " + test::quote(copia.parent_path()) +
                                                              " && sha256sum Acme.db"));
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

// One byte of the company's name changed inside the enciphered file: the
// database stays whole (its checks pass), its data does not.
void cambiaNombre(const fs::path& f, const std::string& de, const std::string& a) {
    std::string b = slurp(f);
    auto tabla = deriveKeyTable(installation::databasePassword().value_or(""));
    ASSERT_TRUE(tabla);
    auto* bytes = reinterpret_cast<std::uint8_t*>(b.data());
    applyKeystream(*tabla, 0, bytes, b.size());
    const std::size_t at = b.find(de);
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(b.find(de, at + 1), std::string::npos);
    b.replace(at, a.size(), a);
    applyKeystream(*tabla, 0, bytes, b.size());
    escribe(f, b);
}

// What is beside a backup when it is restored: its digest as the save wrote
// it, none (a backup of an earlier version), or a digest file holding none.
struct CasoHuella {
    const char* nombre;
    std::function<void(const fs::path& huella)> prepara;
    const char* porque;  // the refusal; null: restored, unverified
};
std::vector<CasoHuella> casosHuella() {
    return {
        {"con su resumen", [](const fs::path&) {},
         " no coincide con su resumen SHA-256 (%s): est\xE1 da\xF1" "ado o se ha modificado despu\xE9s de guardarse."},
        {"con un resumen ilegible", [](const fs::path& h) { escribe(h, "no es un resumen\n"); },
         " no se puede verificar: su resumen SHA-256 (%s) no es v\xE1lido."},
        {"sin resumen", [](const fs::path& h) { fs::remove(h); }, nullptr},
    };
}

TEST_F(Backups, ABackupChangedInsideARecordIsRefusedByItsDigest) {
    srv->GetDSEmpresa()->Execute("UPDATE Config SET Nombre = 'EMPRESA A'");
    cs().cCarpetaLocal = carpeta;
    ASSERT_FALSE(cs().ValidLocal());
    const fs::path copia = copias.path() / "copias" / "Acme.db";
    const fs::path huella = rutaHuella(pathToAnsi(copia));
    ASSERT_TRUE(cs().SalvarLocal());
    const std::string buena = slurp(copia), suHuella = slurp(huella);
    cambiaNombre(copia, "EMPRESA A", "EMPRESA Z");
    const std::string cambiada = slurp(copia);
    for (const CasoHuella& c : casosHuella()) {
        SCOPED_TRACE(c.nombre);
        escribe(copia, cambiada);
        escribe(huella, suHuella);
        c.prepara(huella);
        const bool restaurada = cs().RestaurarLocal();
        ASSERT_TRUE(srv->HayEmpresaActiva());
        const std::string nombre = srv->GetDSEmpresa()->QueryValue("SELECT Nombre FROM Config").asText();
        if (c.porque) {
            std::string porque = c.porque;
            porque.replace(porque.find("%s"), 2, pathToAnsi(huella));
            EXPECT_FALSE(restaurada);
            EXPECT_EQ(recorder.last(), "El fichero " + pathToAnsi(copia) + porque +
                                           " No se ha restaurado: la empresa sigue como estaba.");
            EXPECT_EQ(nombre, "EMPRESA A");
            EXPECT_EQ(carpetaDatos(), (std::vector<std::string>{"Acme.db", "General.db"}));
        } else {
            // An older backup keeps the other checks, and is said to be unverified.
            EXPECT_TRUE(restaurada);
            EXPECT_EQ(nombre, "EMPRESA Z");
            const std::string ultimo = recorder.last();
            EXPECT_EQ(ultimo.rfind("Restauraci\xF3n de copia de seguridad realizada correctamente", 0), 0u);
            EXPECT_NE(ultimo.find("La copia no se ha podido verificar: no tiene resumen SHA-256 (" + pathToAnsi(huella) +
                                  "), las copias hechas por versiones anteriores no lo llevan."),
                      std::string::npos)
                << ultimo;
        }
    }
    // The good copy with its digest goes in.
    escribe(copia, buena);
    escribe(huella, suHuella);
    ASSERT_TRUE(cs().RestaurarLocal());
    EXPECT_EQ(srv->GetDSEmpresa()->QueryValue("SELECT Nombre FROM Config").asText(), "EMPRESA A");
    EXPECT_EQ(recorder.last().find("no se ha podido verificar"), std::string::npos);
}

TEST_F(Backups, SavingNeedsTheExportRightAndRestoringTheRightToWrite) {
    srv->CerrarEmpresa();
    addUser(empresa, "1", "JEFE", "jefe-1", true, false, false);
    addUser(empresa, "2", "SINEXPORTAR", "sin-exportar-2", false, false, true);
    addUser(empresa, "3", "LECTOR", "lector-3", false, true, false);
    auto entra = [&](const char* usuario, const char* clave) {
        logica.reset();
        srv->CerrarEmpresa();
        srv->setLoginName("");
        srv->setLoginPassword("");
        ui.typed = {{usuario, clave}};
        return srv->AbrirEmpresa(empresa);
    };
    ASSERT_TRUE(entra("JEFE", "jefe-1"));
    cs().cCarpetaLocal = carpeta;
    ASSERT_FALSE(cs().ValidLocal());
    ASSERT_TRUE(cs().SalvarLocal());
    const fs::path copia = copias.path() / "copias" / "Acme.db";
    const std::string guardada = slurp(copia);
    // A backup carries the whole company out; putting one back writes it.
    struct Caso {
        const char* usuario;
        const char* clave;
        bool salva, restaura;
    } casos[] = {{"SINEXPORTAR", "sin-exportar-2", false, true}, {"LECTOR", "lector-3", true, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.usuario);
        ASSERT_TRUE(entra(c.usuario, c.clave));
        cs().cCarpetaLocal = carpeta;
        srv->GetDSEmpresa()->Execute("UPDATE Cuentas SET Nombre = 'Posterior' WHERE Codigo = '5720000001'");
        EXPECT_EQ(cs().SalvarLocal(), c.salva);
        if (!c.salva) {
            EXPECT_EQ(recorder.last(), msgDerecho(Derecho::Exportacion));
            EXPECT_TRUE(iguales(slurp(copia), guardada));
        }
        EXPECT_EQ(cs().RestaurarLocal(), c.restaura);
        if (!c.restaura) {
            EXPECT_EQ(recorder.last(), msgDerecho(Derecho::Escritura));
        }
        ASSERT_TRUE(srv->HayEmpresaActiva());
        EXPECT_EQ(cuenta().asText(), c.restaura ? "Banco" : "Posterior");
    }
}

// Two processes on one company: another program holds it as the program
// does (its company open, its log beside the file) while this one asks for
// a save and a restore.
TEST_F(Backups, ACompanyAnotherProgramHasOpenIsNeitherSavedNorRestored) {
    cs().cCarpetaLocal = carpeta;
    ASSERT_FALSE(cs().ValidLocal());
    ASSERT_TRUE(cs().SalvarLocal());
    const fs::path copia = copias.path() / "copias" / "Acme.db";
    const std::string guardada = slurp(copia);
    srv->GetDSEmpresa()->Execute("UPDATE Cuentas SET Nombre = 'Posterior' WHERE Codigo = '5720000001'");
    OtroPrograma otro(root.path(), empresa);
    ASSERT_TRUE(otro.abierta);
    ASSERT_TRUE(otro.graba());
    struct Caso {
        const char* que;
        std::function<bool()> op;
    } casos[] = {{"restaurar", [&] { return cs().RestaurarLocal(); }}, {"salvar", [&] { return cs().SalvarLocal(); }}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        EXPECT_FALSE(c.op());
        EXPECT_EQ(recorder.last(), msgEmpresaOcupada());
        ASSERT_TRUE(srv->HayEmpresaActiva());
        // Its log and the log's index stay where it keeps them.
        EXPECT_TRUE(fs::exists(empresa + "-wal"));
        EXPECT_TRUE(fs::exists(empresa + "-shm"));
        EXPECT_EQ(carpetaDatos(), (std::vector<std::string>{"Acme.db", "General.db"}));
        EXPECT_TRUE(iguales(slurp(copia), guardada));
    }
    // Its next save lands in the company, where this one reads it.
    ASSERT_TRUE(otro.graba());
    EXPECT_EQ(suyas(*srv->GetDSEmpresa()), 2);
    EXPECT_EQ(cuenta().asText(), "Posterior");
    // Closed there, the restore goes ahead.
    otro.termina();
    ASSERT_TRUE(cs().RestaurarLocal());
    EXPECT_EQ(cuenta().asText(), "Banco");
    EXPECT_EQ(suyas(*srv->GetDSEmpresa()), 0);
}

// A local save keeps every other program off the company until it is done:
// when the copy is whole (the bar's last step), when its digest is written
// and when the save says it succeeded, another program cannot open it.
TEST_F(Backups, ASaveKeepsTheCompanyToItselfUntilItIsFinished) {
    struct Intento : ScopedRecordingInteraction {
        std::function<void()> alInformar;
        void info(std::string_view texto, std::string_view titulo) override {
            ScopedRecordingInteraction::info(texto, titulo);
            if (alInformar) alInformar();
        }
    } intento;
    std::vector<std::string> entraron;
    auto prueba = [&](const char* cuando) {
        OtroPrograma otro(root.path(), empresa);
        if (otro.abierta) entraron.push_back(cuando);
    };
    cs().cCarpetaLocal = carpeta;
    ASSERT_FALSE(cs().ValidLocal());
    cs().OnTrabajando = [&](bool trabajando) {
        if (!trabajando) prueba("al terminar la copia");
    };
    intento.alInformar = [&] { prueba("al decir que se hizo"); };
    ASSERT_TRUE(cs().SalvarLocal());
    EXPECT_EQ(intento.last(), "Copia de seguridad realizada correctamente");
    EXPECT_TRUE(entraron.empty()) << "another program opened the company " << entraron.front();
    // Done, the company is everyone's again.
    OtroPrograma despues(root.path(), empresa);
    EXPECT_TRUE(despues.abierta);
}

// A program holding a company that reads it again on a connection of its
// own keeps its hold on the file: another program that opens and closes the
// company leaves its log alone, so that its later saves are everyone's.
TEST_F(Backups, AnotherProgramKeepsItsLogWhileAReaderComesAndGoes) {
    OtroPrograma otro(root.path(), empresa);
    ASSERT_TRUE(otro.abierta);
    ASSERT_TRUE(otro.graba());
    ASSERT_TRUE(otro.lee());
    // This program reads the company and lets it go.
    EXPECT_EQ(suyas(*conecta(empresa)), 1);
    srv->CerrarEmpresa();
    EXPECT_TRUE(fs::exists(empresa + "-wal"));
    EXPECT_TRUE(fs::exists(empresa + "-shm"));
    ASSERT_TRUE(otro.graba());
    EXPECT_EQ(suyas(*conecta(empresa)), 2);
    otro.termina();
    EXPECT_FALSE(fs::exists(empresa + "-wal"));
    EXPECT_EQ(suyas(*conecta(empresa)), 2);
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
    EXPECT_EQ(ficheros(server.home() / "backups"), (std::vector<std::string>{"Acme.db", "Acme.db.sha256"}));
    EXPECT_EQ(huellaDeTexto(slurp(server.home() / "backups" / "Acme.db.sha256")).size(), 64u);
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
    EXPECT_EQ(ficheros(server.home() / "backups"), (std::vector<std::string>{"Acme.db", "Acme.db.sha256"}));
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

TEST_F(FtpBackups, ABackupChangedOnTheServerIsRefusedByItsDigest) {
    srv->GetDSEmpresa()->Execute("UPDATE Config SET Nombre = 'EMPRESA A'");
    datos(server.password());
    ASSERT_FALSE(cs().ValidFTP());
    const fs::path copia = server.home() / "backups" / "Acme.db";
    const fs::path huella = server.home() / "backups" / "Acme.db.sha256";
    ASSERT_TRUE(cs().SalvarFTP());
    const std::string suHuella = slurp(huella);
    cambiaNombre(copia, "EMPRESA A", "EMPRESA Z");
    const std::string cambiada = slurp(copia);
    for (const CasoHuella& c : casosHuella()) {
        SCOPED_TRACE(c.nombre);
        escribe(copia, cambiada);
        escribe(huella, suHuella);
        c.prepara(huella);
        const bool restaurada = cs().RestaurarFTP();
        ASSERT_TRUE(srv->HayEmpresaActiva());
        EXPECT_EQ(restaurada, c.porque == nullptr);
        if (c.porque) {
            std::string porque = c.porque;
            porque.replace(porque.find("%s"), 2, "/backups/Acme.db.sha256");
            EXPECT_EQ(recorder.last(),
                      "El fichero /backups/Acme.db" + porque + " No se ha restaurado: la empresa sigue como estaba.");
        } else {
            EXPECT_NE(recorder.last().find("no tiene resumen SHA-256 (/backups/Acme.db.sha256)"), std::string::npos)
                << recorder.last();
        }
        EXPECT_EQ(srv->GetDSEmpresa()->QueryValue("SELECT Nombre FROM Config").asText(),
                  c.porque ? "EMPRESA A" : "EMPRESA Z");
    }
    EXPECT_EQ(carpetaDatos().size(), 3u);  // the one restore's dated copy, and no work files
}

TEST_F(FtpBackups, ACompanyAnotherProgramHasOpenIsNeitherSavedNorRestored) {
    datos(server.password());
    ASSERT_FALSE(cs().ValidFTP());
    ASSERT_TRUE(cs().SalvarFTP());
    const fs::path copia = server.home() / "backups" / "Acme.db";
    const std::string guardada = slurp(copia);
    srv->GetDSEmpresa()->Execute("UPDATE Cuentas SET Nombre = 'Posterior' WHERE Codigo = '5720000001'");
    OtroPrograma otro(root.path(), empresa);
    ASSERT_TRUE(otro.abierta);
    ASSERT_TRUE(otro.graba());
    for (bool restaura : {true, false}) {
        SCOPED_TRACE(restaura ? "restaurar" : "salvar");
        EXPECT_FALSE(restaura ? cs().RestaurarFTP() : cs().SalvarFTP());
        EXPECT_EQ(recorder.last(), msgEmpresaOcupada());
        ASSERT_TRUE(srv->HayEmpresaActiva());
        EXPECT_TRUE(fs::exists(empresa + "-wal"));
        EXPECT_TRUE(fs::exists(empresa + "-shm"));
        EXPECT_EQ(carpetaDatos(), (std::vector<std::string>{"Acme.db", "General.db"}));
        EXPECT_TRUE(iguales(slurp(copia), guardada));
    }
    ASSERT_TRUE(otro.graba());
    EXPECT_EQ(suyas(*srv->GetDSEmpresa()), 2);
    otro.termina();
    ASSERT_TRUE(cs().RestaurarFTP());
    EXPECT_EQ(cuenta().asText(), "Banco");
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
