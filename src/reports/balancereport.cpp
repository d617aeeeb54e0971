/*
 * Builds the printed or spreadsheet reports of the balance sheet and the profit-and-loss statement
 * from the page's data set. filasInforme reads the rows in CODIGO order into a shared Estado. The
 * report's columns and its onNextRow hook are lambdas that look up the report's current row
 * through Estado::fila. On the balance sheet the "DIF" row is taken out and kept as the
 * differences d1 and d2. importeBalance folds those differences into the amounts, and
 * lineaResultado inserts a loss or gain line before the totals.
 */
#include "reports/balancereport.h"

#include <algorithm>

#include "core/round.h"
#include "core/text.h"
#include "services/sqlconditions.h"
#include "framework/dataset.h"
#include "framework/reportformat.h"
#include "reports/balancecalc.h"

namespace tallyra {

namespace {

using sqlcond::allTrim;

// Picture of every amount column and of the amounts on the inserted result lines.
const char* const kPicture = "@E 999,999,999.99";

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// A cell that is not text reads as an empty string.
std::string texto(const Value& v) { return v.deref().isText() ? v.deref().asText() : std::string(); }

void fuentes(TReport& r) {
    r.fonts = {{"Arial Narrow", 10, false}, {"Arial Narrow", 10, true}, {"Arial Narrow", 8, false},
               {"Arial", 12, true}};
}

// Title lines: the name (font 4), an empty line and the period.
void titulos(TReport& r, const std::string& titulo, const OpcionesInforme& o) {
    r.addTitle(titulo, 4);
    r.addTitle(std::string(" "));
    // Only the spreadsheet title gets the "Hasta: " prefix before the month and year.
    r.addTitle((o.excel ? "Hasta: " : "") + o.cMes + " " + std::to_string(o.nPer));
}

// A year column's title: the year, as text also in the spreadsheet.
std::string tituloAnio(int anio) { return std::to_string(anio); }

struct Estado {
    std::vector<FilaInforme> filas;
    DiferenciaBalance d;
    // The current row is clamped to the last row, so 5 over three rows answers row 2. With no rows
    // it answers a static default row.
    const FilaInforme& fila(const XReport& r) const {
        static const FilaInforme ninguna;
        return filas.empty() ? ninguna : filas[std::min(r.currentRow(), filas.size() - 1)];
    }
};

std::string importeTexto(double v) {
    std::string s = reportTransform(Value::number(v), kPicture);
    return allTrim(s);
}

// The common columns: description, note, N and (unless left out) N-1.
void columnas(TReport& rep, const std::shared_ptr<Estado>& e, const OpcionesInforme& o, ReportValue tituloDesc,
              std::function<std::string(const FilaInforme&)> descripcion,
              std::function<double(const FilaInforme&, bool anterior)> importe) {
    // Total rows (calculo > 0) use font 2, bold Arial Narrow 10, and account rows use font 1.
    auto fuenteFila = [e, &rep] { return e->fila(rep).calculo > 0 ? 2 : 1; };
    ReportColumn& c1 = rep.addColumn({}, ReportValue([e, &rep, descripcion] {
                                         return Value::text(descripcion(e->fila(rep)));
                                     }),
                                     {}, 60);
    c1.titles = {std::move(tituloDesc)};
    c1.titleFont = 4;
    c1.rowFont = fuenteFila;
    c1.align = ReportAlign::Left;

    // The spreadsheet leaves the notes column empty.
    ReportColumn& c2 = rep.addColumn({"Nota de la", "memoria"}, ReportValue([e, &rep, excel = o.excel] {
                                         return Value::text(excel ? std::string() : e->fila(rep).nota);
                                     }),
                                     {}, 7);
    c2.titleFont = c2.dataFont = c2.totalFont = 3;
    c2.align = ReportAlign::Center;

    auto anio = [&](int year, bool anterior) {
        ReportColumn& c = rep.addColumn({tituloAnio(year)}, ReportValue([e, &rep, importe, anterior] {
                                            return Value::number(Round(importe(e->fila(rep), anterior), 2));
                                        }),
                                        kPicture, 12);
        c.titleFont = 4;
        c.align = ReportAlign::Right;
        c.rowFont = fuenteFila;
    };
    anio(o.nPer, false);
    // Columns are numbered 1 description, 2 note, 3 N and 4 N-1, the numbers the inserted result
    // line writes to. The N-1 column exists only without sinAnterior.
    if (!o.sinAnterior) anio(o.nPer - 1, true);
}

std::unique_ptr<TReport> nuevoInforme(const OpcionesInforme& o, const std::string& trabajo) {
    auto rep = std::make_unique<TReport>(o.empresa, o.pijama);
    fuentes(*rep);
    rep->jobName = trabajo;
    rep->verticalLines = true;
    rep->pageTotals = false;
    rep->grandTotals = false;
    // The first page number is never below 1.
    rep->setFirstPage(std::max(1, o.primeraPagina));
    return rep;
}

}  // namespace

std::vector<FilaInforme> filasInforme(const DataSet& ds) {
    std::vector<std::pair<double, FilaInforme>> tmp;
    int pc = ds.FieldPos("CODIGO"), pi = ds.FieldPos("ID"), pk = ds.FieldPos("CALCULO"), pd = ds.FieldPos("DESCRIP"),
        pn = ds.FieldPos("NOTA"), pr = ds.FieldPos("RTDOEJER"), pa = ds.FieldPos("IMPACT"), pp = ds.FieldPos("IMPANT");
    // FieldPos counts from 1 and answers 0 for a missing field; without CODIGO or ID the report
    // gets no rows.
    if (pc == 0 || pi == 0) return {};
    for (const Value& cell : ds.Rows().items()) {
        if (!cell.isArray()) continue;
        const std::vector<Value>& r = cell.items();
        // Rows with fewer cells than the data set has fields are skipped.
        if (static_cast<int>(r.size()) < ds.FCount()) continue;
        // A missing numeric field reads as 0.
        auto num = [&r](int p) { return p > 0 ? r[p - 1].deref().asNumber() : 0.0; };
        FilaInforme f;
        f.id = allTrim(texto(r[pi - 1]));
        f.descrip = pd > 0 ? texto(r[pd - 1]) : std::string();
        f.nota = pn > 0 ? allTrim(texto(r[pn - 1])) : std::string();
        f.calculo = static_cast<int>(num(pk));
        f.rtdoEjer = pr > 0 && r[pr - 1].deref().asLogical();
        f.act = num(pa);
        f.ant = num(pp);
        tmp.emplace_back(num(pc), std::move(f));
    }
    // The sort is stable, so rows with the same CODIGO keep their data-set order.
    std::stable_sort(tmp.begin(), tmp.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<FilaInforme> out;
    out.reserve(tmp.size());
    for (auto& [c, f] : tmp) out.push_back(std::move(f));
    return out;
}

DiferenciaBalance diferenciaBalance(const std::vector<FilaInforme>& filas) {
    auto it = std::find_if(filas.begin(), filas.end(), [](const FilaInforme& f) { return f.id == "DIF"; });
    // Without a "DIF" row both differences stay at their defaults.
    if (it == filas.end()) return {};
    return {Round(it->act, 2), Round(it->ant, 2)};
}

// With traspaso only rows flagged rtdoEjer take the difference, subtracting it. Otherwise a
// positive d is added to row "A" and a negative d is subtracted from row "P". For example, d = -20
// and a "P" amount of 500 give 520.00.
double importeBalance(std::string_view idRaw, bool rtdoEjer, double importe, double d, bool traspaso) {
    std::string id = allTrim(idRaw);
    double v = importe;
    if (traspaso) {
        if (rtdoEjer) v -= d;
    } else if (id == "A" && d > 0) {
        v += d;
    } else if (id == "P" && d < 0) {
        v -= d;
    }
    return Round(v, 2);
}

std::optional<LineaResultado> lineaResultado(std::string_view descrip, DiferenciaBalance d, bool traspaso,
                                             bool conAnterior) {
    if (traspaso) return std::nullopt;
    // Before "TOTAL ACTIVO" a positive difference prints as a loss. N-1 counts only with
    // conAnterior, so d1 = 0, d2 = 5 and no N-1 column give no line.
    if (startsWith(descrip, "TOTAL ACTIVO") && (d.d1 > 0 || (d.d2 > 0 && conAnterior))) {
        LineaResultado l{"*) PERDIDA", {}, {}};
        if (d.d1 > 0) l.act = d.d1;
        if (d.d2 > 0 && conAnterior) l.ant = d.d2;
        return l;
    }
    // Before "TOTAL PATRIMONIO" a negative difference prints as a gain, shown positive: d1 = -30
    // gives 30.
    if (startsWith(descrip, "TOTAL PATRIMONIO") && (d.d1 < 0 || (d.d2 < 0 && conAnterior))) {
        LineaResultado l{"*) GANANCIA", {}, {}};
        if (d.d1 < 0) l.act = -d.d1;
        if (d.d2 < 0 && conAnterior) l.ant = -d.d2;
        return l;
    }
    return std::nullopt;
}

std::unique_ptr<TReport> informeBalance(const DataSet& ds, const OpcionesInforme& o) {
    auto e = std::make_shared<Estado>();
    e->filas = filasInforme(ds);
    e->d = diferenciaBalance(e->filas);
    // The differences were read already, so "DIF" is left out of the printed rows.
    std::erase_if(e->filas, [](const FilaInforme& f) { return f.id == "DIF"; });

    std::string titulo = ansi(u8"Balance de situación");
    auto rep = nuevoInforme(o, titulo);
    TReport& r = *rep;
    r.addHeader(r.ReportHeader(o.nPer));
    titulos(r, titulo, o);

    ReportValue tituloDesc;
    if (o.excel) {
        // The spreadsheet takes its titles once.
        std::string t = !e->filas.empty() && !startsWith(e->filas.front().id, "A") ? "Patrimonio neto y pasivo" : "Activo";
        tituloDesc = [t] { return Value::text(t); };
    } else {
        // On paper the title follows the current row's Id, so it switches once the rows turn to
        // equity and liabilities.
        tituloDesc = [e, &r] {
            if (e->filas.empty()) return Value::text("Activo");
            return Value::text(startsWith(e->fila(r).id, "A") ? "Activo" : "Patrimonio neto y pasivo");
        };
    }
    bool traspaso = o.traspaso;
    columnas(r, e, o, tituloDesc, [](const FilaInforme& f) { return BALDESCRIP(f.id, f.descrip); },
             [e, traspaso](const FilaInforme& f, bool anterior) {
                 return anterior ? importeBalance(f.id, f.rtdoEjer, f.ant, e->d.d2, traspaso)
                                 : importeBalance(f.id, f.rtdoEjer, f.act, e->d.d1, traspaso);
             });

    bool conAnterior = !o.sinAnterior;
    bool excel = o.excel;
    // The hook reads the report's current row and may write a result line before it.
    r.onNextRow = [e, &r, traspaso, conAnterior, excel] {
        const FilaInforme& sig = e->fila(r);
        if (auto l = lineaResultado(sig.descrip, e->d, traspaso, conAnterior)) {
            if (excel) {
                // Under the N and N-1 columns (the notes column stays empty).
                r.appendExport(l->texto + "\t\t" + (l->act ? importeTexto(*l->act) : std::string()) + "\t" +
                               (l->ant ? importeTexto(*l->ant) : std::string()) + "\r\n");
            } else {
                r.startLine(1);
                r.say(1, Value::text(l->texto));
                if (l->act) r.say(3, Value::number(*l->act), kPicture);
                if (l->ant) r.say(4, Value::number(*l->ant), kPicture);
                r.endLine();
            }
        }
        if (excel) return;
        // A row whose description starts "Patrimonio neto" opens a new page. Rows with an Id of up
        // to three characters get a rule, except at the top of a page.
        if (startsWith(sig.descrip, "Patrimonio neto"))
            r.newPage();
        else if (sig.id.size() <= 3 && r.lineOnPage() > 0)
            r.rule();
    };
    // The row count tells the report how many rows to emit.
    r.setRows(e->filas.size());
    return rep;
}

std::unique_ptr<TReport> informePyG(const DataSet& ds, const OpcionesInforme& o) {
    auto e = std::make_shared<Estado>();
    e->filas = filasInforme(ds);
    auto rep = nuevoInforme(o, "Cuenta de perdidas y ganancias");
    TReport& r = *rep;
    r.addHeader(r.ReportHeader(o.nPer));
    // The spreadsheet title uses the plural form; the job name stays singular.
    titulos(r, o.excel ? "Cuentas de perdidas y ganancias" : "Cuenta de perdidas y ganancias", o);
    columnas(r, e, o, [] { return Value::text(std::string()); },
             [](const FilaInforme& f) { return PYGDESCRIP(f.id, f.descrip); },
             [](const FilaInforme& f, bool anterior) { return anterior ? f.ant : f.act; });
    if (!o.excel) {
        r.onNextRow = [e, &r] {
            // The comparison is on the trimmed, upper-cased description, so any casing of
            // "Resultado del ejercicio (" draws a rule above that row, unless it is at the top of
            // a page.
            if (startsWith(upperAscii(allTrim(e->fila(r).descrip)), "RESULTADO DEL EJERCICIO (") && r.lineOnPage() > 0)
                r.rule();
        };
    }
    r.setRows(e->filas.size());
    return rep;
}

}  // namespace tallyra
