/*
 * Builds the VAT book: one report row per invoice of ListadoIva, each carrying up to three VAT
 * lines (CODIVA1..3 with their base, VAT and surcharge) printed as three sub-lines in every amount
 * column. tipoIvaTexto turns a line's VAT code into its "rate + surcharge" text, and
 * pagosCriterioCaja gathers the cash-basis payments keyed by the invoice's entry number so
 * afterRow can print them under each cash-basis invoice. One EstadoIva is shared by every column
 * lambda and report hook; its registro counter is reset when the report starts and raised before
 * each row, so it numbers the invoices in print order.
 */
#include "reports/libroiva.h"

#include <cstdio>
#include <map>
#include <vector>

#include "core/date.h"
#include "core/round.h"
#include "core/text.h"
#include "services/contaservicios.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

using sqlcond::allTrim;

const char* const kPicImporte = "@EZ 999,999,999.99";

// A cell that is not text, after dereferencing, reads as empty text.
std::string texto(const Value& v) {
    const Value& d = v.deref();
    return d.isText() ? d.asText() : std::string();
}
// A cell that is not a number, after dereferencing, reads as zero.
double numero(const Value& v) {
    const Value& d = v.deref();
    return d.isNumber() ? d.asNumber() : 0.0;
}

// Rounds with Round before printf formats two places; 21 gives "21.00".
std::string dosDecimales(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.2f", Round(v, 2));
    return buf;
}

// Splits on ';' and trims each field; "ES; 21 ;5,2" gives {"ES","21","5,2"}, an empty text gives
// one empty field and a trailing ';' adds an empty last field.
std::vector<std::string> campos(const std::string& linea) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t sc = linea.find(';', start);
        out.push_back(allTrim(linea.substr(start, sc == std::string::npos ? std::string::npos : sc - start)));
        if (sc == std::string::npos) break;
        start = sc + 1;
    }
    return out;
}

// Accepts a decimal comma: "5,2" reads as 5.2. strtod stops at the first character it cannot use,
// so "21%" gives 21, and text with no leading number gives 0.
double aNumero(const std::string& s) {
    std::string t = s;
    for (char& c : t)
        if (c == ',') c = '.';
    char* end = nullptr;
    double v = std::strtod(t.c_str(), &end);
    return end == t.c_str() ? 0.0 : v;
}

struct EstadoIva {
    explicit EstadoIva(std::unique_ptr<DataSet> ds) : filas(std::move(ds)) {}
    FilasInforme filas;
    int pAsiento = 0, pFecha = 0, pNumDoc = 0, pAbonaDoc = 0, pSujeto = 0, pConcepto = 0, pCritCaja = 0, pNom = 0,
        pCif = 0, pPais = 0;
    int pCod[3]{}, pBase[3]{}, pIva[3]{}, pRec[3]{};
    Rows tipos;
    bool repercutido = false;
    std::int64_t registro = 0;  // running number of the invoice printed
    // The cash-basis payments per invoice entry number; filled only when payments are printed.
    std::map<std::int64_t, std::vector<PagoCaja>> pagos;
};

}  // namespace

std::string tipoIvaTexto(const Rows& tipos, std::int64_t codigo, std::string_view paisIn, bool repercutido) {
    // Code 0 marks an unused VAT line, so it prints nothing.
    if (codigo == 0) return {};
    const Row* tipo = nullptr;
    for (const Row& r : tipos)
        if (!r.empty() && r[0].deref().asInteger() == codigo) {
            tipo = &r;
            break;
        }
    // An unknown code, or a type row with fewer than four fields, also prints nothing; fields 2
    // and 3 are the rate and surcharge.
    if (!tipo || tipo->size() < 4) return {};
    double iva = numero((*tipo)[2]), rec = numero((*tipo)[3]);
    std::string pais = upperAscii(allTrim(paisIn));
    // A third party with no country counts as Spain, so it never takes the per-country path.
    if (pais.empty()) pais = "ES";
    // Only issued-side lines of a type whose field 8 is 5 and sold outside Spain look for their
    // country's rates in field 9.
    if (repercutido && tipo->size() >= 10 && (*tipo)[8].deref().asInteger() == 5 && pais != "ES") {
        std::string lineas = texto((*tipo)[9]);
        std::size_t start = 0;
        // Walks the lines split on CR or LF; the empty piece between a CR and its LF matches no
        // country and is passed over.
        while (start <= lineas.size()) {
            std::size_t nl = lineas.find_first_of("\r\n", start);
            std::string linea = lineas.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
            // The country matches case-insensitively as the prefix "XX;" of the trimmed line; "fr;
            // 20 ; 0" for FR gives 20 and 0, so "20.00 + 0.00". Missing fields read as 0, and with
            // no matching line the type's own rates stay.
            if (upperAscii(allTrim(linea)).rfind(pais + ";", 0) == 0) {
                std::vector<std::string> c = campos(allTrim(linea));
                iva = c.size() > 1 ? aNumero(c[1]) : 0;
                rec = c.size() > 2 ? aNumero(c[2]) : 0;
                break;
            }
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
    }
    return dosDecimales(iva) + " + " + dosDecimales(rec);
}

std::map<std::int64_t, std::vector<PagoCaja>> pagosCriterioCaja(TContaServicios& srv, int lado, std::int32_t desde,
                                                                std::int32_t hasta, const Value& terIni,
                                                                const Value& terFin, bool criterioCaja) {
    std::map<std::int64_t, std::vector<PagoCaja>> pagos;
    // Each payment row is filed under its invoice's entry (AsientoFac), in the order the query
    // returns them.
    FilasInforme fp(srv.ListadoCriterioCaja(lado, desde, hasta, terIni, terFin, criterioCaja));
    int pFac = fp.pos("AsientoFac"), pPag = fp.pos("AsientoPag"), pFec = fp.pos("FecPago"), pBase = fp.pos("BasePago"),
        pIva = fp.pos("IvaPago"), pCta = fp.pos("CuentaBancaria"), pDes = fp.pos("FpaDes"), pCod = fp.pos("CodIva");
    for (std::size_t i = 0; i < fp.size(); ++i) {
        PagoCaja pg;
        pg.asiento = fp.entero(i, pPag);
        pg.codIva = fp.entero(i, pCod);
        pg.fecha = fp.fecha(i, pFec);
        pg.forma = allTrim(fp.texto(i, pDes));
        std::string cta = allTrim(fp.texto(i, pCta));
        // The bank account, when there is one, follows the payment form in parentheses: "forma
        // (cuenta)".
        if (!cta.empty()) pg.forma += " (" + cta + ")";
        pg.base = fp.numero(i, pBase);
        pg.iva = fp.numero(i, pIva);
        pagos[fp.entero(i, pFac)].push_back(std::move(pg));
    }
    return pagos;
}

std::unique_ptr<TReport> informeLibroIva(TContaServicios& srv, const OpcionesLibroIva& o) {
    // Side 1 is the received book; any other value prints the issued side.
    const bool recibidas = o.lado == 1;
    const std::string palabra = recibidas ? "Proveedor" : "Cliente";
    const std::string ini = allTrim(o.terIni), fin = allTrim(o.terFin);
    // A blank bound becomes a null Value, which leaves that end of the third-party range open.
    const Value terIni = ini.empty() ? Value() : Value::text(ini), terFin = fin.empty() ? Value() : Value::text(fin);
    auto e = std::make_shared<EstadoIva>(srv.ListadoIva(o.lado, o.desde, o.hasta, terIni, terFin, o.orden,
                                                        o.criterioCaja));
    e->repercutido = !recibidas;
    // Any type by its code, out of use or not.
    e->tipos = todosTiposIva(srv);
    FilasInforme& f = e->filas;
    e->pAsiento = f.pos("ASIENTO");
    e->pFecha = f.pos("FECHA");
    e->pNumDoc = f.pos("NUMDOC");
    e->pAbonaDoc = f.pos("ABONADOC");
    e->pSujeto = f.pos("SUJETO");
    e->pConcepto = f.pos("CONCEPTO");
    e->pCritCaja = f.pos("CRITCAJA");
    e->pNom = f.pos("TERNOM");
    e->pCif = f.pos("TERCIF");
    e->pPais = f.pos("TERPAIS");
    for (int n = 0; n < 3; ++n) {
        std::string s = std::to_string(n + 1);
        e->pCod[n] = f.pos("CODIVA" + s);
        e->pBase[n] = f.pos("BASE" + s);
        e->pIva[n] = f.pos("IVA" + s);
        e->pRec[n] = f.pos("REC" + s);
    }
    // Payments are fetched and printed only when cash-basis information is asked for and the
    // output is not a spreadsheet.
    const bool pagos = o.criterioCaja && !o.excel;
    // Every payment of the book's cash-basis invoices in one query.
    if (pagos) e->pagos = pagosCriterioCaja(srv, o.lado, o.desde, o.hasta, terIni, terFin, o.criterioCaja);

    auto rep = nuevoLibro(o, "Tallyra: Libro de Iva");
    TReport& r = *rep;
    r.addHeader(r.ReportHeader());
    // Order 1 is by date, 2 by third party, and any other value by entry register.
    std::string ordenTexto = o.orden == 1   ? "ORDENADO POR FECHA"
                             : o.orden == 2 ? "ORDENADOR POR " + upperAscii(palabra)
                                            : "ORDENADO POR REG. DE ENTRADA";
    r.addTitle("*** LIBRO DE IVA " + std::string(recibidas ? "SOPORTADO" : "REPERCUTIDO") + " " + ordenTexto + " ***",
               2);
    r.addTitle(std::string(" "), 3);
    r.addTitle("( Fechas: " + formatDate(o.desde) + " -- " + formatDate(o.hasta) + "  #  " + palabra +
                   "es: " + (ini.empty() ? std::string("Primero") : ini) + " -- " +
                   (fin.empty() ? ansi(u8"Último )") : fin + ")"),
               3);

    auto fila = [&r] { return r.currentRow(); };
    r.addColumn({"Cr. Caja"}, ReportValue([e, fila] {
                    // "Si" only when CRITCAJA is a logical true; a null or any other type shows
                    // "No".
                    return Value::text(e->filas.valor(fila(), e->pCritCaja).isLogical() &&
                                               e->filas.valor(fila(), e->pCritCaja).asLogical()
                                           ? "Si"
                                           : "No");
                }),
                {}, 7)
        .align = ReportAlign::Center;
    // The register number comes from the running counter, not from the data set.
    r.addColumn({"Registro"}, ReportValue([e] { return Value::integer(e->registro); }), "@E 9,999,999", 7).align =
        ReportAlign::Right;
    r.addColumn({"Fecha"}, ReportValue([e, fila] { return Value::date(e->filas.fecha(fila(), e->pFecha)); }),
                "99-99-9999", 8)
        .align = ReportAlign::Right;
    r.addColumn({palabra + " / Concepto / Documento"},
                std::vector<ReportValue>{
                    [e, fila] {
                        std::size_t i = fila();
                        // The third-party line reads "code: name (tax id)".
                        return Value::text(std::to_string(e->filas.entero(i, e->pSujeto)) + ": " +
                                           allTrim(e->filas.texto(i, e->pNom)) + " (" +
                                           allTrim(e->filas.texto(i, e->pCif)) + ")");
                    },
                    [e, fila] { return Value::text(e->filas.texto(fila(), e->pConcepto)); },
                    [e, fila] {
                        std::size_t i = fila();
                        std::string doc = allTrim(e->filas.texto(i, e->pNumDoc));
                        std::string abona = allTrim(e->filas.texto(i, e->pAbonaDoc));
                        if (!abona.empty()) doc += " ( abona a: " + abona + ")";
                        return Value::text(doc);
                    }},
                {}, 50)
        .align = ReportAlign::Left;
    // Builds the three sub-line values of a column, each bound to its own VAT line index n.
    auto tresLineas = [](std::function<Value(int)> de) {
        std::vector<ReportValue> v;
        for (int n = 0; n < 3; ++n) v.push_back([de, n] { return de(n); });
        return v;
    };
    r.addColumn({"Tipo %"}, tresLineas([e, fila](int n) {
                    std::size_t i = fila();
                    return Value::text(tipoIvaTexto(e->tipos, e->filas.entero(i, e->pCod[n]),
                                                    e->filas.texto(i, e->pPais), e->repercutido));
                }),
                {}, 9);
    auto importe = [e, fila](const int* pos) {
        // pos points into EstadoIva's own arrays, which stay valid because e is captured alongside
        // it.
        return [e, fila, pos](int n) { return Value::number(e->filas.numero(fila(), pos[n])); };
    };
    r.addColumn({"Base Imponible"}, tresLineas(importe(e->pBase)), kPicImporte, 11, true).align = ReportAlign::Right;
    r.addColumn({"Cuota Iva"}, tresLineas(importe(e->pIva)), kPicImporte, 11, true).align = ReportAlign::Right;
    r.addColumn({"Cuota recargo"}, tresLineas(importe(e->pRec)), kPicImporte, 11, true).align = ReportAlign::Right;
    r.addColumn({"Total"}, tresLineas([e, fila](int n) {
                    std::size_t i = fila();
                    // Each line's total is its base, VAT and surcharge summed and rounded to
                    // cents.
                    return Value::number(Round(e->filas.numero(i, e->pBase[n]) + e->filas.numero(i, e->pIva[n]) +
                                                   e->filas.numero(i, e->pRec[n]),
                                               2));
                }),
                kPicImporte, 11, true)
        .align = ReportAlign::Right;

    // Subtotals follow the order only: date groups with order 1, third-party groups with order 2;
    // the register order has none.
    if (o.orden == 1 && o.subFecha) {
        ReportGroup& g =
            r.addGroup([e, fila] { return Value::date(e->filas.fecha(fila(), e->pFecha)); }, {}, o.saltoFecha);
        g.blankAfter = !o.saltoFecha;
    } else if (o.orden == 2 && o.subTercero) {
        ReportGroup& g =
            r.addGroup([e, fila] { return Value::integer(e->filas.entero(fila(), e->pSujeto)); }, {}, o.saltoTercero);
        g.blankAfter = !o.saltoTercero;
    }

    // Resets the counter at the start of each run so the numbering begins at 1 again.
    r.onStart = [e] { e->registro = 0; };
    r.beforeRow = [e] { ++e->registro; };
    if (pagos) {
        // CRITERIOCAJA: the payments under a cash-basis invoice, outside the totals.
        r.afterRow = [e, &r, fila] {
            std::size_t i = fila();
            const Value& cc = e->filas.valor(i, e->pCritCaja);
            // Only cash-basis invoices get a payments block.
            if (!(cc.isLogical() && cc.asLogical())) return;
            r.startLine();
            // The "Pagos:" label prints even when the invoice has no payments, leaving a line with
            // just the label.
            r.say(1, Value::text("Pagos:"), {}, ReportAlign::Right);
            // Payments are found by the invoice's own entry number, the same key pagosCriterioCaja
            // filed them under.
            auto it = e->pagos.find(e->filas.entero(i, e->pAsiento));
            if (it != e->pagos.end()) {
                bool primero = true;
                for (const PagoCaja& p : it->second) {
                    // Each payment after the first opens its own line; the first shares the
                    // label's line.
                    if (!primero) {
                        r.endLine();
                        r.startLine();
                    }
                    primero = false;
                    r.say(2, Value::integer(p.asiento), "@E 9,999,999");
                    r.say(3, Value::date(p.fecha), "99-99-9999");
                    r.say(4, Value::text(p.forma), {}, ReportAlign::Left);
                    // The rate is derived from the payment itself: base 100 and VAT 21 give 21.00;
                    // a zero base prints 0 instead of dividing.
                    r.say(5, Value::number(p.base != 0 ? Round(p.iva * 100 / p.base, 2) : 0.0), "@E 99,99",
                          ReportAlign::Center);
                    r.say(6, Value::number(p.base), kPicImporte);
                    r.say(7, Value::number(p.iva), kPicImporte);
                    r.say(9, Value::number(Round(p.base + p.iva, 2)), kPicImporte);
                }
            }
            // Closes the last payment line and adds a blank line before the next invoice.
            r.endLine();
            r.newLine();
        };
        // The closing note is added only when payments are printed.
        r.onEnd = [&r] {
            r.sayAcross("Nota: Las facturas con criterio de caja de periodos anteiores que tengan pagos realizados en "
                        "el rango de fechas indicado son incluidas en el informe.",
                        3);
        };
    }
    r.setRows(f.size());
    return rep;
}

}  // namespace tallyra
