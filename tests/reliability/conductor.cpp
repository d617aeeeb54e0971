// The driving processes of the reliability tests (see conductor.h). Each role
// opens the company as the program does and works until it is killed, or,
// in the concurrency test, for a set number of operations.
#include "reliability/conductor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "core/error.h"
#include "core/text.h"
#include "entries/tasientocontable.h"
#include "framework/installation.h"
#include "invoices/tfacturacontable.h"
#include "reliability/operaciones.h"
#include "services/ficheros.h"
#include "services/mydatasource.h"
#include "services/services_fixture.h"
#include "test_support/child.h"

namespace tallyra::fiabilidad {

pid_t lanzaConductor(const std::string& rol, const std::filesystem::path& raiz, const std::filesystem::path& fichero,
                     int fd, const std::string& extra) {
    return test::spawnChildTest("ReliabilityChild.Drive", {{"TALLYRA_REL_ROLE", rol},
                                                           {"TALLYRA_REL_ROOT", raiz.string()},
                                                           {"TALLYRA_REL_FILE", fichero.string()},
                                                           {"TALLYRA_REL_FD", std::to_string(fd)},
                                                           {"TALLYRA_REL_EXTRA", extra}},
                                 fd);
}

bool abreTubo(int fds[2]) { return ::pipe2(fds, O_CLOEXEC) == 0; }

bool leeAviso(int fd, Aviso& aviso) {
    for (;;) {
        ssize_t got = ::read(fd, &aviso, sizeof aviso);
        if (got < 0 && errno == EINTR) continue;
        return got == static_cast<ssize_t>(sizeof aviso);
    }
}

namespace {

// The company opened as the program opens it (write-ahead log), nothing shown.
struct Abierta : test::Servicios {
    Abierta() { lShowErrors = lShowWarnings = lShowInfo = false; }
};

// Tells why the process stops, for the test's failure message.
int falla(int codigo, const std::string& porque) {
    std::fprintf(stderr, "driver: %s\n", porque.c_str());
    return codigo;
}

int conduce(const std::string& rol, const std::string& fichero, int fd, const std::string& extra) {
    auto avisa = [fd](std::int64_t a, std::int64_t b) {
        Aviso v{a, b};
        return ::write(fd, &v, sizeof v) == static_cast<ssize_t>(sizeof v);
    };
    Abierta srv;
    if (rol == "recepcion") {
        // The archives received in turn over the company of their name; each
        // report tells the archive received and the next one.
        if (!srv.Conectar()) return falla(2, "the general database does not open");
        std::vector<std::string> archivos;
        std::istringstream lista(extra);
        for (std::string a; std::getline(lista, a);) archivos.push_back(a);
        const long n = static_cast<long>(archivos.size());
        std::string copia;
        for (long k = 0;; k = (k + 1) % n) {
            if (!srv.RecepcionEmpresa(archivos[k])) return falla(4, srv.cErrorMsg);
            // Each reception keeps the replaced company under a dated name:
            // only the latest stays, or the run would fill the disk.
            if (!copia.empty()) std::remove(copia.c_str());
            copia = srv.CopiaRecibida();
            if (!avisa(k, (k + 1) % n)) return 5;
        }
    }
    if (rol == "rekey") {
        // Under whichever key the last run left it, in the write-ahead-log
        // mode the program opens companies in; each report tells the key
        // reached and the next one.
        const std::string instalacion = installation::databasePassword().value_or("");
        long k = 0;
        while (k < 3 && claveDelFichero(fichero, claveRekey(k, instalacion)) != ClaveFichero::Coincide) ++k;
        if (k == 3) return falla(2, "the company is under none of the keys");
        auto ds = NewDataSource(TContaServicios::kDBVersion, claveRekey(k, instalacion), fichero);
        if (!ds->Connect() || !ds->UseWriteAheadLog()) return falla(2, "the company does not open");
        for (;;) {
            k = (k + 1) % 3;
            if (!ds->Encrypt(claveRekey(k, instalacion))) return falla(4, "re-key failed");
            if (!avisa(k, (k + 1) % 3)) return 5;
        }
    }
    if (!srv.abre(fichero)) return falla(2, "the company does not open");
    if (srv.empresa().JournalMode() != "wal") return falla(3, "the company is not in write-ahead-log mode");

    if (rol == "asientos" || rol == "escritor") {
        // The writer of the concurrency test stops after `extra` entries.
        const std::int64_t hasta = extra.empty() ? INT64_MAX : std::atoll(extra.c_str());
        for (std::int64_t i = 1; i <= hasta; ++i) {
            std::int64_t n = grabaAsiento(srv, i);
            if (n == 0) return falla(4, "entry " + std::to_string(i) + ": " + srv.cErrorMsg);
            if (!avisa(n, i)) return 5;
        }
        return 0;
    }
    if (rol == "cuentas") {
        // New accounts while another process saves entries, until the parent
        // creates `extra`: each either is created or says, in Spanish, that
        // the company is in use; reports (account i, 1 created or 0 busy).
        for (std::int64_t i = 1; !std::filesystem::exists(extra) && i < 100000; ++i) {
            char codigo[24];
            std::snprintf(codigo, sizeof codigo, "629%07lld", static_cast<long long>(i));
            srv.cErrorMsg.clear();
            const bool creada = srv.NuevaCuenta(codigo, "Cuenta concurrente");
            if (!creada && srv.cErrorMsg.find(msgEmpresaOcupada()) == std::string::npos)
                return falla(4, std::string("account ") + codigo + ": " + srv.cErrorMsg);
            if (!avisa(i, creada ? 1 : 0)) return 5;
        }
        return 0;
    }
    if (rol == "facturas") {
        for (std::int64_t i = 1;; ++i) {
            std::int64_t n = grabaFactura(srv, i);
            if (n == 0) return falla(4, "invoice " + std::to_string(i) + ": " + srv.cErrorMsg);
            if (!avisa(n, i)) return 5;
        }
    }
    if (rol == "norma43") {
        for (;;) {
            long n = importaN43(srv, extra, [&](long i, std::int64_t asiento) { avisa(i, asiento); });
            if (n < 0) return falla(4, "import: " + srv.cErrorMsg);
            // Everything posted: wait for the kill.
            if (n == 0) ::pause();
        }
    }
    if (rol == "cierre") {
        // From the state the last run left; each report tells the state
        // reached and the one the next step leads to.
        const int estado = estadoCierre(srv.empresa());
        if (estado < 0) return falla(2, "the books are in no year-end state");
        for (long k = estado == 0 ? 0 : estado == 1 ? 1 : 2;; ++k) {
            if (!pasoCierre(srv, k)) return falla(4, "year-end step " + std::to_string(k) + ": " + srv.cErrorMsg);
            if (!avisa(estadoTrasPasos(k + 1), estadoTrasPasos(k + 2))) return 5;
        }
    }
    if (rol == "lector") {
        // Statements and balances read over and over until the writer has
        // ended (the parent then creates `extra`): every read succeeds,
        // the trial balance balances, and nothing written disappears.
        std::int64_t lecturas = 0, asientos = 0, lineas = 0;
        while (!std::filesystem::exists(extra)) {
            try {
                auto balance = srv.BalComprobacion(kAnio);
                double debe = 0, haber = 0;
                for (balance->GoTop(); !balance->Eof(); balance->Skip()) {
                    debe += balance->FieldGet("DEBE").deref().asNumber();
                    haber += balance->FieldGet("HABER").deref().asNumber();
                }
                if (std::llround(debe * 100) != std::llround(haber * 100))
                    return falla(6, "the trial balance does not balance");
                DataSet extracto;
                if (!srv.DatasetExtracto(extracto, "4300000001")) return falla(4, "statement: " + srv.cErrorMsg);
                std::int64_t n = srv.empresa().QueryValue("SELECT count(DISTINCT Asiento) FROM Apuntes").deref().asInteger();
                if (n < asientos || extracto.RecCount() < lineas) return falla(7, "a read lost what an earlier one saw");
                asientos = n;
                lineas = extracto.RecCount();
            } catch (const RuntimeError& e) {
                return falla(4, "read error " + std::to_string(srv.empresa().nLastError()) + ": " + e.info().description);
            }
            // Told once at work, then at the end (a pipe nobody reads
            // meanwhile must not fill up).
            if (++lecturas == 1 && !avisa(lecturas, asientos)) return 5;
        }
        return avisa(lecturas, asientos) ? 0 : 5;
    }
    return falla(97, "unknown role " + rol);
}

}  // namespace

TEST(ReliabilityChild, Drive) {
    const char* rol = std::getenv("TALLYRA_REL_ROLE");
    if (!rol) GTEST_SKIP() << "runs only as a process of the reliability tests";
    setDataRoot(std::getenv("TALLYRA_REL_ROOT"));
    registraAsientoContable();
    registraFacturaContable();
    const char* extra = std::getenv("TALLYRA_REL_EXTRA");
    std::fflush(stdout);
    _exit(conduce(rol, std::getenv("TALLYRA_REL_FILE"), std::atoi(std::getenv("TALLYRA_REL_FD")), extra ? extra : ""));
}

}  // namespace tallyra::fiabilidad
