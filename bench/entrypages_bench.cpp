// What the entry pages cost on a big company: an enciphered file with
// 1,000,000 journal lines, one day of journal 1 holding 2,000 of them and
// one entry of 500 lines. Two figures, each the median of repeated runs
// (goal: under 100 ms each):
//  1. the daily journal page opening on that day: the page and its grid
//     made, the day's lines read with their accounts' balances, the totals;
//  2. the entry page loading the 500-line entry for editing: the page made,
//     the entry loaded with its accounts' names and balances, bound to the
//     grid, the totals.
// For information, the same two reads without the pages (the lists alone).
// The pages are made offscreen on a tab control of their own; the daily
// journal page opens, as it always does, on today's day and month in the
// fiscal year, which is the busy day. Checks that each read and page holds
// the day's lines and the big entry's.
//
// Run by hand, from a release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target template bench_entrypages
//   build/release/bench/bench_entrypages [folder]
#include <QApplication>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_checks.h"
#include "bench_company.h"
#include "core/date.h"
#include "entries/editorasiento.h"
#include "entries/entriesclasses.h"
#include "entries/fldapuntes.h"
#include "entries/fldasiento.h"
#include "entries/listaapuntes.h"
#include "shell/contashellservices.h"
#include "shell/datefuncs.h"
#include "shell/tabsfolder.h"

using namespace tallyra;
using bench::comprueba;
using bench::mide;
using bench::Servicios;
namespace fs = std::filesystem;

namespace {

const int kLineas = static_cast<int>(bench::tamano(1000000, 2000));
const int kDia = static_cast<int>(bench::tamano(2000, 4));      // lines of the busy day
const int kGrande = static_cast<int>(bench::tamano(500, 4));    // lines of the big entry
const int kCuentas = static_cast<int>(bench::tamano(3000, 10));  // accounts the lines spread over

std::string cuenta(int i) { return std::to_string(4300000001LL + i % kCuentas); }

}  // namespace

int main(int argc, char** argv) {
    // The page opens on today's day and month in the fiscal year: the busy day.
    const std::int32_t kFechaDia = FORCEYEAR(Value(), 2024);
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    bench::objetivo("the daily journal page opening on a day of 2,000 lines, and the entry page loading an entry of "
                    "500 lines, each in under 100 ms");
    fs::path dir = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path()) / "tallyra-entrypages-bench";
    bench::nuevaRaiz(dir, TALLYRA_BUILD_DATA_ROOT);
    fs::path file = dir / "Data" / "Paginas.db";
    fs::copy_file(dir / "Data" / "General.db", file);
    registraAsientoContable();
    Servicios srv;
    srv.lShowErrors = srv.lShowWarnings = srv.lShowInfo = false;
    if (!srv.abre(file)) {
        std::fprintf(stderr, "cannot open the company file\n");
        return 1;
    }
    TMyDataSource& db = srv.empresa();
    db.BeginTrans();
    db.Execute("INSERT INTO Config (Version, TipPyG, TipBalSit, Periodo, AsientoID) VALUES (?, 3, 3, 2024, 0)",
               {Value::integer(TContaServicios::kDBVersion)});
    for (int i = 0; i < kCuentas; ++i)
        db.Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES (?, ?, 'D')",
                   Params{Value::text(cuenta(i)), Value::text("Cliente " + std::to_string(i + 1))});
    // Two-line entries over the year; the busy day's come among them, and
    // the big entry last. The balance triggers keep Saldos as saves would.
    std::int64_t asiento = 0;
    int escritas = 0, delDia = 0;
    auto linea = [&](std::int64_t a, std::int32_t fecha, const std::string& c, const char* tipo, double imp) {
        db.Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Username) "
                   "VALUES (?, '1', ?, ?, ?, ?, ?, 'BENCH')",
                   Params{Value::integer(a), Value::text(toIso(fecha)), Value::text(c),
                          Value::text("Factura " + std::to_string(a)), Value::text(tipo), Value::number(imp)});
        ++escritas;
    };
    // One entry in every 400 falls on the busy day (fewer in a small book).
    const int cada = std::max(2, std::min(400, kLineas / kDia));
    while (escritas < kLineas - kGrande) {
        ++asiento;
        bool dia = delDia < kDia && asiento % cada == 0;
        std::int32_t fecha = dia ? kFechaDia : dayNumber(2024, 1, 1) + static_cast<int>(asiento % 366);
        if (!dia && fecha == kFechaDia) ++fecha;
        double imp = 100 + asiento % 977;
        linea(asiento, fecha, cuenta(static_cast<int>(asiento)), "D", imp);
        linea(asiento, fecha, "7000000000", "H", imp);
        if (dia) delDia += 2;
    }
    const std::int64_t grande = ++asiento;
    for (int i = 0; i < kGrande; ++i)
        linea(grande, dayNumber(2024, 9, 30), i % 2 ? "7000000000" : cuenta(i), i % 2 ? "H" : "D", 10 + i / 2);
    db.CommitTrans();
    srv.releeConfig();
    std::printf("journal lines: %lld; lines on %s: %lld; lines of entry %lld: %lld\n",
                static_cast<long long>(db.QueryValue("SELECT COUNT(*) FROM Apuntes").asInteger()),
                toIso(kFechaDia).c_str(),
                static_cast<long long>(
                    db.QueryValue("SELECT COUNT(*) FROM Apuntes WHERE Fecha = ?", {Value::text(toIso(kFechaDia))})
                        .asInteger()),
                static_cast<long long>(grande),
                static_cast<long long>(
                    db.QueryValue("SELECT COUNT(*) FROM Apuntes WHERE Asiento = ?", {Value::integer(grande)})
                        .asInteger()));

    // The lists alone.
    long filas = 0;
    double tLista = mide(21, [&] {
        DiarioModelo m(srv);
        m.dFecha = kFechaDia;
        m.Carga();
        filas = m.oRSMain.RecCount();
        m.CalculaTotales();
    });
    std::printf("%-62s %8.2f ms  (%ld lines)\n", "daily journal lines of the day, with totals", tLista, filas);
    comprueba(filas == delDia && delDia > 0, "the daily journal holds the day's lines");
    double tEditor = mide(21, [&] {
        EditorAsiento e(srv);
        e.Edit(grande);
        filas = e.oRSMain.RecCount();
        e.ActualizaTotales();
    });
    std::printf("%-62s %8.2f ms  (%ld lines)\n", "entry loaded for editing, with totals", tEditor, filas);
    comprueba(filas == kGrande, "the entry is loaded with its lines");

    // The pages, made as the main window makes them.
    OSRV = &srv;
    registerEntriesClasses();
    TTabsFolder tabs;
    tabs.resize(1100, 700);
    tabs.show();
    double tDiario = mide(11, [&] {
        auto* p = new TFldApuntes(&tabs);
        p->New(&tabs);
        QCoreApplication::processEvents();
        filas = p->oDiario->oRSMain.RecCount();
        delete p;
    });
    std::printf("%-62s %8.2f ms  (%ld lines; goal < 100)\n", "daily journal page opening on the day", tDiario, filas);
    comprueba(filas == delDia, "the daily journal page shows the day's lines");
    double tAsiento = mide(11, [&] {
        auto* p = new TFldAsiento(&tabs);
        p->New(&tabs);
        p->Edit(grande);
        QCoreApplication::processEvents();
        filas = p->oEditor->oRSMain.RecCount();
        delete p;
    });
    std::printf("%-62s %8.2f ms  (%ld lines; goal < 100)\n", "entry page loading the big entry", tAsiento, filas);
    comprueba(filas == kGrande, "the entry page shows the entry's lines");
    OSRV = nullptr;
    fs::remove_all(dir);
    return bench::resultado();
}
