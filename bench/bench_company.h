// What the benchmarks on company files share: the data services opening a
// file without login (and reading its Config again after the benchmark has
// written one), a data root of their own with a big company file kept for
// later runs, the median time of repeated runs, and a generated ledger.
#pragma once

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_checks.h"
#include "core/date.h"
#include "core/text.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "services/sqlitecontaservicios.h"

namespace tallyra::bench {

class Servicios : public TSqliteContaServicios {
public:
    bool abre(const std::filesystem::path& file) {
        auto ds = NuevaConexion(pathToAnsi(file));
        if (!ds->Connect()) return false;
        setEmpresa(std::move(ds));
        return abreConfig();
    }
    TMyDataSource& empresa() { return *oDSEmpresa_; }
    bool releeConfig() { return abreConfig(); }
};

// A fresh data root in `dir` (what was there goes) with the build's
// installation settings and template, made the program's data root.
inline void nuevaRaiz(const std::filesystem::path& dir, const std::filesystem::path& built) {
    namespace fs = std::filesystem;
    fs::remove_all(dir);
    fs::create_directories(dir / "Data");
    fs::copy_file(built / installation::kSettingsFileName, dir / installation::kSettingsFileName);
    fs::copy_file(built / "Data" / "General.db", dir / "Data" / "General.db");
    setDataRoot(dir);
}

// A data root in `dir` made from the build tree `built` (its installation
// settings and template), made the program's.
inline void preparaRaiz(const std::filesystem::path& built, const std::filesystem::path& dir) {
    namespace fs = std::filesystem;
    fs::create_directories(dir / "Data");
    fs::copy_file(built / installation::kSettingsFileName, dir / installation::kSettingsFileName,
                  fs::copy_options::overwrite_existing);
    fs::copy_file(built / "Data" / "General.db", dir / "Data" / "General.db", fs::copy_options::overwrite_existing);
    setDataRoot(dir);
}

// Opens the company file `file` of the data root; when it does not exist yet
// it is made from the template as company creation makes it and filled by
// `genera` first (and kept, so later runs skip the generation). A reduced
// run always generates it: what it checks includes the generation.
inline bool abreOGenera(Servicios& srv, const std::filesystem::path& file, const std::function<bool(Servicios&)>& genera) {
    namespace fs = std::filesystem;
    if (reducido()) fs::remove(file);
    if (!fs::exists(file)) {
        std::printf("generating %s ...\n", file.string().c_str());
        auto a = std::chrono::steady_clock::now();
        fs::copy_file(file.parent_path() / "General.db", file);
        if (!srv.abre(file)) return false;
        for (const char* t : {"Actualizaciones", "FacturasClaveOperacion", "Integridad", "PerceptorClave"})
            srv.empresa().Execute(std::string("DROP TABLE ") + t);
        if (!genera(srv)) return false;
        srv.empresa().Execute("VACUUM");
        std::printf("generated in %.1f s\n",
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - a).count());
        srv.CerrarEmpresa();
    }
    return srv.abre(file);
}

// The median of `runs` runs of `f`, in milliseconds.
// Milliseconds of this thread's processor time: with TALLYRA_BENCH_CPU set,
// what mide measures, steadier than the clock on a machine busy with other
// work.
inline double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

inline double mide(int runs, const std::function<void()>& f) {
    static const bool cpu = std::getenv("TALLYRA_BENCH_CPU") != nullptr;
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        if (cpu) {
            double a = cpuMs();
            f();
            t.push_back(cpuMs() - a);
            continue;
        }
        auto a = std::chrono::steady_clock::now();
        f();
        t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// A ledger of sales (customer / sales / VAT), purchases (purchases / VAT /
// supplier) and collections and payments (bank / customer or supplier) with
// amounts up to 5,000, its entries spread in date order from `desde` to
// `hasta`, over accounts numbered from 1 in each series (4300, 4000, 7000,
// 6000, 5720).
struct Libro {
    int lineas = 1000000;
    int clientes = 1000, proveedores = 200, ventas = 10, compras = 10, bancos = 5;
    std::int32_t desde = 0, hasta = 0;
};

// Creates the accounts and inserts the lines through the triggers that keep
// Saldos, inside the caller's transaction; answers the last entry number.
inline int generaLibro(TMyDataSource& db, const Libro& l) {
    auto cuenta = [](long base, int n) { return std::to_string(base + n); };
    auto cuentas = [&](long base, int n, const char* nombre, const char* tipo) {
        for (int i = 1; i <= n; ++i)
            db.Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, ?)",
                       Params{Value::text(cuenta(base, i)), Value::text(nombre + std::to_string(i)),
                              Value::text(tipo)});
    };
    cuentas(4300000000, l.clientes, "Cliente ", "D");
    cuentas(4000000000, l.proveedores, "Proveedor ", "H");
    cuentas(7000000000, l.ventas, "Ventas ", "H");
    cuentas(6000000000, l.compras, "Compras ", "D");
    cuentas(5720000000, l.bancos, "Banco ", "D");

    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.Handle(),
                       "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Username) "
                       "VALUES (?, '1', ?, ?, ?, ?, ?, 'BENCH')",
                       -1, &st, nullptr);
    std::mt19937 rnd(42);
    const std::int32_t days = l.hasta - l.desde + 1;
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
    auto una = [&](int n) { return 1 + static_cast<int>(rnd() % static_cast<unsigned>(n)); };
    while (lines < l.lineas) {
        ++asiento;
        // Entries come in date order, as they are recorded.
        std::string fecha = toIso(l.desde + static_cast<std::int32_t>(static_cast<long long>(lines) * days / l.lineas));
        double base = (rnd() % 500000) / 100.0 + 1, iva = std::round(base * 21) / 100;
        std::string doc = "Factura " + std::to_string(asiento);
        unsigned kind = rnd() % 10;
        if (kind < 5) {
            line(fecha, cuenta(4300000000, una(l.clientes)), doc, "D", base + iva);
            line(fecha, cuenta(7000000000, una(l.ventas)), doc, "H", base);
            line(fecha, "4770000021", doc, "H", iva);
        } else if (kind < 8) {
            line(fecha, cuenta(6000000000, una(l.compras)), doc, "D", base);
            line(fecha, "4720000021", doc, "D", iva);
            line(fecha, cuenta(4000000000, una(l.proveedores)), doc, "H", base + iva);
        } else if (kind < 9) {
            line(fecha, cuenta(5720000000, una(l.bancos)), "Cobro " + doc, "D", base);
            line(fecha, cuenta(4300000000, una(l.clientes)), "Cobro " + doc, "H", base);
        } else {
            line(fecha, cuenta(4000000000, una(l.proveedores)), "Pago " + doc, "D", base);
            line(fecha, cuenta(5720000000, una(l.bancos)), "Pago " + doc, "H", base);
        }
    }
    sqlite3_finalize(st);
    return asiento;
}

}  // namespace tallyra::bench
