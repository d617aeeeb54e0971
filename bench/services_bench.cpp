// What the heavy ledger queries cost on a big company: an enciphered company
// file with generated journal lines over two years (sales, purchases,
// collections and payments of 1,200 third parties; 1,000,000 lines unless
// told otherwise), then the trial balance of every account from Saldos (goal:
// under 0.1 s) and one account's statement for a year (goal: under 0.05 s;
// a bank account's of about 7,000 lines in the 1,000,000-line file: under
// 0.02 s warm), with a few other reads for comparison. Prints the median of
// repeated runs. Checks that each read answers the rows the books hold.
//
// Run by hand, from a release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target template bench_services
//   build/release/bench/bench_services [folder [lines]]     (e.g. 100000 or 1000000)
// The company file is kept in the folder (default: the system's temporary
// folder) and reused by later runs; delete it to generate it again.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/date.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "bench_checks.h"
#include "bench_company.h"

using namespace tallyra;
using bench::comprueba;
using bench::mide;
using bench::Servicios;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

int kLines = 1000000;
const int kClientes = static_cast<int>(bench::tamano(1000, 10));
const int kProveedores = static_cast<int>(bench::tamano(200, 5));

// Two years of the benchmarks' ledger, 2023 and 2024.
bool genera(Servicios& srv) {
    TMyDataSource& db = srv.empresa();
    db.BeginTrans();
    db.Execute("INSERT INTO Config (Version, Periodo) VALUES (?, 2024)", {Value::integer(TContaServicios::kDBVersion)});
    bench::Libro libro;
    libro.lineas = kLines;
    libro.clientes = kClientes;
    libro.proveedores = kProveedores;
    libro.desde = dayNumber(2023, 1, 1);
    libro.hasta = dayNumber(2024, 12, 31);
    bench::generaLibro(db, libro);
    return db.CommitTrans();
}

}  // namespace

int main(int argc, char** argv) {
    kLines = argc > 2 ? std::max(1000, std::atoi(argv[2])) : static_cast<int>(bench::tamano(kLines, 1000));
    bench::objetivo("the trial balance of every account under 100 ms; a customer's statement for a year under 50 ms");
    fs::path dir = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path()) / "tallyra-ledger-bench";
    bench::preparaRaiz(TALLYRA_BUILD_DATA_ROOT, dir);

    fs::path file = dir / "Data" / ("Bench" + std::to_string(kLines) + ".db");
    Servicios srv;
    if (!bench::abreOGenera(srv, file, genera)) return 1;
    TMyDataSource& db = srv.empresa();
    std::printf("lines: %lld, Saldos rows: %lld, accounts: %lld, file: %.0f MB, enciphered: %s, journal: %s\n",
                static_cast<long long>(db.QueryValue("SELECT COUNT(*) FROM Apuntes").asInteger()),
                static_cast<long long>(db.QueryValue("SELECT COUNT(*) FROM Saldos").asInteger()),
                static_cast<long long>(db.QueryValue("SELECT COUNT(*) FROM Cuentas").asInteger()),
                static_cast<double>(fs::file_size(file)) / 1e6,
                installation::databasePassword().value_or("").empty() ? "no" : "yes", db.JournalMode().c_str());

    const std::string cliente = std::to_string(4300000000LL + std::min(500, kClientes)), banco = "5720000003";
    long n = 0;
    auto lineas = [&](const std::string& c) {
        return db.QueryValue("SELECT COUNT(*) FROM Apuntes WHERE Cuenta = ? AND Fecha BETWEEN '2024-01-01' AND "
                             "'2024-12-31'",
                             {Value::text(c)})
            .asInteger();
    };
    double t;
    t = mide(21, [&] { n = srv.BalComprobacion(2024)->RecCount(); });
    std::printf("%-58s %8.2f ms  (%ld rows; goal 100 ms)\n", "trial balance of every account, 2024", t, n);
    const long conLineas = static_cast<long>(
        db.QueryValue("SELECT COUNT(DISTINCT Cuenta) FROM Apuntes WHERE Fecha BETWEEN '2024-01-01' AND '2024-12-31'")
            .asInteger());
    comprueba(n >= conLineas && conLineas > 0, "the trial balance has every account with lines in the year");
    t = mide(21, [&] { n = srv.BalComprobacion(2024, 12, true)->RecCount(); });
    std::printf("%-58s %8.2f ms  (%ld rows)\n", "  with the previous year's balance", t, n);
    t = mide(21, [&] { n = srv.BalSumas(2024, 12, false, true, "", "", 3)->RecCount(); });
    std::printf("%-58s %8.2f ms  (%ld rows)\n", "  summed per group of 3 digits", t, n);
    DataSet ds;
    t = mide(51, [&] {
        srv.DatasetExtracto(ds, cliente, dayNumber(2024, 1, 1), dayNumber(2024, 12, 31));
        n = ds.RecCount();
    });
    std::printf("%-58s %8.2f ms  (%ld rows; goal 50 ms)\n", "statement of a customer for 2024", t, n);
    comprueba(n >= lineas(cliente) && lineas(cliente) > 0, "the customer's statement has its lines of the year");
    t = mide(51, [&] {
        srv.DatasetExtracto(ds, cliente, dayNumber(2024, 7, 1), dayNumber(2024, 12, 31));
        n = ds.RecCount();
    });
    std::printf("%-58s %8.2f ms  (%ld rows)\n", "  from 1 July (previous balance from the lines)", t, n);
    t = mide(11, [&] {
        srv.DatasetExtracto(ds, banco, dayNumber(2024, 1, 1), dayNumber(2024, 12, 31));
        n = ds.RecCount();
    });
    std::printf("%-58s %8.2f ms  (%ld rows, %lld lines in the year)\n", "statement of a bank account for 2024", t, n,
                static_cast<long long>(lineas(banco)));
    comprueba(n >= lineas(banco) && lineas(banco) > 0, "the bank's statement has its lines of the year");
    std::int32_t dia = dayNumber(2024, 6, 14);
    t = mide(21, [&] {
        srv.DatasetDiario(ds, dia, "1");
        n = ds.RecCount();
    });
    std::printf("%-58s %8.2f ms  (%ld rows)\n", "daily journal of one day", t, n);
    comprueba(n == db.QueryValue("SELECT COUNT(*) FROM Apuntes WHERE Fecha = ? AND Diario = '1'",
                                 {Value::text(toIso(dia))})
                       .asInteger(),
              "the daily journal has the day's lines");
    TContaServicios::CriteriosAnalitica k;
    k.texto = "pago factura 25";
    t = mide(5, [&] {
        srv.DatasetAnalitica(ds, k);
        n = ds.RecCount();
    });
    std::printf("%-58s %8.2f ms  (%ld rows)\n", "analytic search of a text over 2024 (reads the year)", t, n);
    return bench::resultado();
}
