// Entries saved in write-ahead-log mode by a process killed at a random
// moment: each reopen recovers the file, the database is whole, every entry
// the process reported saved is there with its four lines, no entry is there
// in part, and Saldos agrees with the lines to the cent.
//
// Each trial starts this test program afresh as the saving process; it
// reports each saved entry's number through a pipe. TALLYRA_CRASH_TRIALS sets the number
// of trials (default 10).
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

#include "core/date.h"
#include "entries/tasientocontable.h"
#include "services/services_fixture.h"
#include "test_support/child.h"

using namespace tallyra;

namespace {

const std::int32_t kFecha = dayNumber(2024, 5, 1);

// The lines of the i-th entry saved: a sale collected at once.
std::vector<TAsientoContable::Linea> lineasDe(std::int64_t i) {
    double base = 100 + static_cast<double>(i % 977) + 0.25;
    double iva = static_cast<double>(static_cast<std::int64_t>(base * 21 + 0.5)) / 100;
    std::string doc = "Factura " + std::to_string(i);
    return {{"4300000001", doc, "D", base + iva - 0.01},
            {"7000000000", doc, "H", base},
            {"4770000000", doc, "H", iva},
            {"5720000000", "Cobro " + doc, "D", 0.01}};
}

// The saving process: entries one by one until it is killed.
int guarda(const std::string& file, int fd) {
    test::Servicios srv;
    srv.lShowErrors = srv.lShowWarnings = srv.lShowInfo = false;
    if (!srv.abre(file)) return 2;
    if (srv.empresa().JournalMode() != "wal") return 3;
    for (std::int64_t i = 1; i < 1000000; ++i) {
        auto a = srv.NuevoAsiento();
        a->dFecha = kFecha + static_cast<std::int32_t>(i % 60);
        for (const auto& l : lineasDe(i)) a->AddLinea(l);
        if (!a->GrabaAsiento()) return 4;
        std::int64_t reported[2] = {a->nAsiento, i};
        if (write(fd, reported, sizeof reported) != static_cast<ssize_t>(sizeof reported)) return 5;
    }
    return 0;
}

TEST(CrashSaveChild, Saves) {
    const char* file = std::getenv("TALLYRA_CRASH_FILE");
    if (!file) GTEST_SKIP() << "runs only as a child of the crash test";
    setDataRoot(std::getenv("TALLYRA_CRASH_ROOT"));
    _exit(guarda(file, std::atoi(std::getenv("TALLYRA_CRASH_FD"))));
}

class CrashSave : public test::DataRootTest {
protected:
    void SetUp() override {
        DataRootTest::SetUp();
        file = nuevaEmpresa();
        auto ds = srv.NuevaConexion(pathToAnsi(file));
        ASSERT_TRUE(ds->Connect());
        ASSERT_TRUE(ds->ExecuteScript(
            "UPDATE Config SET Periodo = 2024, AsientoID = 0;"
            "INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000001', 'Cliente Uno', 'D');"));
        ds->Disconnect();
    }

    pid_t spawn(int fd) {
        return test::spawnChildTest("CrashSaveChild.Saves", {{"TALLYRA_CRASH_FILE", pathToAnsi(file)},
                                                            {"TALLYRA_CRASH_ROOT", root.path().string()},
                                                            {"TALLYRA_CRASH_FD", std::to_string(fd)}});
    }

    std::filesystem::path file;
    test::Servicios srv;
};

TEST_F(CrashSave, KilledWhileSavingEveryReportedEntryIsWholeAndSaldosAgrees) {
    const char* env = std::getenv("TALLYRA_CRASH_TRIALS");
    const int trials = env ? std::max(1, std::atoi(env)) : 10;
    std::mt19937 rnd(20240501);
    std::map<std::int64_t, std::int64_t> saved;  // entry number -> its index of lines
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        pid_t pid = spawn(out[1]);
        close(out[1]);
        // The first report shows the process is saving; the kill comes a
        // little later, at a moment the test does not choose.
        std::int64_t r[2];
        ASSERT_EQ(read(out[0], r, sizeof r), static_cast<ssize_t>(sizeof r)) << "the saving process did not start";
        saved[r[0]] = r[1];
        std::this_thread::sleep_for(std::chrono::microseconds(rnd() % 40000));
        kill(pid, SIGKILL);
        int signal = 0;
        int status = test::waitChild(pid, &signal);
        ASSERT_EQ(signal, SIGKILL) << "exit " << status;
        // Everything written before the kill was reported saved.
        for (ssize_t got; (got = read(out[0], r, sizeof r)) == static_cast<ssize_t>(sizeof r);) saved[r[0]] = r[1];
        close(out[0]);
        if (trial == 0) EXPECT_TRUE(std::filesystem::exists(pathToAnsi(file) + "-wal"));  // killed in the mode

        auto ds = srv.NuevaConexion(pathToAnsi(file));
        ASSERT_TRUE(ds->Connect());
        ASSERT_EQ(ds->QueryValue("PRAGMA integrity_check").asText(), "ok");
        // No entry in part: every entry has its four lines and balances.
        EXPECT_EQ(ds->QueryValue("SELECT count(*) FROM (SELECT Asiento FROM Apuntes GROUP BY Asiento HAVING count(*) <> 4 "
                                 "OR round(sum(CASE Tipo WHEN 'D' THEN Importe ELSE -Importe END), 2) <> 0)")
                      .asInteger(),
                  0);
        // Every entry reported saved is there, line by line.
        for (const auto& [numero, indice] : saved) {
            Rows lineas = ds->QueryArray("SELECT Cuenta, Concepto, Tipo, Importe FROM Apuntes WHERE Asiento = ? ORDER BY ID",
                                         {Value::integer(numero)});
            auto esperadas = lineasDe(indice);
            ASSERT_EQ(lineas.size(), esperadas.size()) << "entry " << numero;
            for (std::size_t k = 0; k < lineas.size(); ++k) {
                EXPECT_EQ(lineas[k][0].asText(), esperadas[k].cuenta) << "entry " << numero;
                EXPECT_EQ(lineas[k][1].asText(), esperadas[k].descrip) << "entry " << numero;
                EXPECT_EQ(lineas[k][2].asText(), esperadas[k].tipo) << "entry " << numero;
                EXPECT_NEAR(lineas[k][3].asNumber(), esperadas[k].importe, 0.005) << "entry " << numero;
            }
        }
        // Saldos holds the monthly sums of the lines, to the cent.
        const char* sumas =
            "SELECT Cuenta, CAST(substr(Fecha, 1, 4) AS INTEGER), CAST(substr(Fecha, 6, 2) AS INTEGER), Diario, "
            "CAST(round(sum(CASE Tipo WHEN 'D' THEN round(Importe, 2) ELSE 0 END) * 100) AS INTEGER), "
            "CAST(round(sum(CASE Tipo WHEN 'H' THEN round(Importe, 2) ELSE 0 END) * 100) AS INTEGER) "
            "FROM Apuntes GROUP BY 1, 2, 3, 4";
        const char* saldos =
            "SELECT Cuenta, Periodo, Mes, Diario, CAST(round(Debe * 100) AS INTEGER), CAST(round(Haber * 100) AS INTEGER) "
            "FROM Saldos WHERE Debe <> 0 OR Haber <> 0";
        EXPECT_EQ(ds->QueryValue(std::string("SELECT count(*) FROM (") + sumas + " EXCEPT " + saldos + ")").asInteger(), 0);
        EXPECT_EQ(ds->QueryValue(std::string("SELECT count(*) FROM (") + saldos + " EXCEPT " + sumas + ")").asInteger(), 0);
        ds->Disconnect();
        if (HasFailure()) break;
    }
    EXPECT_GE(saved.size(), static_cast<std::size_t>(trials));
}

}  // namespace
