// What the model 347 costs on a big company: an enciphered company file with
// 100,000 invoices of 2024 (issued and received, one to three VAT lines, some
// under cash basis) over 5,000 third parties, then Aeat347 for the year and
// the agency's file written from its rows (goal: under 2 s together); and
// the VAT return 303 of the last quarter (some 25,000 invoices) from the
// template's model: loaded, calculated by its field scripts and its file
// laid out (goal: under 1 s). Prints the median of repeated runs. Checks
// that the 347 declares third parties and its file holds their records, and
// that the 303 is calculated (its box 27 holds the quarter's VAT).
//
// Run by hand, from a release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target template bench_taxreturns
//   build/release/bench/bench_taxreturns [folder]
// The company file is kept in the folder (default: the system's temporary
// folder) and reused by later runs; delete it to generate it again.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/date.h"
#include "framework/dataset.h"
#include "framework/installation.h"
#include "framework/platform.h"
#include "bench_checks.h"
#include "bench_company.h"
#include "taxreturns/aeat347.h"
#include "taxreturns/aeatdatos.h"
#include "taxreturns/taeatmodelo.h"

using namespace tallyra;
using bench::comprueba;
using bench::mide;
using bench::Servicios;
namespace fs = std::filesystem;

namespace {

const int kFacturas = static_cast<int>(bench::tamano(100000, 40));
const int kTerceros = static_cast<int>(bench::tamano(5000, 5));

bool genera(Servicios& srv) {
    TMyDataSource& db = srv.empresa();
    sqlite3* h = db.Handle();
    db.BeginTrans();
    db.Execute("INSERT INTO Config (Version, Periodo, Nombre, Nif) VALUES (?, 2024, 'Banco de pruebas SL', "
               "'B12345678')",
               {Value::integer(TContaServicios::kDBVersion)});
    std::mt19937 rnd(347);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO Terceros (Codigo, Nombre, Cif, CifPais, Provincia, CodPostal) "
                       "VALUES (?, ?, ?, ?, 'Provincia', ?)",
                       -1, &st, nullptr);
    for (int i = 1; i <= kTerceros; ++i) {
        std::string nombre = "Tercero " + std::to_string(rnd() % 100000) + " " + std::to_string(i);
        std::string cif = "B" + std::to_string(10000000 + i);
        char cp[8];
        std::snprintf(cp, sizeof cp, "%02d%03d", 1 + static_cast<int>(rnd() % 52), static_cast<int>(rnd() % 1000));
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, nombre.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, cif.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, i % 50 == 0 ? "FR" : "ES", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 5, cp, -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);

    sqlite3_prepare_v2(h,
                       "INSERT INTO Facturas (Asiento, Tipo, Fecha, FechaOP, NumDoc, Sujeto, CodIva1, Base1, Iva1, "
                       "CodIva2, Base2, Iva2, CodIva3, Base3, Iva3, CriterioCaja, FPagoID) "
                       "VALUES (?1, ?2, ?3, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, 2)",
                       -1, &st, nullptr);
    const std::int32_t first = dayNumber(2024, 1, 1);
    auto importe = [&rnd] { return (rnd() % 300000) / 100.0 + 1; };
    auto cuota = [](double base, double rate) { return std::round(base * rate) / 100; };
    for (int i = 1; i <= kFacturas; ++i) {
        bool emitida = rnd() % 3 != 0;
        std::string fecha = toIso(first + static_cast<std::int32_t>(static_cast<long long>(i - 1) * 366 / kFacturas));
        std::string doc = (emitida ? "F" : "P") + std::to_string(i);
        int lineas = 1 + static_cast<int>(rnd() % 3);
        sqlite3_bind_int(st, 1, i);
        sqlite3_bind_text(st, 2, emitida ? "R" : "S", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, fecha.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, doc.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 5, 1 + static_cast<int>(rnd() % kTerceros));
        for (int n = 0; n < 3; ++n) {
            // Issued at 21 % and 10 %, received at 21 % and 10 %.
            int codigo = n < lineas ? (emitida ? 1 + n % 2 : 6 + n % 2) : 0;
            double base = codigo ? importe() : 0;
            sqlite3_bind_int(st, 6 + 3 * n, codigo);
            sqlite3_bind_double(st, 7 + 3 * n, base);
            sqlite3_bind_double(st, 8 + 3 * n, codigo ? cuota(base, n % 2 ? 10 : 21) : 0);
        }
        sqlite3_bind_int(st, 15, rnd() % 20 == 0);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return db.CommitTrans();
}

}  // namespace

int main(int argc, char** argv) {
    bench::objetivo("the 347 of 100,000 invoices and its file in under 2000 ms; the 303 of a quarter loaded and "
                    "calculated in under 1000 ms");
    fs::path dir = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path()) / "tallyra-347-bench";
    bench::preparaRaiz(TALLYRA_BUILD_DATA_ROOT, dir);

    Servicios srv;
    const std::string nombre = bench::reducido() ? "Bench347-" + std::to_string(kFacturas) + ".db" : "Bench347.db";
    if (!bench::abreOGenera(srv, dir / "Data" / nombre, genera)) return 1;
    TMyDataSource& db = srv.empresa();
    std::printf("invoices: %lld, third parties: %lld, enciphered: %s\n",
                static_cast<long long>(db.QueryValue("SELECT COUNT(*) FROM Facturas").asInteger()),
                static_cast<long long>(db.QueryValue("SELECT COUNT(*) FROM Terceros").asInteger()),
                installation::databasePassword().value_or("").empty() ? "no" : "yes");

    DeclaranteAeat d = declaranteAeat(srv, false);
    const std::string salida = (dir / "B12345678.347").string();
    std::size_t declarados = 0;
    double t = mide(7, [&] { declarados = static_cast<std::size_t>(srv.Aeat347(2024)->RecCount()); });
    std::printf("%-50s %8.1f ms  (%zu rows)\n", "Aeat347 for 2024", t, declarados);
    std::vector<Fila347> filas = filasAeat347(*srv.Aeat347(2024));
    t = mide(7, [&] { GrabaAeat347(salida, 2024, d, filas); });
    std::printf("%-50s %8.1f ms  (%lld bytes)\n", "  the file from its rows", t,
                static_cast<long long>(fs::file_size(salida)));
    comprueba(declarados > 0 && filas.size() == declarados, "the 347 declares third parties");
    comprueba(fs::file_size(salida) >= (declarados + 1) * 500, "the 347 file holds a record of each");
    t = mide(7, [&] {
        std::unique_ptr<DataSet> ds = srv.Aeat347(2024);
        GrabaAeat347(salida, 2024, d, filasAeat347(*ds));
    });
    std::printf("%-50s %8.1f ms  (goal 2000 ms)\n", "Aeat347 for 2024 and its file", t);

    fs::create_directories(ansiToPath(srv.cScriptDir()));
    std::size_t largo = 0;
    double casilla27 = 0;
    t = mide(7, [&] {
        auto m = TAeatModelo::New(srv, 303, 2025);
        m->LoadData(2024, "4T");
        m->Calculate();
        largo = m->Contenido().size();
        casilla27 = m->Casilla(27).asNumber();
        m->End();
    });
    std::printf("%-50s %8.1f ms  (%zu bytes, [27] %.2f; goal 1000 ms)\n", "Model 303 of 4T 2024: loaded and calculated",
                t, largo, casilla27);
    comprueba(largo > 0 && casilla27 != 0, "the 303 is calculated from the quarter's invoices");
    t = mide(7, [&] {
        auto m = TAeatModelo::New(srv, 303, 2025);
        m->LoadData(2024, "4T");
        m->End();
    });
    std::printf("%-50s %8.1f ms\n", "  of which the period's data", t);
    return bench::resultado();
}
