/*
 * Builds two VAT reports on TReport: a summary per VAT type, and a detailed list per invoice line
 * with optional cash-basis payments. Each report first loads its rows from TContaServicios into a
 * shared FilasInforme and looks up column positions by name once. Columns, groups, filters and
 * hooks are then lambdas that read the row the report is printing when they are evaluated. The
 * rows, the agency key lists and the payment map are captured by shared_ptr so they live as long
 * as the report's closures. Hooks that capture the report itself by reference are stored in that
 * same report. setRows hands over the row count last.
 */
#include "reports/informesiva.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <utility>

#include "core/date.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "reports/libroiva.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

using sqlcond::allTrim;

// Money picture of the summary; the detailed report uses the wider one below.
const char* const kPicResumen = "@E 99,999,999.99";
const char* const kPicInforme = "@E 999,999,999.99";

std::string siNo(bool b) { return b ? "Si" : "No"; }

// A rate rounded to a whole number, right-aligned in two characters.
std::string tasaDos(double v) {
    char buf[24];
    // The rate is rounded to a whole number and right-aligned in two characters: 21 gives "21" and
    // 4 gives " 4". Wider values just grow.
    std::snprintf(buf, sizeof buf, "%2lld", static_cast<long long>(Round(v, 0)));
    return buf;
}

// The title line of both reports' fonts and header.
std::unique_ptr<TReport> nuevoInformeIva(const OpcionesLibro& o, const char* jobName) {
    auto rep = nuevoLibro(o, jobName);
    rep->addHeader(rep->ReportHeader());
    // A blank header line separates the report header from the titles.
    rep->addHeader(std::string(" "));
    return rep;
}

// A logical value is used as is, and a number counts as true when it is not zero. Text or null
// gives false.
bool logico(const Value& v) { return v.isLogical() ? v.asLogical() : v.isNumber() && v.asNumber() != 0; }

}  // namespace

std::string codIvaRec(std::int64_t codigo, int tipo, std::int64_t claveHacienda, double iva, double recargo,
                      bool en347) {
    // Only on the output side (tipo 2) with agency key 5 are both rates shown as "variable".
    // Example: code 3, tipo 1, 21 and 5.2, in 347 gives "Cod: 3, Iva %: 21, Rec %:  5, 347: Si".
    bool variable = tipo == 2 && claveHacienda == 5;
    return "Cod: " + std::to_string(codigo) + ", Iva %: " + (variable ? std::string("variable") : tasaDos(iva)) +
           ", Rec %: " + (variable ? std::string("variable") : tasaDos(recargo)) + ", 347: " + siNo(en347);
}

std::string claveHac(const std::vector<std::string>& claves, std::int64_t clave) {
    // A negative or out-of-range key shows as "7: No definida" instead of a text.
    if (clave >= 0 && static_cast<std::size_t>(clave) < claves.size()) return claves[static_cast<std::size_t>(clave)];
    return std::to_string(clave) + ": No definida";
}

// VAT summary --------------------------------------------------------------------------------

std::unique_ptr<TReport> informeResumenIva(TContaServicios& srv, const OpcionesResumenIva& o) {
    std::shared_ptr<FilasInforme> f;
    {
        // The wait cursor lasts only for the query, since it is scoped to this block.
        WaitCursor busy;
        // An order of 2 is passed as 2, and any other order as 1.
        f = std::make_shared<FilasInforme>(srv.ResumenIva(o.desde, o.hasta, o.orden == 2 ? 2 : 1, o.criterioCaja));
    }
    const int pCodigo = f->pos("CODIGO"), pTipo = f->pos("TIPO"), pClave = f->pos("CLAVE"),
              pClaveHac = f->pos("CLAVEHACIENDA"), pNombre = f->pos("NOMBRE"), pIva = f->pos("IVA"),
              pRecargo = f->pos("RECARGO"), pDeducible = f->pos("DEDUCIBLE"), p347 = f->pos("INCLUIREN347"),
              pBase = f->pos("BASE"), pCuotaIva = f->pos("CUOTAIVA"), pCuotaRec = f->pos("CUOTAREC"),
              pAutoRep = f->pos("AUTOREP");
    // The agency's key texts of both sides, kept while the company stays open.
    auto claves = std::make_shared<std::pair<std::vector<std::string>, std::vector<std::string>>>(
        srv.ClavesHaciendaEmpresa(false), srv.ClavesHaciendaEmpresa(true));

    auto rep = nuevoInformeIva(o, "Tallyra: Resumen de Iva");
    TReport& r = *rep;
    r.pageTotals = false;
    r.grandTotals = false;
    // The title follows the same orden == 2 test as the query and the second group.
    r.addTitle(std::string("*** RESUMEN DE IVA ORDENADO POR ") + (o.orden == 2 ? "CLAVE HACIENDA" : "CLAVE INTERNA") +
                   " ***",
               2);
    r.addTitle(std::string(" "), 3);
    r.addTitle("( Fechas: " + formatDate(o.desde) + " -- " + formatDate(o.hasta) + " )" +
                   (o.criterioCaja ? " / Utilizando criterio de caja en facturas que lo incorporen." : ""),
               3);

    // fila is called when a value is evaluated, so every lambda sees the row being printed at that
    // moment.
    auto fila = [&r] { return r.currentRow(); };
    auto num = [f, fila](int pos) { return f->numero(fila(), pos); };
    auto ent = [f, fila](int pos) { return f->entero(fila(), pos); };
    auto log = [f, fila](int pos) { return logico(f->valor(fila(), pos)); };
    // Tipo 2 shows "Rep", and any other value shows "Sop".
    r.addColumn({"Tipo"}, ReportValue([ent, pTipo] { return Value::text(ent(pTipo) == 2 ? "Rep" : "Sop"); }), {}, 5)
        .align = ReportAlign::Center;
    r.addColumn({"Deducible", "AutoReper."},
                std::vector<ReportValue>{[log, pDeducible] { return Value::text(siNo(log(pDeducible))); },
                                         [log, pAutoRep] { return Value::text(siNo(log(pAutoRep))); }},
                {}, 8)
        .align = ReportAlign::Center;
    r.addColumn({"Clave", "Interna"}, ReportValue([ent, pClave] { return Value::integer(ent(pClave)); }), "99", 5)
        .align = ReportAlign::Center;
    r.addColumn({ansi(u8"Código y tipo"), "Nombre", "Clave Hacienda"},
                std::vector<ReportValue>{
                    [=] {
                        return Value::text(codIvaRec(ent(pCodigo), static_cast<int>(ent(pTipo)), ent(pClaveHac),
                                                     num(pIva), num(pRecargo), log(p347)));
                    },
                    [f, fila, pNombre] { return Value::text(allTrim(f->texto(fila(), pNombre))); },
                    [=] {
                        // Output-side rows (tipo 2) read the second key list,
                        // ClavesHaciendaEmpresa(true). Other rows read the first.
                        const auto& lista = ent(pTipo) == 2 ? claves->second : claves->first;
                        return Value::text(claveHac(lista, ent(pClaveHac)));
                    }},
                {}, 60)
        .align = ReportAlign::Left;
    r.addColumn({"Base Imponible"}, ReportValue([num, pBase] { return Value::number(num(pBase)); }), kPicResumen, 13,
                true)
        .align = ReportAlign::Right;
    r.addColumn({"Cuota Iva"}, ReportValue([num, pCuotaIva] { return Value::number(num(pCuotaIva)); }), kPicResumen,
                13, true)
        .align = ReportAlign::Right;
    r.addColumn({"Cuota Recargo"}, ReportValue([num, pCuotaRec] { return Value::number(num(pCuotaRec)); }),
                kPicResumen, 13, true)
        .align = ReportAlign::Right;

    // Side and deductible flag, then the key of the order.
    ReportGroup& lado = r.addGroup(
        [ent, log, pTipo, pDeducible] { return Value::integer(ent(pTipo) * 10 + (log(pDeducible) ? 1 : 0)); },
        [](const Value& k) {
            // The key packs the side and the deductible flag: tipo 2 deductible gives 21, "Total
            // Repercutido deducible", and tipo 1 not deductible gives 10, "Total Soportado no
            // deducible".
            std::int64_t v = k.asInteger();
            return Value::text(std::string(v / 10 == 2 ? "Total Repercutido " : "Total Soportado ") +
                               (v % 10 == 1 ? "" : "no ") + "deducible");
        });
    lado.footerFont = 2;
    lado.blankAfter = true;
    const bool porHacienda = o.orden == 2;
    // Added after lado, this group breaks on the internal key or on the agency key, following the
    // chosen order.
    r.addGroup([ent, pClave, pClaveHac, porHacienda] { return Value::integer(ent(porHacienda ? pClaveHac : pClave)); },
               [porHacienda](const Value& k) {
                   return Value::text(std::string(porHacienda ? "Total Clave Hacienda (" : "Total Clave Interna (") +
                                      std::to_string(k.asInteger()) + ")");
               });
    // Types without base, VAT and surcharge in the range are left out.
    r.rowFilter = [num, pBase, pCuotaIva, pCuotaRec] {
        // Amounts are compared in whole cents, so a type is printed if any of its three amounts is
        // non-zero in cents.
        return toCents(num(pBase)) != 0 || toCents(num(pCuotaIva)) != 0 || toCents(num(pCuotaRec)) != 0;
    };
    r.onEnd = [&r] {
        // The note's line colour is set before it is printed across the width in font 3.
        r.ChangeLineColor(0);
        r.sayAcross(ansi(u8"Nota: Los tipos de IVA Autorepercutidos figuran con cuota cero. Sin embargo en las "
                         u8"liquidaciones figurarán con su cuota calculada tanto en la sección de IVA devengado como "
                         u8"deducible."),
                    3);
    };
    // The row count is the full query result; rowFilter then decides for each row whether it is
    // printed.
    r.setRows(f->size());
    return rep;
}

// VAT report ---------------------------------------------------------------------------------

double tipoIvaInforme(bool repercutido, std::int64_t claveHacienda, std::string_view paisIn, std::string_view online,
                      double ivaTipo) {
    // A blank country counts as "ES". Only an output-side row with agency key 5 and a foreign
    // country asks tasasOnLine for that country's rate. If the lookup returns nothing, the stored
    // rate is used.
    std::string pais = upperAscii(allTrim(paisIn));
    if (pais.empty()) pais = "ES";
    if (repercutido && claveHacienda == 5 && pais != "ES")
        if (std::optional<TasasPais> t = tasasOnLine(online, pais)) return t->iva;
    return ivaTipo;
}

std::unique_ptr<TReport> informeInformeIva(TContaServicios& srv, const OpcionesInformeIva& o) {
    // lado 1 is the received (supplier) side; any other value is the customer side.
    const bool recibidas = o.lado == 1;
    const std::string palabra = recibidas ? "Proveedor" : "Cliente";
    const std::string ini = allTrim(o.terIni), fin = allTrim(o.terFin);
    // A blank bound becomes a null Value, which leaves that end of the party range open.
    const Value terIni = ini.empty() ? Value() : Value::text(ini), terFin = fin.empty() ? Value() : Value::text(fin);
    auto f = std::make_shared<FilasInforme>(srv.InformeIva(o.lado, o.desde, o.hasta, terIni, terFin, o.claveIni,
                                                           o.claveFin, o.claveHacIni, o.claveHacFin, o.orden,
                                                           !o.criterioCaja));
    const int pFecha = f->pos("Fecha"), pSujeto = f->pos("Sujeto"), pNumDoc = f->pos("Numdoc"),
              pConcepto = f->pos("Concepto"), pCritCaja = f->pos("CritCaja"), pAsiento = f->pos("Asiento"),
              pCodIva = f->pos("CodIva"), pBase = f->pos("Base"), pIva = f->pos("Iva"), pRec = f->pos("Rec"),
              pNom = f->pos("Ternom"), pCif = f->pos("TerCif"), pPais = f->pos("TerPais"), pClave = f->pos("Clave"),
              pClaveHac = f->pos("ClaveHacienda"), pIvaPor = f->pos("IvaPor"), pIvaRec = f->pos("IvaRec"),
              pAutoRep = f->pos("AutoRep"), pOnLine = f->pos("IvaOnLine");

    // The cash-basis payments of the report's invoices, by invoice entry.
    const bool conPagos = o.criterioCaja && !o.excel;
    // Payments are loaded only for a cash-basis report that is not a spreadsheet. Otherwise the
    // map stays empty and no afterRow hook is installed.
    auto pagos = std::make_shared<std::map<std::int64_t, std::vector<PagoCaja>>>();
    if (conPagos) *pagos = pagosCriterioCaja(srv, o.lado, o.desde, o.hasta, terIni, terFin, true);

    auto rep = nuevoInformeIva(o, "Tallyra: Informe de Iva");
    TReport& r = *rep;
    static const char* const kOrdenes[] = {"ORDENADO POR FECHA", "", "ORDENADO POR CLAVE INTERNA",
                                           "ORDENADO POR CLAVE HACIENDA"};
    // An order outside 1 to 4 is treated as 1, by date. kOrdenes is indexed by orden - 1. Its
    // second entry is unused because order 2 builds its text from the upper-case party word.
    const int orden = o.orden >= 1 && o.orden <= 4 ? o.orden : 1;
    std::string ordenTexto = orden == 2 ? "ORDENADOR POR " + upperAscii(palabra) : kOrdenes[orden - 1];
    r.addTitle("*** INFORME DE IVA " + std::string(recibidas ? "SOPORTADO" : "REPERCUTIDO") + " " + ordenTexto +
                   " ***",
               2);
    r.addTitle(std::string(" "), 3);
    std::string rango = "Fechas: " + formatDate(o.desde) + " -- " + formatDate(o.hasta) + "  #  " + palabra +
                        "es: " + (ini.empty() ? std::string("Primero") : ini) + " -- " +
                        (fin.empty() ? ansi(u8"Último") : fin);
    // The full ranges 0 to 9 are left out of the title. Narrowing the internal keys to 1..3 adds "
    // # Clave Interna: 1 -- 3".
    if (o.claveIni != 0 || o.claveFin != 9)
        rango += " # Clave Interna: " + std::to_string(o.claveIni) + " -- " + std::to_string(o.claveFin);
    if (o.claveHacIni != 0 || o.claveHacFin != 9)
        rango += " # Clave Hacienda: " + std::to_string(o.claveHacIni) + " -- " + std::to_string(o.claveHacFin);
    r.addTitle(rango, 3);

    auto fila = [&r] { return r.currentRow(); };
    auto num = [f, fila](int pos) { return f->numero(fila(), pos); };
    auto ent = [f, fila](int pos) { return f->entero(fila(), pos); };
    auto txt = [f, fila](int pos) { return allTrim(f->texto(fila(), pos)); };
    auto log = [f, fila](int pos) { return logico(f->valor(fila(), pos)); };
    r.addColumn({"Cr. Caja"}, ReportValue([log, pCritCaja] { return Value::text(siNo(log(pCritCaja))); }), {}, 7)
        .align = ReportAlign::Center;
    r.addColumn({"Fecha", "Tipo IVA"},
                std::vector<ReportValue>{
                    [f, fila, pFecha] { return Value::date(f->fecha(fila(), pFecha)); },
                    [ent, pCodIva] { return Value::integer(ent(pCodIva)); },
                    [log, pAutoRep] { return Value::text(log(pAutoRep) ? "Autoreper." : ""); }},
                "", 10)
        .align = ReportAlign::Right;
    r.addColumn({palabra, "Concepto", "Documento"},
                std::vector<ReportValue>{
                    [=] {
                        return Value::text(std::to_string(ent(pSujeto)) + ": " + txt(pNom) + " (" + txt(pCif) + ")");
                    },
                    [f, fila, pConcepto] { return Value::text(f->texto(fila(), pConcepto)); },
                    [txt, pNumDoc] { return Value::text(txt(pNumDoc)); }},
                {}, 50)
        .align = ReportAlign::Left;
    const bool repercutido = !recibidas;
    r.addColumn({"Iva %", "Rec %"},
                std::vector<ReportValue>{
                    [=] {
                        // The VAT rate column shows tipoIvaInforme's result, which can differ from
                        // the stored IvaPor for foreign output rows with agency key 5.
                        return Value::number(tipoIvaInforme(repercutido, ent(pClaveHac), f->texto(fila(), pPais),
                                                            f->texto(fila(), pOnLine), num(pIvaPor)));
                    },
                    [num, pIvaRec] { return Value::number(num(pIvaRec)); }},
                "@E 999.99", 7)
        .align = ReportAlign::Right;
    r.addColumn({"Clave Interna", "Clave Hacienda"},
                std::vector<ReportValue>{[ent, pClave] { return Value::integer(ent(pClave)); },
                                         [ent, pClaveHac] { return Value::integer(ent(pClaveHac)); }},
                "@E 999", 11)
        .align = ReportAlign::Right;
    // Adds a money column whose final true argument marks it for totals, like the columns of the
    // summary.
    auto importe = [&r, num](const char* titulo, int pos) {
        r.addColumn({titulo}, ReportValue([num, pos] { return Value::number(num(pos)); }), kPicInforme, 11, true)
            .align = ReportAlign::Right;
    };
    importe("Base Imponible", pBase);
    importe("Cuota Iva", pIva);
    importe("Cuota recargo", pRec);
    // Total is base plus VAT plus surcharge, rounded to cents. The "Z" in its picture differs from
    // the other money columns.
    r.addColumn({"Total"},
                ReportValue([num, pBase, pIva, pRec] { return Value::number(Round(num(pBase) + num(pIva) + num(pRec), 2)); }),
                "@EZ 999,999,999.99", 11, true)
        .align = ReportAlign::Right;

    if (o.subtotales) {
        ReportValue clave;
        // Subtotals break on the party for order 2, the internal key for 3, the agency key for 4,
        // and the date otherwise.
        switch (orden) {
        case 2: clave = [ent, pSujeto] { return Value::integer(ent(pSujeto)); }; break;
        case 3: clave = [ent, pClave] { return Value::integer(ent(pClave)); }; break;
        case 4: clave = [ent, pClaveHac] { return Value::integer(ent(pClaveHac)); }; break;
        default: clave = [f, fila, pFecha] { return Value::date(f->fecha(fila(), pFecha)); }; break;
        }
        r.addGroup(std::move(clave)).blankAfter = true;
    }

    if (conPagos) {
        // The payments of a cash-basis invoice under the row of the VAT type
        // they pay (once when two lines share the type), outside the totals.
        auto impresos = std::make_shared<std::set<std::pair<std::int64_t, std::int64_t>>>();
        // Each pair is (invoice entry, VAT code). The set is cleared at the start of every run, so
        // a second run does not find pairs left over from the first.
        r.onStart = [impresos] { impresos->clear(); };
        r.afterRow = [=, &r] {
            // Only rows of cash-basis invoices get payment lines.
            if (!log(pCritCaja)) return;
            std::int64_t asiento = ent(pAsiento), cod = ent(pCodIva);
            // When the pair is already in the set, the row is a second line of the same type and
            // its payments are not printed again.
            if (!impresos->insert({asiento, cod}).second) return;
            r.startLine();
            // Column positions follow the order the columns were added. "Pagos:" sits under "Cr.
            // Caja", then come 2 date, 3 payment form, 4 rate, 6 base, 7 VAT and 9 total.
            r.say(1, Value::text("Pagos:"), {}, ReportAlign::Right);
            bool primero = true;
            if (auto it = pagos->find(asiento); it != pagos->end())
                for (const PagoCaja& p : it->second) {
                    if (p.codIva != cod) continue;
                    // The first payment shares the "Pagos:" line, and each later one opens a line
                    // of its own. With no matching payment, the line holds only "Pagos:".
                    if (!primero) {
                        r.endLine();
                        r.startLine();
                    }
                    primero = false;
                    r.say(2, Value::date(p.fecha), "99-99-9999");
                    r.say(3, Value::text(p.forma), {}, ReportAlign::Left);
                    // The rate is derived from the payment itself: base 200 and iva 42 give 21.00.
                    // A zero base shows 0 rather than dividing.
                    r.say(4, Value::number(p.base != 0 ? Round(p.iva * 100 / p.base, 2) : 0.0), "@E 999.99");
                    r.say(6, Value::number(p.base), kPicInforme);
                    r.say(7, Value::number(p.iva), kPicInforme);
                    r.say(9, Value::number(Round(p.base + p.iva, 2)), kPicInforme);
                }
            r.endLine();
        };
        // This note is set only for cash-basis reports that are not spreadsheets.
        r.onEnd = [&r] {
            r.sayAcross("Nota: Las facturas con criterio de caja de periodos anteiores que tengan pagos realizados en "
                        "el rango de fechas indicado son incluidas en el informe.",
                        3);
        };
    }
    // All fetched rows are handed to the report, with no row filter for this report.
    r.setRows(f->size());
    return rep;
}

}  // namespace tallyra
