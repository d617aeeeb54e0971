// What the year-end costs on a big company: an enciphered company file with
// 1,000,000 journal lines of 2023 over 5,000 accounts (sales,
// purchases, collections and payments of 3,248 customers and 1,400
// suppliers, 150 sales and 150 purchase accounts, 50 banks) and 2,000
// cash-basis invoices of 2022 left half paid. Then, a few rounds of:
// the regularization of 2023, its close (goal: under 5 s), the undo of the
// close and the undo of the regularization. Prints the median of the rounds
// and checks after each round that the books are as they were; checks too
// that the close wrote its entries and settled the cash-basis invoices.
//
// Run by hand, from a release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target template bench_cierre
//   build/release/bench/bench_cierre [folder]
// The company file is kept in the folder (default: the system's temporary
// folder) and reused by later runs; delete it to generate it again.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/interaction.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "bench_checks.h"
#include "bench_company.h"

using namespace tallyra;
using bench::Servicios;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

const int kLines = static_cast<int>(bench::tamano(1000000, 1000));
const int kClientes = static_cast<int>(bench::tamano(3248, 10));
const int kProveedores = static_cast<int>(bench::tamano(1400, 5));
const int kVentas = static_cast<int>(bench::tamano(150, 2));
const int kCompras = static_cast<int>(bench::tamano(150, 2));
const int kBancos = static_cast<int>(bench::tamano(50, 2));
const int kFacturasCaja = static_cast<int>(bench::tamano(2000, 2));

bool genera(Servicios& srv) {
    TMyDataSource& db = srv.empresa();
    db.BeginTrans();
    db.Execute("INSERT INTO Config (Version, Periodo, FecRangoIni, FecRangoFin) "
               "VALUES (?, 2023, '2023-01-01', '2023-12-31')",
               {Value::integer(TContaServicios::kDBVersion)});
    bench::Libro libro;
    libro.lineas = kLines;
    libro.clientes = kClientes;
    libro.proveedores = kProveedores;
    libro.ventas = kVentas;
    libro.compras = kCompras;
    libro.bancos = kBancos;
    libro.desde = dayNumber(2023, 1, 1);
    libro.hasta = dayNumber(2023, 12, 31);
    const int asiento = bench::generaLibro(db, libro);
    // Cash-basis invoices of the year before, half paid: the close settles the rest.
    for (int i = 1; i <= kFacturasCaja; ++i) {
        const std::int64_t n = 900000 + i;
        const double base = 100 + i % 900, iva = std::round(base * 21) / 100;
        const std::string fecha = toIso(dayNumber(2022, 1 + i % 12, 1 + i % 28));
        db.Execute("INSERT INTO Facturas (Asiento, Tipo, Fecha, FechaOP, NumDoc, Sujeto, CodIva1, Base1, Iva1, "
                   "CriterioCaja, FPagoID) VALUES (?, 'R', ?, ?, ?, 1, 1, ?, ?, 1, 1)",
                   Params{Value::integer(n), Value::text(fecha), Value::text(fecha),
                          Value::text("C-" + std::to_string(i)), Value::number(base), Value::number(iva)});
        db.Execute("INSERT INTO CriterioCaja (AsientoFac, AsientoPag, FecPago, BasePago, IvaPago, CodIvaID, FPagoID) "
                   "VALUES (?, 0, ?, ?, ?, 1, 1)",
                   Params{Value::integer(n), Value::text(fecha), Value::number(base / 2), Value::number(iva / 2)});
    }
    db.Execute("UPDATE Config SET AsientoID = ?", Params{Value::integer(asiento)});
    return db.CommitTrans();
}

double ms(Clock::time_point a) { return std::chrono::duration<double, std::milli>(Clock::now() - a).count(); }

double mediana(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    bench::objetivo("the close of a year of 1,000,000 lines and its opening in under 5000 ms");
    fs::path dir = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path()) / "tallyra-cierre-bench";
    bench::preparaRaiz(TALLYRA_BUILD_DATA_ROOT, dir);
    RecordingInteraction callado;  // a failure is printed below, not shown
    setInteraction(&callado);

    fs::path file = dir / "Data" / ("Cierre" + std::to_string(kLines) + ".db");
    Servicios srv;
    if (!bench::abreOGenera(srv, file, genera)) return 1;
    TMyDataSource& db = srv.empresa();
    auto cuenta = [&](const char* sql) { return static_cast<long long>(db.QueryValue(sql).asInteger()); };
    std::printf("lines: %lld, accounts: %lld (with lines: %lld), Saldos rows: %lld, enciphered: %s\n",
                cuenta("SELECT COUNT(*) FROM Apuntes"), cuenta("SELECT COUNT(*) FROM Cuentas"),
                cuenta("SELECT COUNT(DISTINCT Cuenta) FROM Apuntes"), cuenta("SELECT COUNT(*) FROM Saldos"),
                installation::databasePassword().value_or("").empty() ? "no" : "yes");

    const long long lineasAntes = cuenta("SELECT COUNT(*) FROM Apuntes");
    std::vector<double> regul, cierre, anulaCierre, anulaRegul;
    long long lineasCierre = 0, vencidas = 0;
    for (int ronda = 0; ronda < 3; ++ronda) {
        auto a = Clock::now();
        if (!srv.Regulariza(dayNumber(2023, 12, 31), "1290000000", "Regularizacion del ejercicio")) {
            std::printf("regularization failed: %s\n", srv.cErrorMsg.c_str());
            return 1;
        }
        regul.push_back(ms(a));
        a = Clock::now();
        if (!srv.Cierra("Cierre del ejercicio", "Apertura del ejercicio")) {
            std::printf("close failed: %s\n", srv.cErrorMsg.c_str());
            return 1;
        }
        cierre.push_back(ms(a));
        lineasCierre = cuenta("SELECT COUNT(*) FROM Apuntes WHERE Diario = 'C'");
        vencidas = cuenta("SELECT COUNT(*) FROM CriterioCaja WHERE AsientoPag = -1");
        bench::comprueba(lineasCierre > 0 && vencidas == kFacturasCaja,
                         "the close writes its entries and settles every cash-basis invoice left (" +
                             std::to_string(vencidas) + " of " + std::to_string(kFacturasCaja) + ")");
        a = Clock::now();
        if (!srv.AnulaCierre()) {
            std::printf("undo of the close failed: %s\n", srv.cErrorMsg.c_str());
            return 1;
        }
        anulaCierre.push_back(ms(a));
        a = Clock::now();
        if (!srv.AnulaRegul()) {
            std::printf("undo of the regularization failed: %s\n", srv.cErrorMsg.c_str());
            return 1;
        }
        anulaRegul.push_back(ms(a));
        if (cuenta("SELECT COUNT(*) FROM Apuntes") != lineasAntes || srv.Periodo() != 2023 ||
            cuenta("SELECT COUNT(*) FROM CriterioCaja WHERE AsientoPag = -1") != 0) {
            std::printf("the books did not come back as they were\n");
            return 1;
        }
    }
    std::printf("%-52s %8.1f ms  (%lld lines)\n", "regularization of 2023", mediana(regul),
                cuenta("SELECT COUNT(DISTINCT Cuenta) FROM Saldos WHERE Periodo = 2023 AND Cuenta >= '6' AND "
                       "Cuenta < '8'") + 1);
    std::printf("%-52s %8.1f ms  (%lld closing lines, %lld deemed payments; goal 5000 ms)\n",
                "close of 2023 and opening of 2024", mediana(cierre), lineasCierre, vencidas);
    std::printf("%-52s %8.1f ms\n", "undo of the close", mediana(anulaCierre));
    std::printf("%-52s %8.1f ms\n", "undo of the regularization", mediana(anulaRegul));
    setInteraction(nullptr);
    return bench::resultado();
}
