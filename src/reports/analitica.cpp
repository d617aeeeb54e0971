/*
 * Holds the analytic search's criteria and saved queries, and builds the printed report of a
 * search result. SetData turns the page's one-based list positions into the services' criteria and
 * fills oRSMain. The saved queries live in ConsultasAnaliticas: they are written and deleted
 * inside the services' write transaction, with the labels stored as one comma-joined text.
 * informeAnalitica copies the result rows into a shared vector and sorts that copy. The report's
 * column and group callbacks then read the copy at the report's current row, so the data set's own
 * order is left untouched.
 */
#include "reports/analitica.h"

#include <algorithm>

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/textmatch.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

using sqlcond::allTrim;

// Reads through deref, and any value that is not text becomes "", so a null or numeric column
// gives an empty string rather than failing.
std::string texto(const Value& v) {
    const Value& d = v.deref();
    return d.isText() ? d.asText() : std::string();
}
// Any value that is not a number, such as null or text, reads as 0.
double numero(const Value& v) {
    const Value& d = v.deref();
    return d.isNumber() ? d.asNumber() : 0.0;
}
// A date or timestamp gives its day number. Text is parsed as ISO, and text that does not parse,
// like any other type, gives kEmptyDay.
std::int32_t fecha(const Value& v) {
    const Value& d = v.deref();
    if (d.isDate() || d.isTimestamp()) return d.asDay();
    if (d.isText()) return parseIso(d.asText()).value_or(kEmptyDay);
    return kEmptyDay;
}

// The labels of a saved query: names joined with ",".
std::vector<std::string> separaEtiquetas(const std::string& s) {
    // Cuts at every comma, trims each piece and drops the empty ones: " a, ,b," gives {"a", "b"}.
    // The test start <= size lets the piece after the last comma be read. On a trailing comma that
    // piece is "" and find returns npos, which ends the loop.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t c = s.find(',', start);
        std::string e = allTrim(s.substr(start, c == std::string::npos ? std::string::npos : c - start));
        if (!e.empty()) out.push_back(e);
        if (c == std::string::npos) break;
        start = c + 1;
    }
    return out;
}

// The inverse of separaEtiquetas: the names are joined with "," and no spaces.
std::string uneEtiquetas(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& e : v) s += (s.empty() ? "" : ",") + e;
    return s;
}

// A date of 0 or kEmptyDay is stored as null. When such a query is loaded, CargaConsulta keeps the
// page's current date instead.
Value fechaParam(std::int32_t d) { return d == kEmptyDay || d == 0 ? Value() : Value::date(d); }

const char8_t* const kNombreInvalido = u8"Nombre inválido";

}  // namespace

// The order is the page's list: position p shows entry p-1 here. The 14 entries are the upper
// bound CargaConsulta clamps the stored journal to.
const std::vector<std::string>& diariosAnalitica() {
    static const std::vector<std::string> v{"Todos", "1", "2", "3", "4", "5", "6", "7",
                                            "8",     "9", "A", "C", "M", "R"};
    return v;
}

// The dates are set to the fiscal year as soon as the model exists, so a first search without
// edits covers the whole year.
AnaliticaModelo::AnaliticaModelo(TContaServicios& srv) : srv_(srv) { FechasIniciales(); }

void AnaliticaModelo::FechasIniciales() {
    // The services' period is taken as the year: year Y gives 1 January Y to 31 December Y.
    int anio = srv_.Periodo();
    oCrit.fecIni = dayNumber(anio, 1, 1);
    oCrit.fecFin = dayNumber(anio, 12, 31);
}

bool AnaliticaModelo::SetData() {
    TContaServicios::CriteriosAnalitica k;
    k.ctaIni = allTrim(oCrit.ctaIni);
    k.ctaFin = allTrim(oCrit.ctaFin);
    k.fecIni = oCrit.fecIni == 0 ? kEmptyDay : oCrit.fecIni;
    k.fecFin = oCrit.fecFin == 0 ? kEmptyDay : oCrit.fecFin;
    k.impIni = oCrit.impIni;
    k.impFin = oCrit.impFin;
    k.tipo = oCrit.tipo - 1;
    k.diario = oCrit.diario - 1;
    k.etiquetas = oCrit.etiquetas;
    k.texto = allTrim(oCrit.descrip);
    k.color = oCrit.color;
    if (srv_.DatasetAnalitica(oRSMain, k)) {
        // Only on success does the cursor go back to the first row. On failure the user is told,
        // and oRSMain stays as the services left it.
        oRSMain.GoTop();
        return true;
    }
    interaction().info(ansi(u8"Ningún apunte encontrado con dicho criterio"), "");
    return false;
}

std::vector<std::string> AnaliticaModelo::Consultas() const {
    std::vector<std::string> out;
    // Takes the first column of each row and skips empty rows, in the order the services return
    // them.
    for (const Row& r : srv_.ArrayConsultasAnaliticas())
        if (!r.empty()) out.push_back(texto(r[0]));
    return out;
}

bool AnaliticaModelo::CargaConsulta(const std::string& nombre) {
    TMyDataSource* db = srv_.GetDSEmpresa();
    if (!db) return false;
    // Without an open company database, or without a row of that name, the method returns false
    // and leaves oCrit and cTitulo untouched.
    Row r = db->QueryRow(
        "SELECT Nombre, CtaIni, CtaFin, FecIni, FecFin, ImpIni, ImpFin, Tipo, Diario, Descrip, Color, Etiquetas "
        "FROM ConsultasAnaliticas WHERE Nombre = ?",
        {Value::text(nombre)});
    if (r.empty()) return false;
    // The criteria are built in a fresh object and moved into oCrit only when complete, so the
    // page never holds half of one query.
    CriteriosPagina c;
    c.ctaIni = allTrim(texto(r[1]));
    c.ctaFin = allTrim(texto(r[2]));
    c.fecIni = fecha(r[3]);
    c.fecFin = fecha(r[4]);
    // A null or unreadable stored date keeps the page's current date rather than an empty one.
    if (c.fecIni == kEmptyDay) c.fecIni = oCrit.fecIni;
    if (c.fecFin == kEmptyDay) c.fecFin = oCrit.fecFin;
    c.impIni = numero(r[5]);
    c.impFin = numero(r[6]);
    c.tipo = std::clamp(static_cast<int>(numero(r[7])), 1, 3);
    c.diario = std::clamp(static_cast<int>(numero(r[8])), 1, static_cast<int>(diariosAnalitica().size()));
    c.descrip = allTrim(texto(r[9]));
    int color = static_cast<int>(numero(r[10]));
    // A colour outside 1..7, such as 0 from a null column, falls back to 1, "none".
    c.color = color > 0 && color <= 7 ? color : 1;
    c.etiquetas = separaEtiquetas(texto(r[11]));
    oCrit = std::move(c);
    cTitulo = texto(r[0]);
    return true;
}

bool AnaliticaModelo::GuardaConsulta(const std::string& nombreIn, const std::string& seleccionada) {
    std::string nombre = allTrim(nombreIn);
    if (nombre.empty()) {
        interaction().warning(ansi(kNombreInvalido), "");
        return false;
    }
    // The values are built once, in the INSERT's column order. The UPDATE below reuses them.
    Params p{Value::text(nombre),
             Value::text(allTrim(oCrit.ctaIni)),
             Value::text(allTrim(oCrit.ctaFin)),
             fechaParam(oCrit.fecIni),
             fechaParam(oCrit.fecFin),
             Value::number(oCrit.impIni),
             Value::number(oCrit.impFin),
             Value::integer(oCrit.tipo),
             Value::integer(oCrit.diario),
             Value::text(allTrim(oCrit.descrip)),
             Value::integer(oCrit.color),
             Value::text(uneEtiquetas(oCrit.etiquetas))};
    bool ok = srv_.Escribe(ansi(u8"Consultas analíticas"), true, [&](TMyDataSource& db) {
        // Saving under the selected query's name overwrites it; under a new
        // name adds one, and a name another query already has replaces that one.
        if (nombre == allTrim(seleccionada) || !db.QueryRow("SELECT 1 FROM ConsultasAnaliticas WHERE Nombre = ?",
                                                            {Value::text(nombre)})
                                                    .empty()) {
            // Drops Nombre from the front and appends it at the end, so that the values match the
            // SET list first and then WHERE Nombre.
            Params u(p.begin() + 1, p.end());
            u.push_back(Value::text(nombre));
            return db.Execute("UPDATE ConsultasAnaliticas SET CtaIni = ?, CtaFin = ?, FecIni = ?, FecFin = ?, "
                              "ImpIni = ?, ImpFin = ?, Tipo = ?, Diario = ?, Descrip = ?, Color = ?, Etiquetas = ? "
                              "WHERE Nombre = ?",
                              u);
        }
        return db.Execute("INSERT INTO ConsultasAnaliticas (Nombre, CtaIni, CtaFin, FecIni, FecFin, ImpIni, ImpFin, "
                          "Tipo, Diario, Descrip, Color, Etiquetas) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                          p);
    });
    // The title changes only when the write succeeded.
    if (ok) cTitulo = nombre;
    return ok;
}

bool AnaliticaModelo::BorraConsulta(const std::string& nombre) {
    // The check uses the trimmed name, but the DELETE uses the name as given. The result is
    // Escribe's, and cTitulo is not changed.
    if (allTrim(nombre).empty()) {
        interaction().warning(ansi(kNombreInvalido), "");
        return false;
    }
    return srv_.Escribe(ansi(u8"Consultas analíticas"), true, [&](TMyDataSource& db) {
        return db.Execute("DELETE FROM ConsultasAnaliticas WHERE Nombre = ?", {Value::text(nombre)});
    });
}

std::string AnaliticaModelo::BuscaConsulta(const std::string& comienzo) const {
    // Empty typed text gives "" rather than the first query. The list is read again on every call.
    if (comienzo.empty()) return {};
    for (const std::string& n : Consultas())
        if (startsWithNoCase(n, comienzo)) return n;
    return {};
}

// The report ---------------------------------------------------------------------------------

namespace {

// A copy of one result row, so that the report depends neither on the data set's cursor nor on its
// order.
struct LineaAnalitica {
    std::int32_t fecha = 0;
    std::string diario, cuenta, nombre, concepto, tipo;
    double importe = 0;
    int color = 0;
};

}  // namespace

std::unique_ptr<TReport> informeAnalitica(const DataSet& ds, const OpcionesAnalitica& o) {
    auto lineas = std::make_shared<std::vector<LineaAnalitica>>();
    // FieldPos is one-based and gives 0 for a missing column. Without FECHA or IMPORTE no line is
    // read, and the report is refused below.
    const int pFecha = ds.FieldPos("FECHA"), pDiario = ds.FieldPos("DIARIO"), pCuenta = ds.FieldPos("CUENTA"),
              pNombre = ds.FieldPos("NOMBRE"), pConcepto = ds.FieldPos("CONCEPTO"), pTipo = ds.FieldPos("TIPO"),
              pImporte = ds.FieldPos("IMPORTE"), pColor = ds.FieldPos("COLOR");
    if (pFecha > 0 && pImporte > 0)
        for (long i = 0; i < ds.viewSize(); ++i) {
            const DataSet::Row& r = ds.viewRow(i);
            auto campo = [&r](int pos) -> const Value& { return r[static_cast<std::size_t>(pos - 1)]; };
            LineaAnalitica l;
            l.fecha = fecha(campo(pFecha));
            l.diario = texto(campo(pDiario));
            l.cuenta = texto(campo(pCuenta));
            l.nombre = texto(campo(pNombre));
            l.concepto = texto(campo(pConcepto));
            l.tipo = texto(campo(pTipo));
            l.importe = numero(campo(pImporte));
            l.color = static_cast<int>(numero(campo(pColor)));
            lineas->push_back(std::move(l));
        }
    if (lineas->empty()) {
        interaction().info("Nada a imprimir. Proceso abortado", "");
        return nullptr;
    }
    // The report's order; the page's rows keep theirs.
    std::stable_sort(lineas->begin(), lineas->end(), [&o](const LineaAnalitica& a, const LineaAnalitica& b) {
        // By account when porCuenta, with ties by date. The sort is stable, so rows with equal
        // keys keep the view's order.
        if (o.porCuenta && a.cuenta != b.cuenta) return a.cuenta < b.cuenta;
        return a.fecha < b.fecha;
    });

    OpcionesLibro base = o;
    // Page numbering always starts at 1, whatever the options carry.
    base.primeraPagina = 1;
    auto rep = nuevoLibro(base, ansi(u8"Tallyra: Informes analíticos"));
    TReport& r = *rep;
    r.addHeader(r.ReportHeader());
    r.addTitle("*** INFORME DE CONSULTA ANALITICA ***", 2);
    r.addTitle(std::string(" "), 3);
    r.addTitle("(" + o.titulo + ")", 3);

    // Every value callback captures the shared vector, so the lines outlive this function for as
    // long as the report keeps its callbacks. currentRow indexes the sorted copy, which is why
    // setRows is given its size.
    auto fila = [lineas, &r]() -> const LineaAnalitica& { return (*lineas)[r.currentRow()]; };
    r.addColumn({"Fecha"}, ReportValue([fila] { return Value::date(fila().fecha); }), "99-99-9999", 8).align =
        ReportAlign::Right;
    r.addColumn({"Cuenta"}, ReportValue([fila] { return Value::text(fila().cuenta); }), {}, 9).align =
        ReportAlign::Left;
    // The column holds two values, the entry's concept followed by the account's name.
    r.addColumn({ansi(u8"Descripción / Nombre de la Cuenta")},
                std::vector<ReportValue>{[fila] { return Value::text(fila().concepto); },
                                         [fila] { return Value::text(fila().nombre); }},
                {}, 50)
        .align = ReportAlign::Left;
    r.addColumn({"Diario"}, ReportValue([fila] { return Value::text(fila().diario); }), {}, 5).align =
        ReportAlign::Center;
    r.addColumn({"Tipo"}, ReportValue([fila] { return Value::text(fila().tipo); }), {}, 4).align =
        ReportAlign::Center;
    r.addColumn({"Importe"}, ReportValue([fila] { return Value::number(fila().importe); }), "@E 99,999,999.99", 10,
                true)
        .align = ReportAlign::Right;

    if (o.subtotales && !o.porCuenta) {
        // A month of one year per group (the same month of two years apart stays apart).
        ReportGroup& g = r.addGroup(
            [fila] {
                // The key is year*100 + month: March of year Y gives Y*100 + 3. The label gets the
                // month back with % 100.
                Ymd d = fromDayNumber(fila().fecha);
                return Value::integer(d.year * 100 + d.month);
            },
            [](const Value& k) { return Value::text("Total " + spanishMonthName(static_cast<int>(k.asInteger() % 100)) + " ..."); });
        g.blankAfter = true;
    } else if (o.subtotales && o.porCuenta) {
        ReportGroup& g = r.addGroup([fila] { return Value::text(fila().cuenta); },
                                    [](const Value& k) { return Value::text("Total " + k.asText() + " ..."); });
        g.blankAfter = true;
    }
    // Each line takes its row's colour before printing. onEnd sets the colour back to 0 so that it
    // does not carry past the report.
    r.beforeRow = [fila, &r] { r.ChangeLineColor(fila().color); };
    r.onEnd = [&r] { r.ChangeLineColor(0); };
    r.setRows(lineas->size());
    return rep;
}

}  // namespace tallyra
