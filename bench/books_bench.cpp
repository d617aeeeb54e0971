// What the books cost on a big company: an enciphered file with 1,000,000
// journal lines over 2024 (bench_company.h's ledger: sales, purchases,
// collections and payments). Three figures, each the median of repeated
// runs:
//  1. the statement page showing a year of the busiest account (the output
//     VAT account, one line in every sale): the page's account shown, its
//     first lines read with the previous balance and running balance, the
//     totals (goal: under 100 ms to the first screen; the rest is read as
//     the grid scrolls), and then its last line;
//  2. the journal book of one month to PDF: the lines read, laid out with
//     the real fonts and written (goal: under 2 s; measured at 1,000,000
//     lines, 2,824 pages: 7.4-9.5 s drawing every text anew through the
//     painter's PDF output, 4.7-5.7 s with each distinct text shaped once,
//     3.9-4.4 s with a page's texts of one face sent as one run, 1.55-1.69 s
//     through the report's own PDF writer (about 0.65 s of it the writer,
//     the rest reading and laying out), 0.80-0.89 s with the faster layout
//     below (1.14 s on one core; 0.22 s at 300,000 lines, 848 pages));
//  3. the trial balance of the year to PDF (goal: under 2 s).
// For information, the statement's data set alone and each report's layout
// without the PDF, and the statement's data set read again without and with
// its covering index (a page cache that holds the whole file gave no gain).
// Statement figures (release, machine shared, before -> now): first screen of
// the busiest account's year 24 -> 7.5 ms at 300,000 lines, 36 -> 7.4 ms at
// 1,000,000, 250 -> 7.5 ms at 5,000,000 (its totals were summed over all its
// 892,841 lines; now whole months come from Saldos); the whole statement
// with the covering index 1.90 -> 1.11 us a row at 300,000, 1.95 -> 1.16 at
// 1,000,000, 2.69 -> 1.20 at 5,000,000 (2,401 -> 1,072 ms: the rows read as
// the grid scrolls were appended with an exact reserve, moving every row
// read so far at each batch); 35,111 lines of an account at 5,000,000: 37 ms.
// The journal book's layout at 1,000,000 lines (its lines read, laid out,
// the report freed): 890-1140 ms the first time and 950-1070 ms again
// before its widths were remembered in a flat table, its plain texts and
// words measured from their characters and its numbers formatted from
// whole units; now 350-400 ms the first time (most of the difference is
// fresh memory) and 300-330 ms again. Its lines alone: 176-259 ms before,
// 114-135 ms with each account's name read once rather than joined to
// every line. The journal to PDF went from 3.85-4.03 s to 3.11-3.25 s with
// it, its painting unchanged.
// Checks that the statements hold the account's lines, that the journal
// book reads the month's lines and that each report is written.
// TALLYRA_BENCH_LINEAS sets the company's lines (default 1,000,000; its file
// is kept under its own name). TALLYRA_BENCH_DUMP names a file for the
// laid-out journal book, to compare two builds' layouts.
//
// Run by hand, from a release build:
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target template bench_books
//   build/release/bench/bench_books [folder] [statement|journal|layout|balance]
// The company file is kept in the folder for later runs; a second argument
// runs only that figure (for a profiler; "layout": the journal book without
// its PDF).
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "bench_checks.h"
#include "bench_company.h"
#include "core/date.h"
#include "framework/browse.h"
#include "framework/reportprint.h"
#include "reports/balancessumas.h"
#include "reports/extracto.h"
#include "reports/fldextracto.h"
#include "reports/librodiario.h"
#include "reports/reportsclasses.h"
#include "shell/contashellservices.h"
#include "shell/tabsfolder.h"

using namespace tallyra;
using bench::comprueba;
using bench::mide;
using bench::Servicios;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    QApplication app(argc, argv);
    bench::objetivo("the statement page's first screen of a year of the busiest account under 100 ms; the journal "
                    "book of a month to PDF and the trial balance to PDF, each under 2000 ms");
    fs::path dir = fs::path(argc > 1 ? argv[1] : fs::temp_directory_path()) / "tallyra-books-bench";
    bench::preparaRaiz(TALLYRA_BUILD_DATA_ROOT, dir);
    Servicios srv;
    srv.lShowErrors = srv.lShowWarnings = srv.lShowInfo = false;
    const char* lineasEnv = std::getenv("TALLYRA_BENCH_LINEAS");
    const int lineasLibro = lineasEnv ? std::atoi(lineasEnv) : static_cast<int>(bench::tamano(1000000, 2000));
    const fs::path fichero = dir / "Data" /
                             (lineasEnv || bench::reducido() ? "Libros-" + std::to_string(lineasLibro) + ".db"
                                                             : std::string("Libros.db"));
    bool ok = bench::abreOGenera(srv, fichero, [lineasLibro](Servicios& s) {
        TMyDataSource& db = s.empresa();
        db.BeginTrans();
        db.Execute("DELETE FROM Config");
        db.Execute("INSERT INTO Config (Version, TipPyG, TipBalSit, Periodo, AsientoID) VALUES (?, 3, 3, 2024, 0)",
                   {Value::integer(TContaServicios::kDBVersion)});
        bench::Libro l;
        l.lineas = lineasLibro;
        l.desde = dayNumber(2024, 1, 1);
        l.hasta = dayNumber(2024, 12, 31);
        int ultimo = bench::generaLibro(db, l);
        db.Execute("UPDATE Config SET AsientoID = ?", {Value::integer(ultimo)});
        db.CommitTrans();
        return true;
    });
    if (!ok) {
        std::fprintf(stderr, "cannot open the company file\n");
        return 1;
    }
    TMyDataSource& db = srv.empresa();
    Row busiest = db.QueryRow("SELECT Cuenta, COUNT(*) FROM Apuntes GROUP BY Cuenta ORDER BY 2 DESC LIMIT 1");
    const std::string cuenta = busiest.at(0).asText();
    const long lineasCuenta = static_cast<long>(busiest.at(1).asInteger());
    std::printf("journal lines: %lld; busiest account %s: %lld lines\n",
                static_cast<long long>(db.QueryValue("SELECT COUNT(*) FROM Apuntes").asInteger()), cuenta.c_str(),
                static_cast<long long>(busiest.at(1).asInteger()));
    const ReportCompany empresa{"Empresa de Prueba SL", "B12345678", 2024};
    const std::string solo = argc > 2 ? argv[2] : "";
    auto corre = [&](const char* parte) { return solo.empty() || solo == parte; };

    // 1. The statement.
    long filas = 0;
    int paginas = 0;
    OSRV = &srv;
    registerReportsClasses();
    if (corre("statement")) {
        double tDatos = mide(11, [&] {
            ExtractoModelo m(srv);
            m.cCuenta = cuenta;
            m.Carga();
            m.oRSMain.FetchAll();
            filas = m.oRSMain.RecCount();
            m.CalculaTotales();
        });
        std::printf("%-58s %9.1f ms  (%ld rows)\n", "statement data set of the year, with totals", tDatos, filas);
        comprueba(filas >= lineasCuenta, "the statement holds the account's lines");
        // Read again without the covering index (a seek into the table for
        // each line, the account's rows spread over the whole file) and with it.
        auto leeDeNuevo = [&] {
            return mide(11, [&] {
                ExtractoModelo m(srv);
                m.cCuenta = cuenta;
                m.Carga();
                m.oRSMain.FetchAll();
                filas = m.oRSMain.RecCount();
            });
        };
        db.Execute("DROP INDEX IF EXISTS Apuntes_Extracto");
        const double tSin = leeDeNuevo();
        db.Execute("CREATE INDEX Apuntes_Extracto ON Apuntes (Cuenta, Fecha, Asiento, ID, Diario, Concepto, Tipo, "
                   "Importe, Punteo, FecVencim, FecPago, Color, Etiquetas, Iva, Nota)");
        const double tCon = leeDeNuevo();
        comprueba(filas >= lineasCuenta, "the statement read again holds the account's lines");
        std::printf("%-58s %9.1f ms  (%ld rows, %.2f us a row)\n", "statement read again, without the covering index", tSin,
                    filas, tSin * 1000.0 / static_cast<double>(filas));
        std::printf("%-58s %9.1f ms  (%ld rows, %.2f us a row; file %.0f MB)\n", "statement read again, covering index",
                    tCon, filas, tCon * 1000.0 / static_cast<double>(filas),
                    static_cast<double>(fs::file_size(fichero)) / 1048576.0);
        // An account of 35,000 lines in 5,000,000 (the same share at other
        // sizes), read whole with its totals (goal at 5,000,000: under 50 ms).
        Row media = db.QueryRow("SELECT Cuenta, COUNT(*) AS n FROM Apuntes GROUP BY Cuenta ORDER BY abs(n - ?) LIMIT 1",
                                {Value::integer(static_cast<std::int64_t>(lineasLibro) * 35 / 5000)});
        long filasMedia = 0;
        double tMedia = mide(11, [&] {
            ExtractoModelo m(srv);
            m.cCuenta = media.at(0).asText();
            m.Carga();
            m.oRSMain.FetchAll();
            filasMedia = m.oRSMain.RecCount();
            m.CalculaTotales();
        });
        std::printf("%-58s %9.1f ms  (%ld rows, %.2f us a row)\n", "statement of an account of 0.7 % of the lines",
                    tMedia, filasMedia, tMedia * 1000.0 / static_cast<double>(filasMedia));
        // No account has 35,000 lines exactly: the same account up to the
        // date of its 35,000th line (the same share at other sizes).
        const Value hastaMedia = db.QueryValue(
            "SELECT Fecha FROM Apuntes WHERE Cuenta = ? ORDER BY Fecha LIMIT 1 OFFSET ?",
            {media.at(0), Value::integer(std::max<std::int64_t>(static_cast<std::int64_t>(lineasLibro) * 35 / 5000 - 1, 0))});
        const Value& hv = hastaMedia.deref();
        if (const std::optional<std::int32_t> hasta =
                hv.isDate() ? std::optional<std::int32_t>(hv.asDay()) : parseIso(hv.isText() ? hv.asText() : "")) {
            double tParte = mide(11, [&] {
                ExtractoModelo m(srv);
                m.cCuenta = media.at(0).asText();
                m.dHasta = *hasta;
                m.Carga();
                m.oRSMain.FetchAll();
                filasMedia = m.oRSMain.RecCount();
                m.CalculaTotales();
            });
            std::printf("%-58s %9.1f ms  (%ld rows, %.2f us a row; goal at 5M < 50)\n",
                        "statement of 0.7 % of the lines (35,000 at 5M lines)", tParte, filasMedia,
                        tParte * 1000.0 / static_cast<double>(filasMedia));
        }
        TTabsFolder tabs;
        tabs.resize(1100, 700);
        tabs.show();
        auto* page = new TFldExtracto(&tabs);
        page->New(&tabs);
        QCoreApplication::processEvents();
        // The first screen: the lines read as the grid needs them, the totals
        // from the books (before: every line read first, 358-386 ms at
        // 1,000,000 lines).
        double tPagina = mide(11, [&] {
            page->VerCuenta(cuenta, "IVA repercutido");
            QCoreApplication::processEvents();
            filas = page->oExtracto->oRSMain.RecCount();
        });
        std::printf("%-58s %9.1f ms  (%ld rows read; goal < 100; before 358-386 at 1M lines, 250 at 5M)\n",
                    "statement page, first screen of the busiest account's year", tPagina, filas);
        comprueba(filas > 0, "the statement page shows the account's first lines");
        // Then to the last line: every line read into the grid.
        double tTodo = mide(5, [&] {
            page->VerCuenta(cuenta, "IVA repercutido");
            QCoreApplication::processEvents();
            page->oBrowse->GoBottom();
            QCoreApplication::processEvents();
            filas = page->oExtracto->oRSMain.RecCount();
        });
        std::printf("%-58s %9.1f ms  (%ld rows)\n", "statement page, first screen and then its last line", tTodo,
                    filas);
        comprueba(filas >= lineasCuenta, "the statement page reaches the account's last line");
        delete page;
    }

    // 2. The journal book of March.
    const fs::path pdf = dir / "libro.pdf";
    if (corre("journal") || solo == "layout") {
        OpcionesDiario od;
        od.empresa = empresa;
        od.nombreDiario = "General";
        od.desde = dayNumber(2024, 3, 1);
        od.hasta = dayNumber(2024, 3, 31);
        double tLectura = mide(5, [&] { filas = static_cast<long>(srv.ListadoDiario(od.desde, od.hasta, "1")->RecCount()); });
        std::printf("%-58s %9.1f ms  (%ld lines; was 176-259)\n", "journal book of a month, its lines read", tLectura,
                    filas);
        comprueba(filas == db.QueryValue("SELECT COUNT(*) FROM Apuntes WHERE Diario = '1' AND Fecha BETWEEN "
                                         "'2024-03-01' AND '2024-03-31'")
                               .asInteger() &&
                      filas > 0,
                  "the journal book reads the month's lines");
        // TALLYRA_BENCH_DUMP names a file that gets the laid-out book, every
        // item and spreadsheet cell to the last bit: two builds' files compare.
        if (const char* dump = std::getenv("TALLYRA_BENCH_DUMP")) {
            auto r = informeDiario(srv.ListadoDiario(od.desde, od.hasta, "1"), od);
            const ReportDocument& doc = r->layout(qtReportMetrics());
            if (FILE* out = std::fopen(dump, "w")) {
                std::fprintf(out, "%a %a %a %zu\n", doc.pageWidth, doc.pageHeight, doc.hscale, doc.pages.size());
                for (const ReportPage& p : doc.pages) {
                    std::fprintf(out, "page %d\n", p.number);
                    for (const ReportItem& it : p.items)
                        std::fprintf(out, "%d %a %a %a %a %d %d %d %s\n", static_cast<int>(it.kind), it.x, it.y, it.w,
                                     it.h, it.font, static_cast<int>(it.align), it.color, it.text.c_str());
                }
                for (const SheetRow& row : doc.sheet) {
                    std::fprintf(out, "row %d", static_cast<int>(row.kind));
                    for (const SheetCell& c : row.cells) {
                        char n[64];
                        std::snprintf(n, sizeof n, "%a %d", c.value.isNumber() ? c.value.asNumber() : 0.0,
                                      c.value.isDate() ? c.value.asDay() : 0);
                        std::fprintf(out, " | %d %c %s %s %s", c.column, c.value.typeLetter(), n,
                                     c.value.isText() ? c.value.asText().c_str() : "", c.picture.c_str());
                    }
                    std::fprintf(out, "\n");
                }
                std::fclose(out);
            }
        }
        // The first time every description and name is measured; later
        // layouts find their widths remembered.
        double tPrimera = mide(1, [&] {
            auto r = informeDiario(srv.ListadoDiario(od.desde, od.hasta, "1"), od);
            filas = static_cast<long>(r->layout(qtReportMetrics()).pages.size());
        });
        std::printf("%-58s %9.1f ms  (%ld pages; was 890-1140)\n", "journal book of a month laid out, the first time",
                    tPrimera, filas);
        double tDiarioLayout = mide(5, [&] {
            auto r = informeDiario(srv.ListadoDiario(od.desde, od.hasta, "1"), od);
            filas = static_cast<long>(r->layout(qtReportMetrics()).pages.size());
        });
        std::printf("%-58s %9.1f ms  (%ld pages; was 950-1070 at 1,000,000 lines)\n", "journal book of a month laid out",
                    tDiarioLayout, filas);
        comprueba(filas > 0, "the journal book is laid out");
    }
    if (corre("journal")) {
        OpcionesDiario od;
        od.empresa = empresa;
        od.nombreDiario = "General";
        od.desde = dayNumber(2024, 3, 1);
        od.hasta = dayNumber(2024, 3, 31);
        double tDiario = mide(3, [&] {
            auto r = informeDiario(srv.ListadoDiario(od.desde, od.hasta, "1"), od);
            reportToPdf(*r, pdf.string());
            paginas = r->lastPage();
        });
        const long long lineas =
            db.QueryValue("SELECT COUNT(*) FROM Apuntes WHERE Fecha BETWEEN '2024-03-01' AND '2024-03-31'").asInteger();
        std::printf("%-58s %9.1f ms  (%d pages, %lld lines; goal < 2000; was 3900-4400 at 1,000,000 lines, 7400-9500 at first)\n",
                    "journal book of a month to PDF", tDiario, paginas, lineas);
        comprueba(paginas > 0 && fs::exists(pdf) && fs::file_size(pdf) > 0, "the journal book is written to PDF");
    }

    // 3. The trial balance of the year.
    if (corre("balance")) {
        OpcionesBalanceSumas ob;
        ob.empresa = empresa;
        ob.tipo = TipoBalanceSumas::Comprobacion;
        ob.anio = 2024;
        double tBalance = mide(5, [&] {
            auto r = informeBalanceSumas(filasBalanceSumas(srv, ob), ob);
            reportToPdf(*r, pdf.string());
            paginas = r->lastPage();
        });
        std::printf("%-58s %9.1f ms  (%d pages; goal < 2000)\n", "trial balance of the year to PDF", tBalance, paginas);
        comprueba(paginas > 0 && fs::exists(pdf) && fs::file_size(pdf) > 0, "the trial balance is written to PDF");
    }
    OSRV = nullptr;
    fs::remove(pdf);
    return bench::resultado();
}
