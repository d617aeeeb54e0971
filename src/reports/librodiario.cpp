/*
 * Builds the journal book. diariosTodos puts the journals in print order, informeDiario turns one
 * journal's rows into a TReport, and imprimeLibroDiario runs one report per journal, hands each to
 * the caller's output function and carries the page number forward. Every column, group and row
 * hook reads the report's current row through one EstadoDiario held by shared_ptr, so the captured
 * lambdas keep the rows alive as long as the report. Column positions are looked up by name once,
 * before any row is read.
 */
#include "reports/librodiario.h"

#include <algorithm>

#include "core/date.h"
#include "core/text.h"
#include "services/contaservicios.h"

namespace tallyra {

namespace {

const char* const kPicImporte = "@E 99,999,999.99";

// The journal rows together with each column's position, resolved once so that every cell lookup
// goes by index.
struct EstadoDiario {
    explicit EstadoDiario(std::unique_ptr<DataSet> ds) : filas(std::move(ds)) {}
    FilasInforme filas;
    int pAsiento = 0, pFecha = 0, pCuenta = 0, pConcepto = 0, pTipo = 0, pImporte = 0, pDocum = 0, pNomCta = 0,
        pColor = 0;
};

}  // namespace

std::vector<std::string> diariosTodos(TContaServicios& srv) {
    std::vector<std::string> d = diariosConApuntes(srv);
    // The year's opening first, its amortization, regularization and close last.
    auto puesto = [](const std::string& c) { return c == "A" ? 0 : c == "M" ? 2 : c == "R" ? 3 : c == "C" ? 4 : 1; };
    // The sort is stable, so journals of equal rank keep the order diariosConApuntes gave them;
    // e.g. {"C","1","A","M","2"} ranks 4,1,0,2,1 and becomes A, 1, 2, M, C.
    std::stable_sort(d.begin(), d.end(), [&](const std::string& a, const std::string& b) { return puesto(a) < puesto(b); });
    return d;
}

std::unique_ptr<TReport> informeDiario(std::unique_ptr<DataSet> ds, const OpcionesDiario& o) {
    auto e = std::make_shared<EstadoDiario>(std::move(ds));
    FilasInforme& f = e->filas;
    e->pAsiento = f.pos("ASIENTO");
    e->pFecha = f.pos("FECHA");
    e->pCuenta = f.pos("CUENTA");
    e->pConcepto = f.pos("CONCEPTO");
    e->pTipo = f.pos("TIPO");
    e->pImporte = f.pos("IMPORTE");
    e->pDocum = f.pos("DOCUM");
    e->pNomCta = f.pos("NOMCTA");
    e->pColor = f.pos("COLOR");

    auto rep = nuevoLibro(o, "Tallyra: Libro Diario");
    TReport& r = *rep;
    r.addHeader(r.ReportHeader());
    r.addTitle("*** LIBRO DIARIO " + upperAscii(o.nombreDiario) + " ***", 2);
    r.addTitle(std::string(" "), 3);
    r.addTitle(rangoFechas(o.desde, o.hasta), 3);

    // Reads the row the report is printing at the moment a value is asked for, so every column
    // follows the same row.
    auto fila = [&r] { return r.currentRow(); };
    // The amount lands in Debe only when TIPO is the text "D" and in Haber only for "H"; any other
    // or non-text type prints zero in both, so neither total counts it.
    auto importe = [e, fila](const char* lado) {
        const Value& tipo = e->filas.valor(fila(), e->pTipo);
        return Value::number(tipo.isText() && tipo.asText() == lado ? e->filas.numero(fila(), e->pImporte) : 0.0);
    };
    // The data set's own texts, shared rather than copied for every line.
    auto texto = [e, fila](int pos) {
        // A non-text cell becomes an empty text rather than printing a number or a null.
        const Value& v = e->filas.valor(fila(), pos);
        return v.isText() ? v : Value::text(std::string());
    };
    r.addColumn({"Fecha"}, ReportValue([e, fila] { return Value::date(e->filas.fecha(fila(), e->pFecha)); }),
                "99-99-9999", 8)
        .align = ReportAlign::Right;
    r.addColumn({"Doc."}, ReportValue([e, fila] { return Value::integer(e->filas.entero(fila(), e->pDocum)); }),
                "@E 999", 4)
        .align = ReportAlign::Right;
    r.addColumn({"Cuenta"}, ReportValue([e, texto] { return texto(e->pCuenta); }), {}, 9)
        .align = ReportAlign::Left;
    r.addColumn({ansi(u8"Descripción / Nombre de la Cuenta")},
                std::vector<ReportValue>{[e, texto] { return texto(e->pConcepto); },
                                         [e, texto] { return texto(e->pNomCta); }},
                {}, 40)
        .align = ReportAlign::Left;
    r.addColumn({"Debe"}, ReportValue([importe] { return importe("D"); }), kPicImporte, 10, true);
    r.addColumn({"Haber"}, ReportValue([importe] { return importe("H"); }), kPicImporte, 10, true);
    if (o.conAsiento)
        r.addColumn({ansi(u8"Nº asiento")},
                    ReportValue([e, fila] { return Value::integer(e->filas.entero(fila(), e->pAsiento)); }),
                    "@E 9,999,999", 9);

    if (o.subFecha) {
        ReportGroup& g = r.addGroup([e, fila] { return Value::date(e->filas.fecha(fila(), e->pFecha)); },
                                    [](const Value& k) { return Value::text("Total Fecha: " + formatDate(k.asDay())); },
                                    o.saltoFecha);
        // A blank line follows a date subtotal only when no page break does.
        g.blankAfter = !o.saltoFecha;
    }
    if (o.subAsiento) {
        // The entry within its date: the date and the document number.
        ReportGroup& g = r.addGroup(
            [e, fila] {
                // Joining the date to the document number keeps an equal "Doc." on another day
                // from continuing the previous entry's group.
                return Value::text(toIso(e->filas.fecha(fila(), e->pFecha)) + "#" +
                                   std::to_string(e->filas.entero(fila(), e->pDocum)));
            },
            [](const Value& k) {
                std::string s = k.asText();
                // The key always holds '#', so the label keeps only the document number, e.g.
                // "Total Doc: 3".
                return Value::text("Total Doc: " + s.substr(s.find('#') + 1));
            });
        g.blankAfter = true;
    }
    if (o.colores)
        r.beforeRow = [e, &r, fila] { r.ChangeLineColor(static_cast<int>(e->filas.entero(fila(), e->pColor))); };
    r.setRows(f.size());
    return rep;
}

int imprimeLibroDiario(TContaServicios& srv, OpcionesDiario o, const std::function<bool(TReport&)>& salida,
                       bool duplex) {
    const bool todos = o.todos;
    std::vector<std::string> diarios = todos ? diariosTodos(srv) : std::vector<std::string>{o.diario};
    int pagina = o.primeraPagina;
    for (const std::string& d : diarios) {
        std::unique_ptr<DataSet> filas = srv.ListadoDiario(o.desde, o.hasta, d);
        if (todos && filas->RecCount() == 0) continue;
        // A copy per journal, so each report gets its own journal, name and first page while o
        // stays as given.
        OpcionesDiario uno = o;
        uno.diario = d;
        uno.nombreDiario = srv.GetDiarioTipo(d);
        uno.primeraPagina = pagina;
        std::unique_ptr<TReport> rep = informeDiario(std::move(filas), uno);
        // Stops at the first report the output function did not complete; the journals after it
        // are not printed.
        if (!salida(*rep)) break;
        // The page only advances for a laid-out, non-spreadsheet report; otherwise the next
        // journal starts on the same page number.
        if (!o.excel && rep->isLaidOut()) pagina = nextFirstPage(rep->lastPage(), duplex);
    }
    return pagina;
}

}  // namespace tallyra
