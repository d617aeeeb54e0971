// The lines an invoice generates (see lineasfactura.h).
#include "services/lineasfactura.h"

#include <cstdio>
#include <tuple>

#include "core/round.h"
#include "services/sqlconditions.h"

namespace tallyra {

namespace {

// xBase Empty() of a code: nothing but blanks.
bool enBlanco(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Anything other than "R" counts as received, so an empty or unknown cTipo posts like an "S"
// invoice.
bool recibida(const DatosFactura& f) { return f.cTipo != "R"; }

// Only the first character is read, and anything that is not 'D' gives "D".
const char* contrario(const char* lado) { return lado[0] == 'D' ? "H" : "D"; }

// Every generated line carries the invoice's concept as its description and an amount rounded to
// the cent; payment method, due date, payment date, mark and third party stay at their defaults
// unless the caller sets them.
LineaFactura linea(const DatosFactura& f, std::string cuenta, const char* lado, double importe) {
    LineaFactura l;
    l.cuenta = std::move(cuenta);
    l.descrip = f.cConcepto;
    l.tipo = lado;
    l.importe = Round(importe, 2);
    return l;
}

std::string dosDecimales(double n) {
    char buf[64];
    // Adding 0.0 turns a negative zero into a plain zero, so a rounded -0.001 prints as "0.00" and
    // not "-0.00".
    std::snprintf(buf, sizeof buf, "%.2f", Round(n, 2) + 0.0);
    return buf;
}

}  // namespace

// The amounts are rounded in place. The withholding percentage is among them, so it is also cut to
// two decimals.
void redondeaImportes(DatosFactura& f) {
    for (double* importe : {&f.nBase1, &f.nBase2, &f.nBase3, &f.nIva1, &f.nIva2, &f.nIva3, &f.nRec1, &f.nRec2,
                            &f.nRec3, &f.nRetPor, &f.nRetBase, &f.nRetCuota, &f.nContado, &f.nPago1, &f.nPago2,
                            &f.nPago3, &f.nTrasImp1, &f.nTrasImp2, &f.nTrasImp3})
        *importe = Round(*importe, 2);
}

// The posting amounts are what reach the entry, not the VAT bases. A slot with a blank account or
// a zero amount gives no line.
void lineasBases(const DatosFactura& f, std::vector<LineaFactura>& out) {
    const char* lado = recibida(f) ? "D" : "H";
    const std::string* cuentas[] = {&f.cTrasCta1, &f.cTrasCta2, &f.cTrasCta3};
    const double importes[] = {f.nTrasImp1, f.nTrasImp2, f.nTrasImp3};
    for (int i = 0; i < 3; ++i)
        if (!enBlanco(*cuentas[i]) && importes[i] != 0) out.push_back(linea(f, *cuentas[i], lado, importes[i]));
}

// The amount paid at once falls due on the issue date, and each non-zero instalment falls due on
// its own date; all of these go to the third party's account. For a received invoice with nContado
// 100 and lPagoDirect set, the lines are H 100 to the third party (marked and paid on dFecha), H
// 100 to the payment account, and D 100 to the third party.
void lineasPagos(const DatosFactura& f, const ConfigFactura& c, std::vector<LineaFactura>& out) {
    const char* lado = recibida(f) ? "H" : "D";  // the third party's side
    auto efecto = [&](double importe, std::int32_t vencim) {
        LineaFactura l = linea(f, f.cCtaSujeto, lado, importe);
        l.fpago = f.nFPagoID;
        l.tercero = f.nSujeto;
        l.vencim = vencim;
        return l;
    };
    if (f.nContado != 0) {
        LineaFactura contado = efecto(f.nContado, f.dFecha);
        if (f.lPagoDirect) {
            contado.pago = f.dFecha;
            contado.punteo = true;
        }
        out.push_back(contado);
        if (f.lPagoDirect) {
            // The payment itself, settled in the same entry.
            out.push_back(linea(f, enBlanco(f.cPagoDirect) ? c.ctaDirecto : f.cPagoDirect, lado, f.nContado));
            out.push_back(linea(f, f.cCtaSujeto, contrario(lado), f.nContado));
        }
    }
    const double pagos[] = {f.nPago1, f.nPago2, f.nPago3};
    const std::int32_t vencimientos[] = {f.dVto1, f.dVto2, f.dVto3};
    for (int i = 0; i < 3; ++i)
        if (pagos[i] != 0) out.push_back(efecto(pagos[i], vencimientos[i]));
}

// For each of the three VAT slots, a code of 0 or a code with no loaded type is skipped without a
// line. A non-deductible quota or surcharge goes to the first posting account instead of the
// type's own account.
void lineasIvas(const DatosFactura& f, const TiposIvaFactura& tipos, std::vector<LineaFactura>& out) {
    const char* lado = recibida(f) ? "D" : "H";
    const std::int64_t codigos[] = {f.nCodIva1, f.nCodIva2, f.nCodIva3};
    const double bases[] = {f.nBase1, f.nBase2, f.nBase3};
    const double cuotas[] = {f.nIva1, f.nIva2, f.nIva3};
    const double recargos[] = {f.nRec1, f.nRec2, f.nRec3};
    for (int i = 0; i < 3; ++i) {
        if (codigos[i] == 0) continue;
        auto it = tipos.find(codigos[i]);
        if (it == tipos.end()) continue;
        const TipoIvaFactura& t = it->second;
        double cuota = cuotas[i];
        if (t.tipo == 1 && t.autoRep && t.deducible) {
            // Self-charged: the quota is output VAT too, so the pair balances itself.
            cuota = Round(bases[i] * t.iva / 100, 2);
            // The self-charged quota is credited whatever the invoice's side. With a base of 1000
            // and iva 21, the quota is 210.00: H 210 goes to cuentaIvaAuto, and the next line
            // posts 210 on the invoice's side to cuentaIva.
            if (cuota != 0) out.push_back(linea(f, t.cuentaIvaAuto, "H", cuota));
        }
        // In the self-charged case, the stored nIva is ignored and the recomputed quota is used.
        if (cuota != 0) out.push_back(linea(f, t.deducible ? t.cuentaIva : f.cTrasCta1, lado, cuota));
        if (recargos[i] != 0) out.push_back(linea(f, t.deducible ? t.cuentaRec : f.cTrasCta1, lado, recargos[i]));
    }
}

// A received invoice credits the withholding to ctaRetenRec, and an issued one debits it to
// ctaRetenEmi. A zero quota gives no line.
void lineasRetencion(const DatosFactura& f, const ConfigFactura& c, std::vector<LineaFactura>& out) {
    if (f.nRetCuota == 0) return;
    if (recibida(f))
        out.push_back(linea(f, c.ctaRetenRec, "H", f.nRetCuota));
    else
        out.push_back(linea(f, c.ctaRetenEmi, "D", f.nRetCuota));
}

// The vector keeps the order bases, payments, VAT, withholding. Nothing here checks the balance;
// sumasLineas and mensajeDescuadre do that afterwards.
std::vector<LineaFactura> lineasFactura(const DatosFactura& f, const TiposIvaFactura& tipos, const ConfigFactura& c) {
    std::vector<LineaFactura> out;
    lineasBases(f, out);
    lineasPagos(f, c, out);
    lineasIvas(f, tipos, out);
    lineasRetencion(f, c, out);
    return out;
}

// Summing integer cents keeps binary fractions from piling up across many lines. A line whose tipo
// is neither "D" nor "H" counts on neither side.
SumasFactura sumasLineas(const std::vector<LineaFactura>& lineas) {
    std::int64_t debe = 0, haber = 0;
    for (const LineaFactura& l : lineas) {
        if (l.tipo == "D")
            debe += toCents(l.importe);
        else if (l.tipo == "H")
            haber += toCents(l.importe);
    }
    return {fromCents(debe), fromCents(haber)};
}

std::string mensajeDescuadre(const SumasFactura& s) {
    // cuadran compares the doubles exactly, which is sound here because both sides come back from
    // whole cents.
    if (s.cuadran()) return {};
    return "No coinciden las sumas de Debe y Haber del asiento de la factura (Debe: " + dosDecimales(s.debe) +
           ", Haber: " + dosDecimales(s.haber) + ")";
}

// Each field gives a name, a type letter, a width and a number of decimals. The order must stay
// the same as the positions used by filaLineaFactura and lineaDeFila.
std::vector<FieldDef> estructuraLineasFactura() {
    return {{"CUENTA", 'C', 10, 0},    {"DESCRIP", 'C', 60, 0},  {"TIPO", 'C', 1, 0},
            {"IMPORTE", 'N', 13, 2},   {"FPAGOID", 'N', 10, 0},  {"FECVENCIM", 'D', 8, 0},
            {"FECPAGO", 'D', 8, 0},    {"PUNTEO", 'L', 1, 0},    {"TERCEROID", 'N', 10, 0}};
}

std::vector<Value> filaLineaFactura(const LineaFactura& l) {
    return {Value::text(l.cuenta),         Value::text(l.descrip),        Value::text(l.tipo),
            Value::number(l.importe, 13, 2), Value::integer(l.fpago, 10), Value::date(l.vencim),
            Value::date(l.pago),           Value::logical(l.punteo),      Value::integer(l.tercero, 10)};
}

// A text column that is not text becomes "". A row shorter than nine values throws from at().
LineaFactura lineaDeFila(const std::vector<Value>& fila) {
    auto texto = [&](std::size_t i) {
        const Value& v = fila.at(i).deref();
        return v.isText() ? v.asText() : std::string();
    };
    LineaFactura l;
    l.cuenta = texto(0);
    l.descrip = texto(1);
    l.tipo = texto(2);
    l.importe = fila.at(3).deref().asNumber();
    l.fpago = fila.at(4).deref().asInteger();
    l.vencim = fila.at(5).deref().asDay();
    l.pago = fila.at(6).deref().asDay();
    l.punteo = fila.at(7).deref().asLogical();
    l.tercero = fila.at(8).deref().asInteger();
    return l;
}

// An invoice as the file stores it ---------------------------------------------------------------

const char* const kSelectFactura =
    "SELECT f.Asiento, f.Tipo, f.Fecha, f.FechaOP, f.NumDoc, f.AbonaDoc, f.Sujeto, f.Etiquetas, f.CtaSujeto, "
    "f.Concepto, f.CodIva1, f.Base1, f.Iva1, f.Rec1, f.CodIva2, f.Base2, f.Iva2, f.Rec2, f.CodIva3, f.Base3, "
    "f.Iva3, f.Rec3, f.TrasCta1, f.TrasCta2, f.TrasCta3, f.TrasImp1, f.TrasImp2, f.TrasImp3, f.FPagoID, f.Vto1, "
    "f.Vto2, f.Vto3, f.Contado, f.Pago1, f.Pago2, f.Pago3, f.PagoDirect, f.CtaDirect, f.TiqIni, f.TiqFin, "
    "f.ClaveOp, f.CriterioCaja, r.Asiento IS NOT NULL, r.BaseIrpf, r.PorIrpf, r.CuotaIrpf "
    "FROM Facturas f LEFT JOIN Retenciones r ON r.Asiento = f.Asiento";

namespace {

std::string textoDe(const Value& v) {
    const Value& d = v.deref();
    return d.isText() ? d.asText() : std::string();
}

// A text value, null or anything that is neither logical nor numeric reads as false.
bool logicoDe(const Value& v) {
    const Value& d = v.deref();
    return d.isLogical() ? d.asLogical() : d.isNumber() && d.asNumber() != 0;
}

// Any value that is neither a date nor a timestamp becomes kEmptyDay.
std::int32_t diaDe(const Value& v) {
    const Value& d = v.deref();
    return d.isDate() || d.isTimestamp() ? d.asDay() : kEmptyDay;
}

}  // namespace

// The columns are read strictly in kSelectFactura's order. Adding, removing or moving a column in
// that SELECT shifts every later field unless this sequence changes with it.
void datosDeFila(const Row& fila, DatosFactura& f) {
    std::size_t i = 0;
    auto sig = [&]() -> const Value& { return fila.at(i++).deref(); };
    auto sigTexto = [&] { return textoDe(sig()); };
    auto sigNumero = [&] { return sig().asNumber(); };
    auto sigEntero = [&] { return sig().asInteger(); };
    auto sigDia = [&] { return diaDe(sig()); };
    f.nAsiento = sigEntero();
    f.cTipo = sigTexto();
    f.dFecha = sigDia();
    f.dFechaOp = sigDia();
    f.cDocum = sigTexto();
    f.cAbono = sigTexto();
    f.nSujeto = sigEntero();
    f.nEtiquet = static_cast<int>(sigEntero());
    f.cCtaSujeto = sigTexto();
    f.cConcepto = sigTexto();
    // The copied tuples hold references, so each assignment below writes into the invoice's own
    // fields, slot by slot.
    for (auto [codigo, base, iva, rec] : {std::tie(f.nCodIva1, f.nBase1, f.nIva1, f.nRec1),
                                          std::tie(f.nCodIva2, f.nBase2, f.nIva2, f.nRec2),
                                          std::tie(f.nCodIva3, f.nBase3, f.nIva3, f.nRec3)}) {
        codigo = sigEntero();
        base = sigNumero();
        iva = sigNumero();
        rec = sigNumero();
    }
    f.cTrasCta1 = sigTexto();
    f.cTrasCta2 = sigTexto();
    f.cTrasCta3 = sigTexto();
    f.nTrasImp1 = sigNumero();
    f.nTrasImp2 = sigNumero();
    f.nTrasImp3 = sigNumero();
    f.nFPagoID = sigEntero();
    f.dVto1 = sigDia();
    f.dVto2 = sigDia();
    f.dVto3 = sigDia();
    f.nContado = sigNumero();
    f.nPago1 = sigNumero();
    f.nPago2 = sigNumero();
    f.nPago3 = sigNumero();
    // PagoDirect is read first, then CtaDirect.
    f.lPagoDirect = logicoDe(sig());
    f.cPagoDirect = sigTexto();
    f.nTiqIni = sigEntero();
    f.nTiqFin = sigEntero();
    f.cClaveOp = sigTexto();
    f.lCriterCaja = logicoDe(sig());
    // This is the "r.Asiento IS NOT NULL" column of the LEFT JOIN, true only when a Retenciones
    // row matched.
    f.lRetencion = logicoDe(sig());
    // The select lists BaseIrpf, PorIrpf, CuotaIrpf, which are base, percentage and quota in that
    // order.
    f.nRetBase = sigNumero();
    f.nRetPor = sigNumero();
    f.nRetCuota = sigNumero();
    // Not a column: the number says it, and a re-save must not give it lines.
    f.lSinAsiento = f.nAsiento < 0;
}

// Column positions follow this SELECT: 0 is the code, 1 to 7 are the fields.
TiposIvaFactura tiposIvaFactura(XSQLiteDataSource& db) {
    TiposIvaFactura tipos;
    for (const Row& r : db.QueryArray(
             "SELECT Codigo, Tipo, Iva, CuentaIva, CuentaRec, CuentaIvaAuto, Deducible, AutoRep FROM TiposIva")) {
        TipoIvaFactura t;
        t.tipo = static_cast<int>(r[1].deref().asInteger());
        t.iva = r[2].deref().asNumber();
        t.cuentaIva = textoDe(r[3]);
        t.cuentaRec = textoDe(r[4]);
        t.cuentaIvaAuto = textoDe(r[5]);
        t.deducible = logicoDe(r[6]);
        t.autoRep = logicoDe(r[7]);
        // If a code appears twice, emplace keeps the first row read and drops the later ones.
        tipos.emplace(r[0].deref().asInteger(), std::move(t));
    }
    return tipos;
}

ConfigFactura configFactura(XSQLiteDataSource& db) {
    // Only the first Config row is read. A result with fewer than three values, such as no row at
    // all, gives empty accounts. Each account is trimmed.
    const Row r = db.QueryRow("SELECT CtaDirecto, CtaRetenRec, CtaRetenEmi FROM Config LIMIT 1");
    if (r.size() < 3) return {};
    return {sqlcond::allTrim(textoDe(r[0])), sqlcond::allTrim(textoDe(r[1])), sqlcond::allTrim(textoDe(r[2]))};
}

}  // namespace tallyra
