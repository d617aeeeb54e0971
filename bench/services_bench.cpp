// What the heavy ledger queries cost on a big company: an enciphered company
// file with generated journal lines over two years (sales, purchases,
// collections and payments of 1,200 third parties; 1,000,000 lines unless
// told otherwise), then the trial balance of every account from Saldos (goal:
// under 0.1 s) and one account's statement for a year (goal: under 0.05 s;
// a bank account's of about 7,000 lines in the 1,000,000-line file: under
// 0.02 s warm), with a few other reads for comparison. Prints the median of
// repeated runs.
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
#include "bench_company.h"

using namespace tallyra;
using bench::mide;
using bench::Servicios;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

int kLines = 1000000;
constexpr int kClientes = 1000;
constexpr int kProveedores = 200;

std::string cuenta(long base, int n) { return std::to_string(base + n); }

// Sales (customer / sales / VAT), purchases (purchases / VAT / supplier) and
// collections and payments (bank / customer or supplier), dated over 2023 and
// 2024, inserted through the triggers that keep Saldos.
bool genera(Servicios& srv) {
    TMyDataSource& db = srv.empresa();
    sqlite3* h = db.Handle();
    db.BeginTrans();
    db.Execute("INSERT INTO Config (Version, Periodo) VALUES (13, 2024)");
    for (int i = 1; i <= kClientes; ++i)
        db.Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, 'D')",
                   Params{Value::text(cuenta(4300000000, i)), Value::text("Cliente " + std::to_string(i))});
    for (int i = 1; i <= kProveedores; ++i)
        db.Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, 'H')",
                   Params{Value::text(cuenta(4000000000, i)), Value::text("Proveedor " + std::to_string(i))});
    for (int i = 1; i <= 10; ++i)
        db.Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, 'Ventas', 'H'), (?, 'Compras', 'D')",
                   Params{Value::text(cuenta(7000000000, i)), Value::text(cuenta(6000000000, i))});
    for (int i = 1; i <= 5; ++i)
        db.Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, 'Banco', 'D')",
                   Params{Value::text(cuenta(5720000000, i))});

    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Username) "
                       "VALUES (?, '1', ?, ?, ?, ?, ?, 'BENCH')",
                       -1, &st, nullptr);
    std::mt19937 rnd(42);
    const std::int32_t first = dayNumber(2023, 1, 1), days = dayNumber(2024, 12, 31) - first + 1;
    int lines = 0, asiento = 0;
    auto line = [&](const std::string& fecha, const std::string& cta, const std::string& concepto, const char* tipo,
                    double importe) {
        sqlite3_bind_int(st, 1, asiento);
        sqlite3_bind_text(st, 2, fecha.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, cta.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, concepto.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, tipo, -1, SQLITE_STATIC);
        sqlite3_bind_double(st, 6, importe);
        sqlite3_step(st);
        sqlite3_reset(st);
        ++lines;
    };
    while (lines < kLines) {
        ++asiento;
        // Entries come in date order, as they are recorded.
        std::string fecha = toIso(first + static_cast<std::int32_t>(static_cast<long long>(lines) * days / kLines));
        double base = (rnd() % 500000) / 100.0 + 1, iva = std::round(base * 21) / 100;
        std::string doc = "Factura " + std::to_string(asiento);
        unsigned kind = rnd() % 10;
        if (kind < 5) {
            line(fecha, cuenta(4300000000, 1 + rnd() % kClientes), doc, "D", base + iva);
            line(fecha, cuenta(7000000000, 1 + rnd() % 10), doc, "H", base);
            line(fecha, "4770000021", doc, "H", iva);
        } else if (kind < 8) {
            line(fecha, cuenta(6000000000, 1 + rnd() % 10), doc, "D", base);
            line(fecha, "4720000021", doc, "D", iva);
            line(fecha, cuenta(4000000000, 1 + rnd() % kProveedores), doc, "H", base + iva);
        } else if (kind < 9) {
            line(fecha, cuenta(5720000000, 1 + rnd() % 5), "Cobro " + doc, "D", base);
            line(fecha, cuenta(4300000000, 1 + rnd() % kClientes), "Cobro " + doc, "H", base);
        } else {
            line(fecha, cuenta(4000000000, 1 + rnd() % kProveedores), "Pago " + doc, "D", base);
            line(fecha, cuenta(5720000000, 1 + rnd() % 5), "Pago " + doc, "H", base);
        }
    }
    sqlite3_finalize(st);
    return db.CommitTrans();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) kLines = std::max(1000, std::atoi(argv[2]));
    fs::path dir = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path()) / "tallyra-ledger-bench";
    fs::create_directories(dir / "Data");
    const fs::path built = TALLYRA_BUILD_DATA_ROOT;
    fs::copy_file(built / installation::kSettingsFileName, dir / installation::kSettingsFileName,
                  fs::copy_options::overwrite_existing);
    fs::copy_file(built / "Data" / "General.db", dir / "Data" / "General.db", fs::copy_options::overwrite_existing);
    setDataRoot(dir);

    fs::path file = dir / "Data" / ("Bench" + std::to_string(kLines) + ".db");
    Servicios srv;
    if (!fs::exists(file)) {
        std::printf("generating %d lines in %s ...\n", kLines, file.string().c_str());
        auto a = Clock::now();
        fs::copy_file(dir / "Data" / "General.db", file);
        if (!srv.abre(file)) return 1;
        for (const char* t : {"Actualizaciones", "FacturasClaveOperacion", "Integridad", "PerceptorClave"})
            srv.empresa().Execute(std::string("DROP TABLE ") + t);
        if (!genera(srv)) return 1;
        srv.empresa().Execute("VACUUM");
        std::printf("generated in %.1f s\n", std::chrono::duration<double>(Clock::now() - a).count());
        srv.CerrarEmpresa();
    }
    if (!srv.abre(file)) return 1;
    TMyDataSource& db = srv.empresa();
    std::printf("lines: %lld, Saldos rows: %lld, accounts: %lld, file: %.0f MB, enciphered: %s, journal: %s\n",
                static_cast<long long>(db.QueryValue("SELECT COUNT(*) FROM Apuntes").asInteger()),
                static_cast<long long>(db.QueryValue("SELECT COUNT(*) FROM Saldos").asInteger()),
                static_cast<long long>(db.QueryValue("SELECT COUNT(*) FROM Cuentas").asInteger()),
                static_cast<double>(fs::file_size(file)) / 1e6,
                installation::databasePassword().value_or("").empty() ? "no" : "yes", db.JournalMode().c_str());

    const std::string cliente = "4300000500", banco = "5720000003";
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
    std::int32_t dia = dayNumber(2024, 6, 14);
    t = mide(21, [&] {
        srv.DatasetDiario(ds, dia, "1");
        n = ds.RecCount();
    });
    std::printf("%-58s %8.2f ms  (%ld rows)\n", "daily journal of one day", t, n);
    TContaServicios::CriteriosAnalitica k;
    k.texto = "pago factura 25";
    t = mide(5, [&] {
        srv.DatasetAnalitica(ds, k);
        n = ds.RecCount();
    });
    std::printf("%-58s %8.2f ms  (%ld rows)\n", "analytic search of a text over 2024 (reads the year)", t, n);
    return 0;
}
