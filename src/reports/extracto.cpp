/*
 * Implements the account statement page's model and the statements report. ExtractoModelo keeps
 * one account's lines in oRSMain, read in batches of kLote between dDesde and dHasta. Totals come
 * from the loaded rows once everything is read, and otherwise from the data services, so the page
 * never has to fetch every line just to show them. Reconciling and colouring go through the data
 * services first and are then copied into the loaded rows. informeExtracto builds a TReport
 * grouped by account, with a shared EstadoExtracto holding the running balance: each group start
 * seeds it from the account's previous balance and each row moves it before the row prints.
 */
#include "reports/extracto.h"

#include <algorithm>

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "entries/listaapuntes.h"
#include "services/contaservicios.h"

namespace tallyra {

namespace {

// Reads through deref; any value that is not text, including null, becomes "".
std::string texto(const Value& v) {
    const Value& d = v.deref();
    return d.isText() ? d.asText() : std::string();
}

const char* const kPicSaldos = "@E 99,999,999.99";
// The books show amounts the Spanish way throughout (see the note on pictures).
const char* const kPicImporte = "@E 99,999,999.99";

}  // namespace

// ExtractoModelo ----------------------------------------------------------------------------------

ExtractoModelo::ExtractoModelo(TContaServicios& srv) : dDesde(0), dHasta(0), srv_(srv) { FechasIniciales(); }

// Uses the data services' fiscal year; the constructor calls it, so the dates are set before the
// first Carga.
void ExtractoModelo::FechasIniciales() {
    int anio = srv_.Periodo();
    dDesde = dayNumber(anio, 1, 1);
    dHasta = dayNumber(anio, 12, 31);
}

// An empty account clears the rows instead of querying. The answer is true only with more than one
// record, so a result holding a single row reports no lines.
bool ExtractoModelo::Carga() {
    if (cCuenta.empty()) {
        Vacia();
        return false;
    }
    // A busy account shows its first screen at once; the grid reads on as it scrolls.
    srv_.DatasetExtractoPorPartes(oRSMain, cCuenta, dDesde, dHasta, kLote);
    return oRSMain.RecCount() > 1;
}

// With fields already present the data set is only emptied; otherwise a query with an empty
// account supplies the field structure, which is then emptied, so the grid always has columns to
// bind to.
void ExtractoModelo::Vacia() {
    cNombre.clear();
    if (oRSMain.FCount() > 0) {
        oRSMain.Zap();
    } else {
        // The structure the page binds to, with no rows.
        srv_.DatasetExtracto(oRSMain, "", dDesde, dHasta);
        oRSMain.Zap();
    }
}

// Sums are kept as integer cents and converted only when read, so adding many lines accumulates no
// floating-point error.
double ExtractoModelo::Totales::Debe() const { return fromCents(debe); }
double ExtractoModelo::Totales::Haber() const { return fromCents(haber); }
double ExtractoModelo::Totales::Diferencia() const { return fromCents(debe - haber); }
// 0 when debit equals credit, 255 when debit is below credit, 16711680 when it is above.
long ExtractoModelo::Totales::Color() const { return debe == haber ? 0 : debe < haber ? 255 : 16711680; }

// With every row loaded (or no account) the loaded rows are summed; otherwise the data services
// sum the same account and dates, so the totals do not depend on how far the grid has scrolled.
ExtractoModelo::Totales ExtractoModelo::CalculaTotales() const {
    if (!oRSMain.HasMore() || cCuenta.empty()) return totalesApuntes(oRSMain);
    // Rows still unread: the same sums from the books.
    const auto [debe, haber] = srv_.TotalesExtracto(cCuenta, dDesde, dHasta);
    return Totales{debe, haber};
}

// FieldPos is 1-based with 0 meaning missing, so a list without TIPO or IMPORTE gives zero totals.
// Rows whose TIPO is neither "D" nor "H" count on no side. The view is walked, so a filter changes
// the totals. Each amount becomes cents before adding: 10.10 and 20.20 as "D" give debe 3030.
ExtractoModelo::Totales totalesApuntes(const DataSet& ds) {
    ExtractoModelo::Totales t;
    const int tipo = ds.FieldPos("TIPO"), importe = ds.FieldPos("IMPORTE");
    if (tipo == 0 || importe == 0) return t;
    for (long i = 0; i < ds.viewSize(); ++i) {
        const DataSet::Row& r = ds.viewRow(i);
        const Value& v = r[tipo - 1].deref();
        const std::string_view s = v.isText() ? std::string_view(v.asText()) : std::string_view();
        if (s == "D")
            t.debe += toCents(r[importe - 1].deref().asNumber());
        else if (s == "H")
            t.haber += toCents(r[importe - 1].deref().asNumber());
    }
    return t;
}

// An empty code, or no neighbouring account with lines between the dates, beeps and leaves
// everything as it was. Otherwise the code and name are taken from the first two columns of the
// answer, the statement is reloaded and the cursor goes to the top.
bool ExtractoModelo::Mueve(int direccion) {
    if (cCuenta.empty()) {
        interaction().beep();
        return false;
    }
    Row r = srv_.BuscaCuentaConSaldo(cCuenta, direccion, dDesde, dHasta);
    if (r.empty()) {
        interaction().beep();
        return false;
    }
    cCuenta = texto(r[0]);
    cNombre = r.size() > 1 ? texto(r[1]) : std::string();
    Carga();
    oRSMain.GoTop();
    return true;
}

std::int64_t ExtractoModelo::Asiento() const { return oRSMain.FieldGet("ASIENTO").deref().asInteger(); }
std::int64_t ExtractoModelo::Id() const { return oRSMain.FieldGet("ID").deref().asInteger(); }
std::string ExtractoModelo::Diario() const { return texto(oRSMain.FieldGet("DIARIO")); }
// A value that is not a date gives kEmptyDay.
std::int32_t ExtractoModelo::Fecha() const {
    const Value v = oRSMain.FieldGet("FECHA").deref();
    return v.isDate() ? v.asDay() : kEmptyDay;
}

// Refused when read-only (with the refusal shown), without a current row, or on a row with Id 0.
// It sends the negation of the current PUNTEO, so each call toggles the line.
bool ExtractoModelo::EstadoConciliado() {
    if (SoloLectura(true) || !HayFilas() || Id() == 0) return false;
    return concilia(srv_, oRSMain, !oRSMain.FieldGet("PUNTEO").deref().asLogical());
}

// Returns -1 when read-only, empty or when the user answers no. FetchAll comes first so RecCount
// covers every line and not only the loaded batch, and KeepPosition puts the cursor back
// afterwards. Rows with Asiento 0 or below, or already reconciled, are skipped and not counted. A
// cancel or a failed GoTo stops the loop and returns the count so far: of five rows, one with
// asiento 0, one already reconciled and one refused, the answer is 2.
int ExtractoModelo::ConciliarExtracto(Progress* progress, const std::function<bool()>& cancelado) {
    if (SoloLectura(true) || oRSMain.RecCount() == 0) return -1;
    if (!interaction().yesNo(ansi(u8"¿Esta seguro de querer conciliar completamente todo el extracto?"), ""))
        return -1;
    WaitCursor espera;
    oRSMain.FetchAll();
    KeepPosition keep(oRSMain);
    const long total = oRSMain.RecCount();
    if (progress) progress->setMaximum(static_cast<int>(total));
    int hechos = 0;
    for (long n = 1; n <= total; ++n) {
        if (cancelado && cancelado()) break;
        if (progress) progress->setValue(static_cast<int>(n));
        if (!oRSMain.GoTo(n)) break;
        if (Asiento() <= 0 || oRSMain.FieldGet("PUNTEO").deref().asLogical()) continue;
        // One transaction per line: a refused line stays as it was.
        if (concilia(srv_, oRSMain, true)) ++hechos;
    }
    return hechos;
}

// The data services change the entry first; only on success is COLOR written into every loaded row
// of that entry, with negative colours stored as 0.
bool ExtractoModelo::CambiaColor(int color) {
    if (SoloLectura(true) || !HayFilas() || Asiento() <= 0) return false;
    const std::int64_t asiento = Asiento();
    if (!srv_.CambiaEstadoColor(asiento, color)) return false;
    ponEnAsiento(oRSMain, asiento, "COLOR", Value::integer(color > 0 ? color : 0));
    return true;
}

// Touches only the loaded rows, without calling the data services; an asiento of 0 or below is
// ignored.
void ExtractoModelo::PonNota(std::int64_t asiento, bool nota) {
    if (asiento > 0) ponEnAsiento(oRSMain, asiento, "NOTA", Value::logical(nota));
}

// The statements report ---------------------------------------------------------------------------

namespace {

// The report's rows and field positions, plus per-account state written by the group start and the
// row hook; all the report lambdas share it.
struct EstadoExtracto {
    explicit EstadoExtracto(std::unique_ptr<DataSet> ds) : filas(std::move(ds)) {}
    FilasInforme filas;
    int pCuenta = 0, pNombre = 0, pFecha = 0, pDiario = 0, pAsiento = 0, pConcepto = 0, pTipo = 0, pImporte = 0,
        pColor = 0;
    std::string cuenta, nombre;  // the account being printed
    double saldo = 0;            // running balance
    double anterior = 0;         // the account's previous balance
};

}  // namespace

// When the range has no rows the user is told and null is returned, so callers must check before
// printing.
std::unique_ptr<TReport> informeExtracto(TContaServicios& srv, const OpcionesExtracto& o) {
    auto e = std::make_shared<EstadoExtracto>(srv.ListadoExtracto(o.cuentaIni, o.cuentaFin, o.desde, o.hasta));
    if (e->filas.size() == 0) {
        interaction().info("Ninguna cuenta a imprimir en el rango indicado.", "");
        return nullptr;
    }
    FilasInforme& f = e->filas;
    e->pCuenta = f.pos("Cuenta");
    e->pNombre = f.pos("Nombre");
    e->pFecha = f.pos("Fecha");
    e->pDiario = f.pos("Diario");
    e->pAsiento = f.pos("Asiento");
    e->pConcepto = f.pos("Concepto");
    e->pTipo = f.pos("Tipo");
    e->pImporte = f.pos("Importe");
    e->pColor = f.pos("Color");

    auto rep = nuevoLibro(o, "Tallyra: Extracto de cuentas");
    TReport& r = *rep;
    // Page and grand totals are off; each account's totals come from the group's end hook instead.
    r.pageTotals = false;
    r.grandTotals = false;
    // Page breaks between accounts apply only to print and preview, never to the spreadsheet
    // export.
    const bool salto = o.salto && !o.excel;

    r.addHeader(r.ReportHeader());
    r.addTitle(std::string(" "), 3);
    // With page breaks the page title is the current account, read from e as onStart has set it;
    // without them the title is fixed and each account's name is printed inline by onStart.
    if (salto) {
        // The account of the page, set as each page starts.
        r.addTitle([e] { return Value::text("*** " + e->cuenta + " " + e->nombre + " ***"); }, 2);
    } else {
        r.addTitle(std::string("*** EXTRACTOS DE CUENTAS CONTABLES ***"), 2);
    }
    r.addTitle(std::string(" "), 3);
    r.addTitle(rangoFechas(o.desde, o.hasta), 3);

    // The report is captured by reference, which holds because it lives on the heap owned by rep.
    auto fila = [e, &r] { return r.currentRow(); };
    auto tipo = [e, fila] { return e->filas.texto(fila(), e->pTipo); };
    r.addColumn({"Fecha"}, ReportValue([e, fila] { return Value::date(e->filas.fecha(fila(), e->pFecha)); }),
                "99-99-9999", 8)
        .align = ReportAlign::Right;
    r.addColumn({"Diario"}, ReportValue([e, fila] { return Value::text(e->filas.texto(fila(), e->pDiario)); }), "!", 4)
        .align = ReportAlign::Center;
    r.addColumn({ansi(u8"Descripción")},
                ReportValue([e, fila] { return Value::text(e->filas.texto(fila(), e->pConcepto)); }), {}, 40)
        .align = ReportAlign::Left;
    // TIPO sends the amount to the debit or the credit column and the other gets 0; the true flag
    // makes the column summed, which onEnd reads back.
    r.addColumn({"Importe Debe"}, ReportValue([e, fila, tipo] {
                    return Value::number(tipo() == "D" ? e->filas.numero(fila(), e->pImporte) : 0.0);
                }),
                kPicImporte, 11, true);
    r.addColumn({"Importe Haber"}, ReportValue([e, fila, tipo] {
                    return Value::number(tipo() == "H" ? e->filas.numero(fila(), e->pImporte) : 0.0);
                }),
                kPicImporte, 11, true);
    // Shows e->saldo, which beforeRow has already moved for this row, so the line's own amount is
    // included.
    r.addColumn({"Saldo"}, ReportValue([e] { return Value::number(e->saldo); }), kPicImporte, 11);
    r.addColumn({"Asiento"}, ReportValue([e, fila] { return Value::integer(e->filas.entero(fila(), e->pAsiento)); }),
                "@E 9,999,999");

    // One group per account.
    ReportGroup& g = r.addGroup([e, fila] { return Value::text(e->filas.texto(fila(), e->pCuenta)); },
                                [](const Value&) { return Value::text("Total periodo ..."); }, salto);
    // The options are copied into the lambdas, so nothing refers to o after this function returns.
    const bool excel = o.excel, colores = o.colores;
    const std::int32_t desde = o.desde;
    // Sets the account and name, asks the data services for its balance before desde, and seeds
    // the running balance with it. The previous balance is split by sign: -300 gives debe 0 and
    // haber 300.
    g.onStart = [e, &r, &srv, fila, salto, excel, desde] {
        // SALDOSANT: the account's balance before the first date starts the running balance.
        e->cuenta = e->filas.texto(fila(), e->pCuenta);
        e->nombre = e->filas.texto(fila(), e->pNombre);
        e->anterior = Round(srv.GetSaldoAnteriorCuenta(e->cuenta, desde), 2);
        e->saldo = e->anterior;
        const double debe = e->anterior > 0 ? e->anterior : 0, haber = e->anterior < 0 ? -e->anterior : 0;
        if (excel) {
            r.linesLeft();  // the page, and with it the sheet's header, starts first
            r.appendExport(e->cuenta + " " + e->nombre + "\r\n\r\n\t\tSaldos anteriores ...\t" + importeExport(debe) +
                           "\t" + importeExport(haber) + "\r\n");
            return;
        }
        // Resets the line colour so the heading lines do not take the previous entry's colour.
        r.ChangeLineColor(0);
        if (!salto) {
            // Without page breaks, fewer than 4 lines left starts a new page, so the account
            // heading and its previous-balance line are not left at the foot of a page.
            if (r.linesLeft() < 4)
                r.newPage();
            else
                r.newLine();
            r.sayAcross(e->cuenta + ": " + e->nombre, 2, 1.9);
        }
        r.newLine();
        r.startLine();
        // The column numbers follow the order the columns were added: 3 description, 4 debit, 5
        // credit, 6 balance.
        r.say(3, Value::text("SALDOS ANTERIORES ..."));
        r.say(4, Value::number(debe), kPicSaldos);
        r.say(5, Value::number(haber), kPicSaldos);
        r.say(6, Value::number(e->anterior), kPicSaldos);
        r.endLine();
        r.newLine();
    };
    // Group 1's sums of the debit and credit columns, with the previous balance added to its side:
    // a previous balance of 300 with period debit 1000 and credit 400 gives 1300 and 400.
    g.onEnd = [e, &r, excel] {
        // SALDOSDES: the period's totals with the previous balance added to its side.
        const double debe = Round(r.groupTotal(1, 4) + (e->anterior > 0 ? e->anterior : 0), 2);
        const double haber = Round(r.groupTotal(1, 5) + (e->anterior < 0 ? -e->anterior : 0), 2);
        if (excel) {
            r.appendExport("\t\tTotal general ...\t" + importeExport(debe) + "\t" + importeExport(haber) + "\r\n\r\n");
            return;
        }
        r.ChangeLineColor(0);
        r.startLine();
        r.say(3, Value::text("TOTAL GENERAL ..."));
        r.say(4, Value::number(debe), kPicSaldos);
        r.say(5, Value::number(haber), kPicSaldos);
        r.endLine();
    };
    // SETSALDO: the running balance, and the entry's colour on its line.
    r.beforeRow = [e, &r, fila, tipo, colores] {
        double importe = e->filas.numero(fila(), e->pImporte);
        e->saldo = Round(tipo() == "D" ? e->saldo + importe : e->saldo - importe, 2);
        if (colores) r.ChangeLineColor(static_cast<int>(e->filas.entero(fila(), e->pColor)));
    };
    r.setRows(f.size());
    return rep;
}

}  // namespace tallyra
