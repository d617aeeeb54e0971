// The operations of the reliability suite (see operaciones.h).
#include "reliability/operaciones.h"

#include <cstdio>

#include "banks/norma43.h"
#include "banks/norma43_fixture.h"
#include "core/date.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/dataset.h"
#include "invoices/tfacturacontable.h"

namespace tallyra::fiabilidad {

namespace {

// Customer account: the debit side of each sample entry, the debtor of issued invoices, and the
// credit side when an incoming statement movement is posted.
const std::string kCtaCliente = "4300000001";
// Expense account used by grabaGasto, by received invoices and as the debit side of outgoing
// statement movements.
const std::string kCtaGasto = "6230000000";

// Left-pads with zeros to `ancho` digits, e.g. conDigitos(42, 5) gives "00042"; a number with more
// digits than `ancho` comes out longer, not cut.
std::string conDigitos(std::int64_t n, int ancho) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", ancho, static_cast<long long>(n));
    return buf;
}

}  // namespace

// Gives a new company the year 2024 with its date range, invoice journals 2 and 3, withholding and
// direct accounts, and the parties (7 supplier, 8 customer), bank 1 and accounts the operations
// below post to; journals and the label are INSERT OR IGNORE and accounts INSERT OR REPLACE.
void preparaEmpresa(XSQLiteDataSource& ds) {
    ds.ExecuteScript(
        "UPDATE Config SET Periodo = 2024, AsientoID = 0, FecRangoIni = '2024-01-01', FecRangoFin = '2024-12-31', "
        "DiarioFacEmi = '2', DiarioFacRec = '3', CtaRetenRec = '4751000000', CtaRetenEmi = '4730000000', "
        "CtaDirecto = '5720000000';"
        "INSERT OR IGNORE INTO Diarios (Codigo, Nombre) VALUES ('2', 'Facturas emitidas'), "
        "('3', 'Facturas recibidas');"
        "INSERT OR IGNORE INTO Etiquetas (Nombre) VALUES ('VENTAS');"
        "INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES "
        "('4000000001', 'Asesores SL', 'H'), ('4300000001', 'Cliente Uno', 'D'), ('5720000001', 'Banco Uno', 'D'), "
        "('1290000000', 'Resultado del ejercicio', 'H');"
        "INSERT INTO Terceros (Codigo, Nombre, Proveedor, CuentaProveedor, Irpf, PorcentIrpf) "
        "VALUES (7, 'Asesores SL', 1, '4000000001', 1, 15);"
        "INSERT INTO Terceros (Codigo, Nombre, Cliente, CuentaCliente) VALUES (8, 'Cliente Uno', 1, '4300000001');"
        "INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) VALUES "
        "(1, 'Banco Uno', 'ES76', '2100', '0418', '05', '0200051332', '5720000001');");
}

// Entries -----------------------------------------------------------------------------------

std::vector<TAsientoContable::Linea> lineasAsiento(std::int64_t i) {
    // Amounts repeat every 977 entries. For i = 3: base 103.25, VAT Round(21.6825) = 21.68,
    // customer debit 124.92, credits 124.93, and the 0.01 debit to 5720000000 balances the entry.
    double base = 100 + static_cast<double>(i % 977) + 0.25;
    double iva = Round(base * 0.21, 2);
    std::string doc = "Factura " + std::to_string(i);
    return {{kCtaCliente, doc, "D", Round(base + iva - 0.01, 2)},
            {"7000000000", doc, "H", base},
            {"4770000000", doc, "H", iva},
            {"5720000000", "Cobro " + doc, "D", 0.01}};
}

// Offsets of 0 to 359 days from 1 January, so every date falls inside kAnio and dates repeat every
// 360 entries.
std::int32_t fechaAsiento(std::int64_t i) { return dayNumber(kAnio, 1, 1) + static_cast<std::int32_t>(i % 360); }

// Returns the saved entry's number, or 0 if GrabaAsiento refused; `lTrans` is passed on so a
// caller already inside its own transaction can save many entries in it.
std::int64_t grabaAsiento(TContaServicios& srv, std::int64_t i, bool lTrans) {
    auto a = srv.NuevoAsiento();
    a->dFecha = fechaAsiento(i);
    for (const auto& l : lineasAsiento(i)) a->AddLinea(l);
    return a->GrabaAsiento(lTrans) ? a->nAsiento : 0;
}

// A two-line balanced expense paid from 5720000000; i = 1 gives 41.50.
std::int64_t grabaGasto(TContaServicios& srv, std::int64_t i) {
    auto a = srv.NuevoAsiento();
    a->dFecha = fechaAsiento(i);
    double importe = 40 + static_cast<double>(i % 313) + 0.5;
    std::string doc = "Gasto " + std::to_string(i);
    a->AddLinea({kCtaGasto, doc, "D", importe});
    a->AddLinea({"5720000000", doc, "H", importe});
    return a->GrabaAsiento() ? a->nAsiento : 0;
}

// Invoices ----------------------------------------------------------------------------------

std::string docFactura(std::int64_t i) { return (i % 2 ? "A-" : "F-") + std::to_string(i); }

// Odd `i` makes a received invoice from party 7 numbered "A-i", even `i` an issued one to party 8
// numbered "F-i".
void rellenaFactura(DatosFactura& f, std::int64_t i) {
    const std::int32_t fecha = fechaAsiento(i);
    f.cDocum = docFactura(i);
    f.dFecha = fecha;
    f.dFechaOp = kEmptyDay;
    if (i % 2) {
        // Received, VAT 21 % deductible, paid at once.
        double base = 100 + static_cast<double>(i % 50);
        double iva = Round(base * 0.21, 2);
        f.cTipo = "S";
        f.nSujeto = 7;
        f.cCtaSujeto = "4000000001";
        f.cConcepto = "S/ Factura " + f.cDocum;
        f.cTrasCta1 = kCtaGasto;
        f.nTrasImp1 = base;
        f.nCodIva1 = 6;
        f.nBase1 = base;
        f.nIva1 = iva;
        f.nFPagoID = 1;
        // Paid in full at once: base plus VAT.
        f.nContado = Round(base + iva, 2);
    } else {
        // Issued, VAT 21 % with surcharge, withholding 15 %, one instalment.
        double base = 1000 + static_cast<double>(i % 300);
        // For i = 8: base 1008, VAT 211.68, surcharge Round(52.416) = 52.42, withholding 151.20,
        // so the instalment is 1008 + 211.68 + 52.42 - 151.20 = 1120.90.
        double iva = Round(base * 0.21, 2), rec = Round(base * 0.052, 2), ret = Round(base * 0.15, 2);
        f.cTipo = "R";
        f.nSujeto = 8;
        f.cCtaSujeto = kCtaCliente;
        f.cConcepto = "N/ Factura " + f.cDocum;
        f.cTrasCta1 = "7000000000";
        f.nTrasImp1 = base;
        f.nCodIva1 = 11;
        f.nBase1 = base;
        f.nIva1 = iva;
        f.nRec1 = rec;
        f.nRetPor = 15;
        f.nRetBase = base;
        f.nRetCuota = ret;
        f.nFPagoID = 2;
        f.nPago1 = Round(base + iva + rec - ret, 2);
        // Due 30 days after the invoice date, both being day numbers.
        f.dVto1 = fecha + 30;
        f.aEtiquet = {"VENTAS"};
    }
}

// A validation failure goes through ShowError, so the test's recorder sees a message, and returns
// 0 without saving.
std::int64_t grabaFactura(TContaServicios& srv, std::int64_t i) {
    auto f = srv.NuevaFactura();
    rellenaFactura(*f, i);
    std::string mensajes;
    if (!f->ValidaFactura(mensajes)) {
        srv.ShowError("Grabar factura", mensajes);
        return 0;
    }
    return f->GrabarFactura() ? f->nAsiento : 0;
}

// Builds the same invoice without saving it, with its amounts rounded, and returns the lines
// lineasFactura derives from it for comparison with what was saved.
std::vector<LineaFactura> lineasEsperadas(TContaServicios& srv, std::int64_t i) {
    auto f = srv.NuevaFactura();
    rellenaFactura(*f, i);
    redondeaImportes(*f);
    return lineasFactura(*f, f->TiposIva(), f->Configuracion());
}

// Re-keying ---------------------------------------------------------------------------------

std::string claveRekey(long k, const std::string& instalacion) {
    // Cycles three keys: k = 0, 3, 6… give the installation key, k % 3 = 1 and 2 the two fixed
    // ones.
    static const std::string otras[2] = {"Otra-Clave-13", "Tercera-clave"};
    return k % 3 == 0 ? instalacion : otras[k % 3 - 1];
}

// Norma 43 ----------------------------------------------------------------------------------

bool esEntrada(long i) { return i % 3 != 0; }

// Incoming movements (i not a multiple of 3) are 10.00 to 59.99, outgoing ones 1.00 to 9.98; e.g.
// i = 1 gives 1037 cents, i = 3 gives 259.
std::int64_t centimosMovimiento(long i) {
    return esEntrada(i) ? 1000 + (i * 37) % 5000 : 100 + (i * 53) % 899;
}

// Builds a statement of `n` movements from an opening balance of zero: a header, then a movement
// and a concept record each, then totals and the end record. Incoming is coded "2" and outgoing
// "1".
std::string extractoN43(long n) {
    std::vector<std::string> r;
    r.push_back(test::cabecera(kCuentaBanco, "00000000000000"));
    std::int64_t saldo = 0, debe = 0, haber = 0;
    long nDebe = 0, nHaber = 0;
    for (long i = 1; i <= n; ++i) {
        const std::int64_t c = centimosMovimiento(i);
        const std::int32_t fecha = fechaAsiento(i);
        const Ymd ymd = fromDayNumber(fecha);
        char yymmdd[16];
        // The movement date as YYMMDD with a two-digit year.
        std::snprintf(yymmdd, sizeof yymmdd, "%02d%02d%02d", ymd.year % 100, ymd.month, ymd.day);
        const std::string importe = conDigitos(c, 14), doc = conDigitos(i, 10);
        r.push_back(test::movimiento(esEntrada(i) ? "2" : "1", importe.c_str(), yymmdd, doc.c_str()));
        r.push_back(test::concepto(conceptoMovimiento(i), "BANCO UNO"));
        if (esEntrada(i)) {
            saldo += c;
            haber += c;
            ++nHaber;
        } else {
            saldo -= c;
            debe += c;
            ++nDebe;
        }
    }
    const std::string d = conDigitos(nDebe, 5) + conDigitos(debe, 14);
    const std::string h = conDigitos(nHaber, 5) + conDigitos(haber, 14);
    // Each outgoing movement follows two incoming ones of larger amounts, so the balance stays
    // positive; n = 3 gives 1037 + 1074 - 259 = 1852 cents.
    const std::string s = conDigitos(saldo, 14);
    r.push_back(test::pie(kCuentaBanco, d.c_str(), h.c_str(), s.c_str()));
    // The record count includes this end record itself, hence the + 1.
    r.push_back(test::reg({"88", "999999999999999999", conDigitos(static_cast<std::int64_t>(r.size()) + 1, 6)}));
    return test::fichero(r);
}

std::string conceptoMovimiento(long i) { return "MOVIMIENTO " + std::to_string(i); }

// Returns -1 if the file yields no movements and skips none, 0 if it keeps none but skips some, -1
// at the first entry that fails to save (earlier ones stay saved), else the number of entries
// posted.
long importaN43(TContaServicios& srv, const std::string& fichero,
                const std::function<void(long, std::int64_t)>& avisa) {
    PeticionN43 p;
    p.fichero = fichero;
    p.cuenta = kCuentaBanco;
    // The statement is checked against the bank account's current balance in the books.
    p.saldo = srv.GetSaldoCuenta(kCtaBanco).saldo();
    p.diario = "1";
    p.ctaConta = kCtaBanco;
    p.siglo = sigloDe(kAnio);
    DataSet movimientos;
    ResultadoN43 leido = leeMovimientosN43(p, movimientos);
    if (leido.conservados == 0) return leido.saltados > 0 ? 0 : -1;
    long hechos = 0;
    for (movimientos.GoTop(); !movimientos.Eof(); movimientos.Skip()) {
        // DOCUM carries the movement number extractoN43 wrote, from which the concept is rebuilt
        // the same as in the file.
        const long i = static_cast<long>(movimientos.FieldGet("DOCUM").deref().asInteger());
        const bool entra = movimientos.FieldGet("ENTSAL").deref().asText() == "E";
        const double importe = Round(movimientos.FieldGet("IMPORTE").deref().asNumber(), 2);
        auto a = srv.NuevoAsiento();
        a->cDiario = p.diario;
        a->dFecha = movimientos.FieldGet("FECHAOP").deref().asDay();
        const std::string concepto = conceptoMovimiento(i);
        // Incoming debits the bank and credits the customer; outgoing credits the bank and debits
        // the expense account.
        a->AddLinea({p.ctaConta, concepto, entra ? "D" : "H", importe});
        a->AddLinea({entra ? kCtaCliente : kCtaGasto, concepto, entra ? "H" : "D", importe});
        if (!a->GrabaAsiento()) return -1;
        ++hechos;
        if (avisa) avisa(i, a->nAsiento);
    }
    return hechos;
}

// The year-end cycle --------------------------------------------------------------------------

bool pasoCierre(TContaServicios& srv, long k) {
    // Step k of a four-step cycle: regularize, close, undo the close, undo the regularization; k =
    // 4 starts over.
    switch (k % 4) {
        case 0: return srv.Regulariza(dayNumber(kAnio, 12, 31), "1290000000", ansi(u8"Regularización del ejercicio"));
        case 1: return srv.Cierra("Cierre del ejercicio", "Apertura del ejercicio");
        case 2: return srv.AnulaCierre();
        default: return srv.AnulaRegul();
    }
}

int estadoTrasPasos(long k) {
    // The state after k steps of pasoCierre, in estadoCierre's terms: none, regularized, closed,
    // back to regularized after the undo.
    static const int estados[4] = {0, 1, 2, 1};
    return estados[k % 4];
}

// Returns 2 when the period has moved to the next year with one entry each in journals R, C and A,
// 1 for one R entry only, 0 for none, and -1 for any other mix.
int estadoCierre(XSQLiteDataSource& ds) {
    auto n = [&](const char* sql) { return ds.QueryValue(sql).deref().asInteger(); };
    const std::int64_t periodo = n("SELECT Periodo FROM Config");
    const std::int64_t r = n("SELECT count(DISTINCT Asiento) FROM Apuntes WHERE Diario = 'R'");
    const std::int64_t c = n("SELECT count(DISTINCT Asiento) FROM Apuntes WHERE Diario = 'C'");
    const std::int64_t a = n("SELECT count(DISTINCT Asiento) FROM Apuntes WHERE Diario = 'A'");
    if (periodo == kAnio + 1 && r == 1 && c == 1 && a == 1) return 2;
    if (periodo == kAnio && r == 1 && c == 0 && a == 0) return 1;
    if (periodo == kAnio && r == 0 && c == 0 && a == 0) return 0;
    return -1;
}

// Lists the period, then each R, C or A entry by number with its journal, date and line count.
std::string resumenCierre(XSQLiteDataSource& ds) {
    std::string out = "Periodo " + std::to_string(ds.QueryValue("SELECT Periodo FROM Config").deref().asInteger());
    for (const Row& r : ds.QueryArray("SELECT Diario, Asiento, Fecha, count(*) FROM Apuntes WHERE Diario IN ('R', 'C', 'A') "
                                      "GROUP BY 1, 2, 3 ORDER BY 2"))
        out += "; " + r[0].deref().asText() + " " + std::to_string(r[1].deref().asInteger()) + " " +
               toIso(r[2].deref().asDay()) + " x" + std::to_string(r[3].deref().asInteger());
    return out;
}

}  // namespace tallyra::fiabilidad
