// The invoice object on a real company file: validation messages, the rows a
// save writes (invoice, entry lines, labels, withholding and cash-basis
// records), numbers (negative without entry, never handed out twice), a
// failed save leaving nothing written, loading, labels and the lines' data set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/date.h"
#include "core/error.h"
#include "core/interaction.h"
#include "core/round.h"
#include "core/text.h"
#include "framework/platform.h"
#include "invoices/tfacturacontable.h"
#include "services/services_fixture.h"
#include "test_support/files.h"

using namespace tallyra;

namespace {

// The issue date of every invoice in these tests; the fiscal year set in SetUp is 2024, so this
// date lies inside it, while 31 December 2023 is refused.
const std::int32_t k1Marzo = dayNumber(2024, 3, 1);
const std::int32_t k1Abril = dayNumber(2024, 4, 1);
// The header of every save error the recording UI receives: ui.last() is expected to equal this
// text followed by the detail, as kGrabar + "No existe la cuenta …".
const std::string kGrabar = ansi(u8"Error en Tallyra: Grabación de factura\r\n\r\n");

// Each test starts from a company file whose entry counter is 41, so the first invoice saved takes
// entry 42. It also has journals 2 and 3 for issued and received invoices, withholding and
// direct-payment accounts, four labels, a supplier 7 with 15 % withholding, a client 8 and bank 1.
class FacturaTest : public test::CompanyFileTest {
protected:
    void SetUp() override {
        CompanyFileTest::SetUp();
        // Stops when the base fixture could not open the company file, since the script below
        // needs its database.
        if (HasFatalFailure()) return;
        // OR IGNORE and OR REPLACE let the script run over rows the company file may already hold;
        // AsientoID = 41 is the counter that makes the next saves 42, 43 and 44.
        ASSERT_TRUE(db().ExecuteScript(
            "UPDATE Config SET Periodo = 2024, AsientoID = 41, DiarioFacEmi = '2', DiarioFacRec = '3', "
            "CtaRetenRec = '4751000000', CtaRetenEmi = '4730000000', CtaDirecto = '5720000000';"
            "INSERT OR IGNORE INTO Diarios (Codigo, Nombre) VALUES ('2', 'Facturas emitidas'), "
            "('3', 'Facturas recibidas');"
            "INSERT OR IGNORE INTO Etiquetas (Nombre) VALUES ('VENTAS'), ('A'), ('B'), ('OTRA');"
            "INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES "
            "('4000000001', 'Asesores SL', 'H'), ('4300000001', 'Cliente Uno', 'D'), "
            "('5720000001', 'Banco Uno', 'D');"
            "INSERT INTO Terceros (Codigo, Nombre, Proveedor, CuentaProveedor, Irpf, PorcentIrpf) "
            "VALUES (7, 'Asesores SL', 1, '4000000001', 1, 15);"
            "INSERT INTO Terceros (Codigo, Nombre, Cliente, CuentaCliente) VALUES (8, 'Cliente Uno', 1, "
            "'4300000001');"
            "INSERT INTO Bancos (Codigo, Nombre, CodIban, CodBanco, CodSuc, CodDC, CodCuenta, CtaConta) VALUES "
            "(1, 'Banco Uno', 'ES76', '0049', '1500', '05', '1234567892', '5720000001');"));
        // Reloads the configuration record the service holds, because the script changed the
        // Config row behind it.
        ASSERT_TRUE(srv.oRSConfig().Refresh());
    }

    // An issued invoice: VAT 21 % with surcharge 5.2 %, withholding 15 %, one instalment.
    std::shared_ptr<TFacturaContable> emitida() {
        // Totals: 1000 + 210 VAT + 52 surcharge − 150 withholding = 1112, paid in the single
        // instalment nPago1; the transfer amount equals the base because validation compares their
        // sums.
        auto f = srv.NuevaFactura();
        f->cTipo = "R";
        f->cDocum = "F-12";
        f->nSujeto = 8;
        f->cCtaSujeto = "4300000001";
        f->cConcepto = "N/ Factura F-12";
        f->dFecha = k1Marzo;
        // Left empty on purpose: saving replaces an empty operation date with the issue date.
        f->dFechaOp = kEmptyDay;
        f->cTrasCta1 = "7000000000";
        f->nTrasImp1 = 1000;
        f->nCodIva1 = 11;
        f->nBase1 = 1000;
        f->nIva1 = 210;
        f->nRec1 = 52;
        f->nRetPor = 15;
        f->nRetBase = 1000;
        f->nRetCuota = 150;
        f->nFPagoID = 2;
        f->nPago1 = 1112;
        f->dVto1 = k1Abril;
        f->aEtiquet = {"VENTAS"};
        return f;
    }

    // A received invoice of base 100 at 21 % (deductible) paid at once.
    std::shared_ptr<TFacturaContable> recibida() {
        // Totals: 100 + 21 = 121, all paid at once through nContado, so no instalment needs a due
        // date.
        auto f = srv.NuevaFactura();
        f->cTipo = "S";
        f->cDocum = "A-7";
        f->nSujeto = 7;
        f->cCtaSujeto = "4000000001";
        f->cConcepto = "S/ Factura A-7";
        f->dFecha = k1Marzo;
        f->cTrasCta1 = "6230000000";
        f->nTrasImp1 = 100;
        f->nCodIva1 = 6;
        f->nBase1 = 100;
        f->nIva1 = 21;
        f->nFPagoID = 1;
        f->nContado = 121;
        return f;
    }

    // Reads the first value of the query's result as an integer; used for COUNT(*) and for the
    // counters in Config.
    std::int64_t cuenta(const std::string& sql) { return db().QueryValue(sql).deref().asInteger(); }

    // Every row of a query as one text, to compare a table before and after.
    std::string volcado(const std::string& sql) {
        // Writes each value by its type and puts '|' after every value, including the last, and
        // '\n' after every row, so expected texts end in "|\n". Real numbers go through
        // std::to_string and print six decimals (1000.000000). Dates print as ISO text, logicals
        // as T or F, and anything else as NULL.
        std::string out;
        for (const Row& r : db().QueryArray(sql)) {
            for (const Value& v : r) {
                const Value& d = v.deref();
                // Integers are tried before general numbers so that whole-number columns print
                // with no decimals.
                if (d.isText())
                    out += d.asText();
                else if (d.isDate())
                    out += toIso(d.asDay());
                else if (d.isLogical())
                    out += d.asLogical() ? "T" : "F";
                else if (d.isInteger())
                    out += std::to_string(d.asInteger());
                else if (d.isNumber())
                    out += std::to_string(d.asNumber());
                else
                    out += "NULL";
                out += "|";
            }
            out += "\n";
        }
        return out;
    }

    // Snapshots every table a save can touch, the counters in Config and the balances in Saldos
    // included, so that comparing two snapshots shows whether a failed save left any row behind.
    std::vector<std::string> todasLasTablas() {
        std::vector<std::string> out;
        // Apuntes and Saldos are ordered so that two snapshots of the same rows line up.
        for (const char* t : {"SELECT * FROM Facturas", "SELECT * FROM Apuntes ORDER BY ID",
                              "SELECT * FROM Retenciones", "SELECT * FROM ApuntesEtiquetas",
                              "SELECT * FROM CriterioCaja", "SELECT * FROM Config",
                              "SELECT * FROM Saldos ORDER BY Cuenta, Periodo, Mes, Diario"})
            out.push_back(volcado(t));
        return out;
    }

    // Collects the messages that would be shown to the user; tests read them through ui.messages
    // and ui.last().
    ScopedRecordingInteraction ui;
};

// Validation -------------------------------------------------------------------------------------

TEST_F(FacturaTest, ValidationMessages) {
    // One validation case: a name for the trace, a change applied to a fresh received invoice, and
    // the exact text expected, where empty means the invoice is valid.
    struct Caso {
        const char* nombre;
        std::function<void(TFacturaContable&)> cambia;
        std::string esperado;
    };
    const std::vector<Caso> casos = {
        {"valida", [](TFacturaContable&) {}, ""},
        {"vacia",
         [](TFacturaContable& f) {
             // Resets the object to a new invoice's values; with the date also cleared, every
             // required-field message appears, in the order shown.
             f.NuevaFactura();
             f.dFecha = kEmptyDay;
         },
         ansi(u8"Número de documento inexistente\r\nCódigo del sujeto pasivo inexistente\r\n"
              u8"Cuenta contable del sujeto pasivo inexistente\r\nFecha de expedición de factura no asignada\r\n"
              u8"La fecha ha de ser igual o mayor que la de la empresa\r\n"
              u8"Debe de establecer el código de forma de pago\r\nDebe establecer la base imponible de la factura\r\n"
              u8"Ningún importe asignado a cuentas contables de traspaso\r\n")},
        {"tipo", [](TFacturaContable& f) { f.cTipo = "X"; }, "Tipo de factura (S/R) no definido\r\n"},
        {"cuenta del sujeto", [](TFacturaContable& f) { f.cCtaSujeto = "4009999999"; },
         "Cuenta contable del sujeto pasivo 4009999999 no encontrada\r\n"},
        {"pago directo sin cuenta", [](TFacturaContable& f) { f.lPagoDirect = true; },
         "Cuenta contable de pago directo inexistente\r\n"},
        {"pago directo inexistente",
         [](TFacturaContable& f) {
             f.lPagoDirect = true;
             f.cPagoDirect = "5729999999";
         },
         "Cuenta contable de pago directo 5729999999 no encontrada\r\n"},
        {"ejercicio anterior", [](TFacturaContable& f) { f.dFecha = dayNumber(2023, 12, 31); },
         "La fecha ha de ser igual o mayor que la de la empresa\r\n"},
        {"forma de pago", [](TFacturaContable& f) { f.nFPagoID = 99; }, "Forma de pago 99no econtrada\r\n"},
        {"tipos de las bases",
         [](TFacturaContable& f) {
             // Base 2 has no VAT code and base 3 an unknown one. The bases now add 115 against
             // transfers of 100, and the total 136 against payments of 121, hence four messages.
             f.nBase2 = 10;
             f.nCodIva3 = 99;
             f.nBase3 = 5;
         },
         ansi(u8"Debe establecer el código de tipo de Iva para la base imponible 2ª\r\n"
              u8"No se encontró el tipo de Iva 99\r\n"
              u8"No coincide la suma de traspasos con la suma de bases imponibles\r\n"
              u8"No coincide la suma de pagos con el total de la factura\r\n")},
        {"traspasos",
         [](TFacturaContable& f) {
             // Transfers 50 + 30 + 20 = 100 equal the base, so only the account messages remain:
             // the second transfer has an amount but no account, the third an account that does
             // not exist.
             f.nTrasImp1 = 50;
             f.nTrasImp2 = 30;
             f.cTrasCta3 = "6999999999";
             f.nTrasImp3 = 20;
         },
         ansi(u8"Cuenta contable de traspaso 2ª no asignada\r\n"
              u8"Cuenta contable de traspaso 3ª 6999999999 no encontrada\r\n")},
        {"sin traspasos", [](TFacturaContable& f) { f.nTrasImp1 = 0; },
         ansi(u8"Ningún importe asignado a cuentas contables de traspaso\r\n"
              u8"No coincide la suma de traspasos con la suma de bases imponibles\r\n")},
        {"vencimiento",
         [](TFacturaContable& f) {
             // Instalments 21 + 100 = 121 match the total, so the only fault left is the first
             // instalment's missing due date.
             f.nContado = 0;
             f.nPago1 = 21;
             f.nPago2 = 100;
             f.dVto2 = k1Abril;
         },
         ansi(u8"Debe indicar la fecha para el vencimiento 1º\r\n")},
        {"retencion",
         [](TFacturaContable& f) {
             // A 15 % withholding on 100 with its quota left at 0 is reported as an invalid quota.
             f.nRetPor = 15;
             f.nRetBase = 100;
         },
         ansi(u8"Cuota de retención inválida\r\n")},
        {"pagos", [](TFacturaContable& f) { f.nContado = 120.99; },
         "No coincide la suma de pagos con el total de la factura\r\n"},
        // Every amount counts as it will be stored, at the cent.
        {"base bajo el centimo",
         [](TFacturaContable& f) {
             // 0.004 is 0.00 at the cent, so the invoice has neither base nor transfer; with VAT
             // and cash cleared, total and payments are both 0 and agree.
             f.nBase1 = f.nTrasImp1 = 0.004;
             f.nIva1 = 0;
             f.nContado = 0;
         },
         "Debe establecer la base imponible de la factura\r\n" +
             ansi(u8"Ningún importe asignado a cuentas contables de traspaso\r\n")},
        {"tercio de centimo en los pagos",
         [](TFacturaContable& f) {
             // Summed raw, 120.333 + 0.333 + 0.334 = 121.000, but at the cent it is 120.33 + 0.33
             // + 0.33 = 120.99, which does not match 121.
             f.nContado = 120.333;
             f.nPago1 = 0.333;
             f.nPago2 = 0.334;
             f.dVto1 = f.dVto2 = k1Abril;
         },
         "No coincide la suma de pagos con el total de la factura\r\n"},
        {"solo lectura", [](TFacturaContable& f) { f.lReadOnly = true; },
         ansi(u8"Factura de sólo lectura por tener efectos en cartera asociados\r\n")},
        // Everything adds up but the entry would not: the self-charged quota is
        // worked out from the base, so a quota typed in is paid by nobody.
        {"autorrepercutido con cuota",
         [](TFacturaContable& f) {
             // With the typed quota, the entry would debit 100 expense + 21 = 121 and credit 121
             // supplier + 21 = 142, the figures in the message.
             f.nCodIva1 = 30;
             f.cTrasCta1 = "6000000000";
         },
         "No coinciden las sumas de Debe y Haber del asiento de la factura (Debe: 121.00, Haber: 142.00)\r\n"},
        {"sin asiento no cuadra nada",
         [](TFacturaContable& f) {
             // Without an entry no lines are built, so the balance check that refused the previous
             // case is not made.
             f.nCodIva1 = 30;
             f.lSinAsiento = true;
         },
         ""},
    };
    // Each case runs on a fresh invoice. mensajes starts as "previo" to show that ValidaFactura
    // replaces the text rather than appending to it, and returns true exactly when the text ends
    // up empty.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto f = recibida();
        c.cambia(*f);
        std::string mensajes = "previo";
        EXPECT_EQ(f->ValidaFactura(mensajes), c.esperado.empty());
        EXPECT_EQ(mensajes, c.esperado);
        // Validation reports only through its text: it sets neither the error flag nor the error
        // message.
        EXPECT_FALSE(f->lError);
        EXPECT_EQ(f->cError, "");
    }
    // No case shows anything to the user.
    EXPECT_TRUE(ui.messages.empty());
}

// Saving and loading ---------------------------------------------------------------------------------

TEST_F(FacturaTest, AnIssuedInvoiceIsSavedWithItsEntryAndLoadsBack) {
    auto f = emitida();
    std::string mensajes;
    ASSERT_TRUE(f->ValidaFactura(mensajes)) << mensajes;
    ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
    // The counter stood at 41, so the new entry takes 42 and Config keeps 42 afterwards.
    EXPECT_EQ(f->nAsiento, 42);
    EXPECT_TRUE(f->lAlta);
    EXPECT_FALSE(f->lError);
    EXPECT_TRUE(f->lRetencion);
    EXPECT_EQ(f->dFechaOp, k1Marzo);  // an empty operation date is the issue date
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(cuenta("SELECT AsientoID FROM Config"), 42);

    // Etiquetas holds the number of labels, not their names. Unused slots store 0 (CodIva2) or an
    // empty date (Vto2), and the clave stays NULL.
    EXPECT_EQ(volcado("SELECT Asiento, Tipo, Fecha, FechaOP, NumDoc, AbonaDoc, Sujeto, Etiquetas, CtaSujeto, Concepto, "
                      "CodIva1, Base1, Iva1, Rec1, CodIva2, TrasCta1, TrasImp1, FPagoID, Vto1, Vto2, Contado, Pago1, "
                      "PagoDirect, CtaDirect, TiqIni, ClaveOp, CriterioCaja FROM Facturas"),
              "42|R|2024-03-01|2024-03-01|F-12||8|1|4300000001|N/ Factura F-12|11|1000.000000|210.000000|52.000000|"
              "0|7000000000|1000.000000|2|2024-04-01||0.000000|1112.000000|F||NULL|NULL|F|\n");
    // Each line carries the current user's name in upper case.
    const std::string u = upperAscii(userName());
    const std::string cols = "SELECT Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva, Retencion, Punteo, "
                             "Etiquetas, Username, FPagoID, FecVencim, FecPago, TerceroID, CriterioCaja, Color, Nota "
                             "FROM Apuntes ORDER BY ID";
    // Five lines balance at 1262: credit 1000 transfer + 210 VAT + 52 surcharge, debit 1112 client
    // + 150 withholding to CtaRetenEmi. Only the client line carries the payment method, due date
    // and third party.
    EXPECT_EQ(volcado(cols),
              "42|2|2024-03-01|7000000000|N/ Factura F-12|H|1000.000000|T|T|F|1|" + u + "|NULL|||NULL|F|NULL|F|\n"
              "42|2|2024-03-01|4300000001|N/ Factura F-12|D|1112.000000|T|T|F|1|" + u + "|2|2024-04-01||8|F|NULL|F|\n"
              "42|2|2024-03-01|4770000021|N/ Factura F-12|H|210.000000|T|T|F|1|" + u + "|NULL|||NULL|F|NULL|F|\n"
              "42|2|2024-03-01|4770500052|N/ Factura F-12|H|52.000000|T|T|F|1|" + u + "|NULL|||NULL|F|NULL|F|\n"
              "42|2|2024-03-01|4730000000|N/ Factura F-12|D|150.000000|T|T|F|1|" + u + "|NULL|||NULL|F|NULL|F|\n");
    // The withholding register row: entry, 2 for this issued invoice, date, third party 8, base,
    // percentage and quota.
    EXPECT_EQ(volcado("SELECT * FROM Retenciones"), "42|2|2024-03-01|8|1000.000000|15.000000|150.000000|\n");
    EXPECT_EQ(volcado("SELECT * FROM ApuntesEtiquetas"), "42|VENTAS|\n");

    // Rebuilds an object from the saved rows; the NULL clave comes back as an empty text.
    auto g = srv.CargaFactura(42);
    ASSERT_FALSE(g->lError) << g->cError;
    EXPECT_EQ(g->nAsiento, 42);
    EXPECT_EQ(g->cTipo, "R");
    EXPECT_EQ(g->cDocum, "F-12");
    EXPECT_EQ(g->nSujeto, 8);
    EXPECT_EQ(g->cCtaSujeto, "4300000001");
    EXPECT_EQ(g->cConcepto, "N/ Factura F-12");
    EXPECT_EQ(g->dFecha, k1Marzo);
    EXPECT_EQ(g->dFechaOp, k1Marzo);
    EXPECT_EQ(g->nCodIva1, 11);
    EXPECT_EQ(g->nBase1, 1000);
    EXPECT_EQ(g->nIva1, 210);
    EXPECT_EQ(g->nRec1, 52);
    EXPECT_EQ(g->nCodIva2, 0);
    EXPECT_EQ(g->cTrasCta1, "7000000000");
    EXPECT_EQ(g->nTrasImp1, 1000);
    EXPECT_EQ(g->nFPagoID, 2);
    EXPECT_EQ(g->nPago1, 1112);
    EXPECT_EQ(g->dVto1, k1Abril);
    EXPECT_EQ(g->dVto2, kEmptyDay);
    EXPECT_EQ(g->nRetPor, 15);
    EXPECT_EQ(g->nRetBase, 1000);
    EXPECT_EQ(g->nRetCuota, 150);
    EXPECT_TRUE(g->lRetencion);
    EXPECT_EQ(g->nEtiquet, 1);
    EXPECT_EQ(g->aEtiquet, std::vector<std::string>{"VENTAS"});
    EXPECT_FALSE(g->lReadOnly);
    EXPECT_FALSE(g->lCriterCaja);
    EXPECT_FALSE(g->lPagoDirect);
    EXPECT_EQ(g->cClaveOp, "");
    // What was loaded generates what was saved.
    std::string m;
    // The loaded values pass validation and generate the same five lines that were written.
    EXPECT_TRUE(g->ValidaFactura(m)) << m;
    EXPECT_EQ(g->oDataset().RecCount(), 5);
}

TEST_F(FacturaTest, ReSavingReplacesTheLinesKeepsColourAndNoteAndFollowsTheWithholding) {
    auto f = emitida();
    // The first save makes lAlta true; the second, on the same object, turns it false and reuses
    // entry 42 without touching the counter.
    ASSERT_TRUE(f->GrabarFactura());
    // The same object saved again: its lines and labels replace their earlier rows.
    ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
    EXPECT_FALSE(f->lAlta);
    EXPECT_EQ(f->nAsiento, 42);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 42"), 5);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM ApuntesEtiquetas"), 1);

    // Colour and note are set on the lines directly, so the next save must carry them over to the
    // new lines.
    db().Execute("UPDATE Apuntes SET Color = 3 WHERE Asiento = 42");
    db().Execute("INSERT INTO Notas (AsientoID, Nota) VALUES (42, 'Revisar')");
    db().Execute("UPDATE Apuntes SET Nota = 1 WHERE Asiento = 42");

    auto g = srv.CargaFactura(42);
    ASSERT_FALSE(g->lError);
    g->cConcepto = "Revisada";
    // Without the withholding the total becomes 1000 + 210 + 52 = 1262, so the instalment is
    // raised to match.
    g->nRetPor = g->nRetBase = g->nRetCuota = 0;
    g->nPago1 = 1262;
    ASSERT_TRUE(g->GrabarFactura()) << srv.cErrorMsg;
    EXPECT_FALSE(g->lRetencion);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Retenciones"), 0);
    // Four lines now: the withholding line is gone, the Retencion flag is F on all of them, and
    // colour 3 and the note survive.
    EXPECT_EQ(volcado("SELECT Concepto, Importe, Retencion, Color, Nota FROM Apuntes ORDER BY ID"),
              "Revisada|1000.000000|F|3|T|\nRevisada|1262.000000|F|3|T|\nRevisada|210.000000|F|3|T|\n"
              "Revisada|52.000000|F|3|T|\n");
    EXPECT_EQ(volcado("SELECT Concepto, Pago1 FROM Facturas"), "Revisada|1262.000000|\n");
    EXPECT_EQ(cuenta("SELECT AsientoID FROM Config"), 42);
    // The balances follow the lines, not their copies.
    EXPECT_EQ(volcado("SELECT Debe, Haber FROM Saldos WHERE Cuenta = '4300000001' AND Periodo = 2024 AND Mes = 3"),
              "1262.000000|0.000000|\n");
    EXPECT_EQ(volcado("SELECT Debe, Haber FROM Saldos WHERE Cuenta = '4730000000' AND Periodo = 2024 AND Mes = 3"),
              "0.000000|0.000000|\n");

    // The withholding comes back: a new register row.
    g->nRetPor = 15;
    g->nRetBase = 1000;
    g->nRetCuota = 150;
    g->nPago1 = 1112;
    ASSERT_TRUE(g->GrabarFactura());
    EXPECT_TRUE(g->lRetencion);
    EXPECT_EQ(volcado("SELECT * FROM Retenciones"), "42|2|2024-03-01|8|1000.000000|15.000000|150.000000|\n");
    // And changes with it.
    g->nRetBase = 900;
    ASSERT_TRUE(g->GrabarFactura());
    EXPECT_EQ(volcado("SELECT BaseIrpf FROM Retenciones"), "900.000000|\n");
}

TEST_F(FacturaTest, AnInvoiceWithoutEntryTakesANegativeNumberAndWritesNoLines) {
    auto f = emitida();
    // Without an entry the number comes from a separate negative counter: -1, then -2. AsientoID
    // stays at 41, no lines are written, yet the withholding row is still kept under -1.
    f->lSinAsiento = true;
    ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
    EXPECT_EQ(f->nAsiento, -1);
    auto g = recibida();
    g->lSinAsiento = true;
    ASSERT_TRUE(g->GrabarFactura());
    EXPECT_EQ(g->nAsiento, -2);
    EXPECT_EQ(volcado("SELECT AsientoID, AsientoIDNeg FROM Config"), "41|-2|\n");
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes"), 0);
    EXPECT_EQ(volcado("SELECT Asiento, Tipo FROM Facturas ORDER BY Asiento"), "-2|S|\n-1|R|\n");
    EXPECT_EQ(volcado("SELECT Asiento, Tipo, CuotaIrpf FROM Retenciones"), "-1|2|150.000000|\n");

    // Its labels are kept even though it has no lines; loaded and saved
    // again it still has none.
    auto h = srv.CargaFactura(-1);
    ASSERT_FALSE(h->lError);
    EXPECT_TRUE(h->lSinAsiento);
    EXPECT_EQ(h->aEtiquet, std::vector<std::string>{"VENTAS"});
    h->cConcepto = "Revisada";
    ASSERT_TRUE(h->GrabarFactura()) << srv.cErrorMsg;
    EXPECT_EQ(h->nAsiento, -1);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes"), 0);
    EXPECT_EQ(volcado("SELECT Concepto FROM Facturas WHERE Asiento = -1"), "Revisada|\n");
    EXPECT_EQ(volcado("SELECT Asiento, Etiqueta FROM ApuntesEtiquetas"), "-1|VENTAS|\n");
}

// Amounts at the cent ---------------------------------------------------------------------------------

TEST_F(FacturaTest, BaseOneAndAHalfCentAt21PercentIsPaidWithItsRoundedTotal) {
    auto f = recibida();
    // The base stores as 1.01, so the total is 1.01 + 0.21 = 1.22; a payment of 1.21 is refused
    // and 1.22 is accepted.
    f->nBase1 = f->nTrasImp1 = 1.005;
    f->nIva1 = 0.21;
    f->nContado = 1.21;  // the binary sum 1.005 + 0.21 is 1.2149999...
    std::string m;
    EXPECT_FALSE(f->ValidaFactura(m));
    EXPECT_EQ(m, "No coincide la suma de pagos con el total de la factura\r\n");
    f->nContado = 1.22;
    ASSERT_TRUE(f->ValidaFactura(m)) << m;
    ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
    EXPECT_EQ(f->nBase1, 1.01);  // the object holds what was stored
    EXPECT_EQ(volcado("SELECT Base1, Iva1, TrasImp1, Contado FROM Facturas"),
              "1.010000|0.210000|1.010000|1.220000|\n");
    // Expense debit 1.01 and VAT debit 0.21 balance the supplier credit of 1.22.
    EXPECT_EQ(volcado("SELECT Cuenta, Tipo, Importe FROM Apuntes ORDER BY ID"),
              "6230000000|D|1.010000|\n4000000001|H|1.220000|\n4720000021|D|0.210000|\n");
}

TEST_F(FacturaTest, EveryAmountOfTheInvoiceIsStoredAtTheCent) {
    auto f = emitida();
    // At the cent: 1000.004 → 1000.00, 210.0049 → 210.00, 51.995 → 52.00, 1000.005 → 1000.01,
    // 150.001 → 150.00, 15.0001 → 15.00 and 1112.003 → 1112.00. Validation passes because 1000 +
    // 210 + 52 − 150 = 1112.
    f->nBase1 = f->nTrasImp1 = 1000.004;
    f->nIva1 = 210.0049;
    f->nRec1 = 51.995;
    f->nRetBase = 1000.005;
    f->nRetCuota = 150.001;
    f->nRetPor = 15.0001;
    f->nPago1 = 1112.003;
    f->aEtiquet = {"VENTAS", "VENTAS"};  // a label given twice is kept once
    std::string m;
    ASSERT_TRUE(f->ValidaFactura(m)) << m;
    ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
    EXPECT_EQ(volcado("SELECT Base1, Iva1, Rec1, TrasImp1, Pago1, Etiquetas FROM Facturas"),
              "1000.000000|210.000000|52.000000|1000.000000|1112.000000|1|\n");
    EXPECT_EQ(volcado("SELECT BaseIrpf, PorIrpf, CuotaIrpf FROM Retenciones"),
              "1000.010000|15.000000|150.000000|\n");
    // No line amount has more than two decimals.
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Importe <> round(Importe, 2)"), 0);
    EXPECT_EQ(volcado("SELECT Etiqueta FROM ApuntesEtiquetas"), "VENTAS|\n");
    EXPECT_EQ(f->aEtiquet, std::vector<std::string>{"VENTAS"});
    // GrabaEtiquetas alone keeps A, B, A as two rows, and the lines' label count becomes 2.
    f->aEtiquet = {"A", "B", "A"};
    ASSERT_TRUE(f->GrabaEtiquetas()) << srv.cErrorMsg;
    EXPECT_EQ(volcado("SELECT Etiqueta FROM ApuntesEtiquetas ORDER BY Etiqueta"), "A|\nB|\n");
    EXPECT_EQ(volcado("SELECT DISTINCT Etiquetas FROM Apuntes"), "2|\n");
}

// Three invoices of base 33.333: the VAT summary adds what the ledger adds.
TEST_F(FacturaTest, TheVatSummaryAgreesWithTheLedger) {
    // Each invoice stores base 33.33 and cash 40.33. The summary's base is 3 × 33.33 = 99.99, not
    // the rounded 99.999 = 100.00, and the supplier's balance is 3 × 40.33 = 120.99.
    for (int i = 0; i < 3; ++i) {
        auto f = recibida();
        f->cDocum = "A-" + std::to_string(i);
        f->nBase1 = f->nTrasImp1 = 33.333;
        f->nIva1 = 7.0;
        f->nContado = 40.333;
        std::string m;
        ASSERT_TRUE(f->ValidaFactura(m)) << m;
        ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
    }
    auto resumen = srv.ResumenIva(k1Marzo, k1Marzo, 1, false);
    double base = 0, cuota = 0;
    for (resumen->GoTop(); !resumen->Eof(); resumen->Skip())
        if (resumen->FieldGet("CODIGO").asInteger() == 6) {
            base = resumen->FieldGet("BASE").asNumber();
            cuota = resumen->FieldGet("CUOTAIVA").asNumber();
        }
    EXPECT_EQ(base, 99.99);
    EXPECT_EQ(cuota, 21.0);
    EXPECT_EQ(volcado("SELECT Cuenta, Debe, Haber FROM Saldos WHERE Periodo = 2024 AND Mes = 3 ORDER BY Cuenta"),
              "4000000001|0.000000|120.990000|\n4720000021|21.000000|0.000000|\n6230000000|99.990000|0.000000|\n");
}

// A failed save leaves nothing behind ----------------------------------------------------------------

TEST_F(FacturaTest, AMissingAccountRollsEverythingBack) {
    // The account of the VAT type, which the validation does not look at:
    // the save finds it missing once it has taken its number.
    db().Execute("UPDATE TiposIva SET CuentaIva = '4779999999' WHERE Codigo = 11");
    // Taken before the object exists, so the comparison covers the counter in Config as well.
    const std::vector<std::string> antes = todasLasTablas();
    auto f = emitida();
    // The failed save shows its error under the save header, sets lError and cError, gives the
    // number back to 0, clears lRetencion and leaves the database's error list empty and every
    // table as it was.
    EXPECT_FALSE(f->GrabarFactura());
    EXPECT_EQ(ui.last(), kGrabar + "No existe la cuenta 4779999999");
    EXPECT_TRUE(f->lError);
    EXPECT_EQ(f->cError, "No existe la cuenta 4779999999");
    EXPECT_EQ(f->nAsiento, 0);
    EXPECT_FALSE(f->lRetencion);
    EXPECT_TRUE(db().aErrors().empty());
    EXPECT_EQ(todasLasTablas(), antes);

    // Corrected, it is created under a number no invoice has had.
    db().Execute("UPDATE TiposIva SET CuentaIva = '4770000021' WHERE Codigo = 11");
    ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
    // Config compared unchanged, yet the next save takes 43, not 42: a number taken by a failed
    // save is not handed out again.
    EXPECT_EQ(f->nAsiento, 43);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 43"), 5);
}

TEST_F(FacturaTest, AFailedReSaveLeavesTheInvoiceAsItWas) {
    auto f = emitida();
    ASSERT_TRUE(f->GrabarFactura());
    const std::vector<std::string> antes = todasLasTablas();
    // Aborts only the insertion of a line whose amount is 999.
    db().Execute("CREATE TEMP TRIGGER falla BEFORE INSERT ON Apuntes WHEN NEW.Importe = 999 "
                 "BEGIN SELECT RAISE(ABORT, 'fallo provocado'); END");
    // Payments 263 + 999 = 1262 match the total without withholding; the 999 in cash makes the
    // re-save insert a line of 999, which the trigger aborts partway through.
    f->nRetPor = f->nRetBase = f->nRetCuota = 0;
    f->nPago1 = 263;
    f->nContado = 999;
    f->aEtiquet = {"OTRA"};
    EXPECT_FALSE(f->GrabarFactura());
    EXPECT_EQ(ui.last(), kGrabar + "fallo provocado");
    // The old rows come back untouched, the withholding row included, so lRetencion stays true.
    EXPECT_EQ(f->nAsiento, 42);  // an existing invoice keeps its number
    EXPECT_TRUE(f->lRetencion);
    EXPECT_EQ(todasLasTablas(), antes);
}

TEST_F(FacturaTest, ACounterFailureStopsTheSave) {
    // Blocks every update of Config, so neither the positive nor the negative counter can hand out
    // a number.
    db().Execute("CREATE TEMP TRIGGER sin_numero BEFORE UPDATE ON Config "
                 "BEGIN SELECT RAISE(ABORT, 'contador bloqueado'); END");
    for (bool sinAsiento : {false, true}) {
        SCOPED_TRACE(sinAsiento);
        auto f = emitida();
        f->lSinAsiento = sinAsiento;
        ui.messages.clear();
        EXPECT_FALSE(f->GrabarFactura());
        EXPECT_TRUE(f->lError);
        EXPECT_EQ(f->nAsiento, 0);
        // The counter's own report, and only that.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.last().find("Establecer siguiente asiento contable"), std::string::npos) << ui.last();
        EXPECT_EQ(f->cError, srv.cErrorMsg);
        // Nothing at all is written when no number could be taken.
        EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Facturas") + cuenta("SELECT COUNT(*) FROM Apuntes") +
                      cuenta("SELECT COUNT(*) FROM Retenciones"),
                  0);
    }
}

TEST_F(FacturaTest, AnInvoiceWhoseEntryWouldNotBalanceIsRefused) {
    const std::vector<std::string> antes = todasLasTablas();
    auto f = recibida();
    f->nCodIva1 = 30;  // self-charged, with the quota typed in
    EXPECT_FALSE(f->GrabarFactura());
    // The same figures that validation gives for this case: debit 121, credit 142.
    EXPECT_EQ(ui.last(), kGrabar + "No coinciden las sumas de Debe y Haber del asiento de la factura "
                                   "(Debe: 121.00, Haber: 142.00)");
    EXPECT_EQ(f->nAsiento, 0);
    EXPECT_TRUE(f->lError);
    EXPECT_EQ(todasLasTablas(), antes);

    // As the page fills it (quota 0) it is saved, the quota posted both ways.
    f->nIva1 = 0;
    f->nContado = 100;
    ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
    EXPECT_EQ(volcado("SELECT Cuenta, Tipo, Importe FROM Apuntes ORDER BY ID"),
              "6230000000|D|100.000000|\n4000000001|H|100.000000|\n4770100021|H|21.000000|\n"
              "4720100021|D|21.000000|\n");
}

TEST_F(FacturaTest, ACallersRollbackTakesTheNumberBack) {
    auto f = recibida();
    // With false the save runs inside the caller's transaction; when the caller rolls back, the
    // object's number returns to 0 and the invoice row disappears.
    ASSERT_TRUE(db().BeginTrans());
    ASSERT_TRUE(f->GrabarFactura(false));
    EXPECT_EQ(f->nAsiento, 42);
    ASSERT_TRUE(db().RollBackTrans());
    EXPECT_EQ(f->nAsiento, 0);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Facturas"), 0);
    ASSERT_TRUE(f->GrabarFactura());
    // The next save takes 43: the number 42 given back by the rollback is not reused.
    EXPECT_EQ(f->nAsiento, 43);

    // A caller that commits keeps it.
    auto g = recibida();
    ASSERT_TRUE(db().BeginTrans());
    ASSERT_TRUE(g->GrabarFactura(false));
    ASSERT_TRUE(db().CommitTrans());
    EXPECT_EQ(g->nAsiento, 44);
    // Committed, entry 44 keeps its three lines: expense, supplier and VAT.
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 44"), 3);

    // The object may be gone before its caller rolls back.
    ASSERT_TRUE(db().BeginTrans());
    {
        // The object is destroyed while the caller's transaction is still open, and the rollback
        // that follows must still succeed.
        auto h = recibida();
        ASSERT_TRUE(h->GrabarFactura(false));
    }
    ASSERT_TRUE(db().RollBackTrans());
}

// Cash basis ---------------------------------------------------------------------------------------

TEST_F(FacturaTest, ACashBasisDirectPaymentIsRecordedOnce) {
    // Cash basis with direct payment: the payment is recorded in the same save, so the invoice
    // entry and the payment entry are both 42.
    auto f = recibida();
    f->lCriterCaja = true;
    f->lPagoDirect = true;
    f->cPagoDirect = "5720000001";
    ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
    EXPECT_TRUE(f->lPagoCCaja);
    const std::string consulta =
        "SELECT AsientoFac, AsientoPag, FecPago, BasePago, IvaPago, CodIvaID, CuentaBancaria FROM CriterioCaja";
    // Base 100, VAT 21, VAT code 6, and the account of bank 1 made from its IBAN, bank, branch,
    // check and account fields joined in that order.
    const std::string registro = "42|42|2024-03-01|100.000000|21.000000|6|ES7600491500051234567892|\n";
    EXPECT_EQ(volcado(consulta), registro);
    // The supplier credit of 121 is matched and paid that day; the bank credit and a supplier
    // debit of 121 settle it. Every line is flagged as cash basis.
    EXPECT_EQ(volcado("SELECT Cuenta, Tipo, Importe, Punteo, FecPago, CriterioCaja FROM Apuntes ORDER BY ID"),
              "6230000000|D|100.000000|F||T|\n4000000001|H|121.000000|T|2024-03-01|T|\n"
              "5720000001|H|121.000000|F||T|\n4000000001|D|121.000000|F||T|\n4720000021|D|21.000000|F||T|\n");

    // Saved again: the payment is there already.
    ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
    EXPECT_FALSE(f->lPagoCCaja);
    EXPECT_EQ(volcado(consulta), registro);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes WHERE CriterioCaja = 1"), 0);
}

// Paid at once, a cash-basis invoice accrues whole: its surcharge with it, a
// credit note with negative amounts, and an invoice with a withholding when
// its net is paid.
TEST_F(FacturaTest, ACashBasisInvoicePaidAtOnceAccruesWhole) {
    struct Caso {
        const char* nombre;
        int codIva;
        double base, iva, rec, retencion;
        const char* registro;  // base, VAT and surcharge recorded
    };
    const Caso casos[] = {
        {"with surcharge", 11, 1000, 210, 52, 0, "1000.00|210.00|52.00|\n"},
        {"a credit note", 11, -100, -21, -5.20, 0, "-100.00|-21.00|-5.20|\n"},
        {"a rent with 19 % withheld", 1, 2500, 525, 0, 475, "2500.00|525.00|0.00|\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto f = emitida();
        f->nCodIva1 = c.codIva;
        f->nBase1 = f->nTrasImp1 = c.base;
        f->nIva1 = c.iva;
        f->nRec1 = c.rec;
        // A 19 % withholding on the whole base, e.g. 2500 + 525 − 475 = 2550 in cash; for the
        // credit note −100 − 21 − 5.20 = −126.20. The record still holds the full base, VAT and
        // surcharge.
        f->nRetPor = c.retencion != 0 ? 19 : 0;
        f->nRetBase = c.retencion != 0 ? c.base : 0;
        f->nRetCuota = c.retencion;
        // No instalment: the whole amount is paid in cash, so the invoice accrues at once.
        f->nPago1 = 0;
        f->dVto1 = kEmptyDay;
        f->nContado = Round(c.base + c.iva + c.rec - c.retencion, 2);
        // A negative invoice credits an earlier document, named here.
        if (c.base < 0) f->cAbono = "F-11";
        f->lCriterCaja = true;
        f->lPagoDirect = true;
        f->cPagoDirect = "5720000001";
        ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg << ui.last();
        EXPECT_TRUE(f->lPagoCCaja);
        EXPECT_EQ(volcado("SELECT printf('%.2f', SUM(BasePago)), printf('%.2f', SUM(IvaPago)), "
                          "printf('%.2f', SUM(RecPago)) FROM CriterioCaja WHERE AsientoFac = " +
                          std::to_string(f->nAsiento)),
                  c.registro);
    }
}

TEST_F(FacturaTest, ACashBasisErrorRollsTheSaveBack) {
    const std::vector<std::string> antes = todasLasTablas();
    // Blocks every cash-basis record, so the save fails after the invoice and its lines are
    // already written.
    db().Execute("CREATE TEMP TRIGGER caja_falla BEFORE INSERT ON CriterioCaja "
                 "BEGIN SELECT RAISE(ABORT, 'caja bloqueada'); END");
    auto f = recibida();
    f->lCriterCaja = true;
    f->lPagoDirect = true;
    f->cPagoDirect = "5720000001";
    EXPECT_FALSE(f->GrabarFactura());
    EXPECT_EQ(f->nAsiento, 0);
    EXPECT_FALSE(f->lPagoCCaja);
    // The message starts with the save header and the cash-basis text, and contains the database's
    // general description of the failure.
    EXPECT_EQ(ui.last().rfind(kGrabar + "No se pudo grabar el pago por criterio de caja", 0), 0u) << ui.last();
    EXPECT_NE(ui.last().find(ansi(u8"La base de datos no pudo realizar la operación (un dato repetido, que falta o que no corresponde)")), std::string::npos) << ui.last();
    // The raw database error is kept in Error.log under the company's folder rather than in the
    // message.
    EXPECT_NE(slurp(root.path() / "Error.log").find("caja bloqueada"), std::string::npos);
    EXPECT_EQ(todasLasTablas(), antes);
}

// Loading ---------------------------------------------------------------------------------------------

TEST_F(FacturaTest, LoadingAMissingInvoiceFails) {
    // By default the failure is shown under the load header; passed true, nothing is shown and the
    // text stays in cError.
    auto f = srv.CargaFactura(999);
    EXPECT_TRUE(f->lError);
    EXPECT_EQ(ui.last(), ansi(u8"Error en Tallyra: Carga de factura\r\n\r\nFactura con asiento nº 999 no econtrada"));
    ui.messages.clear();
    auto g = srv.CargaFactura(999, true);
    EXPECT_TRUE(g->lError);
    EXPECT_EQ(g->cError, ansi(u8"Factura con asiento nº 999 no econtrada"));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(FacturaTest, AnInvoiceWithPortfolioEffectsIsReadOnly) {
    auto f = emitida();
    ASSERT_TRUE(f->GrabarFactura());
    db().Execute("INSERT INTO Efectos (ApunteID, Asiento, Tipo, NewEstadoID) VALUES (2, 42, 1, 1)");
    const std::vector<std::string> antes = todasLasTablas();
    auto g = srv.CargaFactura(42);
    ASSERT_FALSE(g->lError);
    EXPECT_TRUE(g->lReadOnly);
    std::string m;
    EXPECT_FALSE(g->ValidaFactura(m));
    EXPECT_EQ(m, ansi(u8"Factura de sólo lectura por tener efectos en cartera asociados\r\n"));
    EXPECT_FALSE(g->GrabarFactura());
    // The save refuses with a longer message than validation's, which also names cash-basis
    // operations.
    EXPECT_EQ(ui.last(), kGrabar + ansi(u8"Factura de sólo lectura por tener efectos en cartera asociados u "
                                        u8"operaciones de criterio de caja imputadas."));
    EXPECT_EQ(todasLasTablas(), antes);
}

TEST_F(FacturaTest, NewObjectsAndTheCompanysCashBasisSetting) {
    db().Execute("UPDATE Config SET CriterioCaja = 1");
    ASSERT_TRUE(srv.oRSConfig().Refresh());
    // The service's new object ignores the company's cash-basis setting; it is a received invoice
    // with number 0 and a date already set.
    auto f = srv.NuevaFactura();
    EXPECT_FALSE(f->lCriterCaja);  // only the invoice page sets it on a new object
    EXPECT_EQ(f->cTipo, "S");
    EXPECT_EQ(f->nAsiento, 0);
    EXPECT_NE(f->dFecha, kEmptyDay);
    f->cDocum = "X";
    // The object's own NuevaFactura applies the company setting and clears the fields set before,
    // such as cDocum.
    f->NuevaFactura();
    EXPECT_TRUE(f->lCriterCaja);
    EXPECT_EQ(f->cDocum, "");
    EXPECT_EQ(f->className(), "TFACTURACONTABLE");
}

// Labels and the lines' data set -----------------------------------------------------------------------

TEST_F(FacturaTest, LabelsAloneAreRewritten) {
    auto f = emitida();
    ASSERT_TRUE(f->GrabarFactura());
    // Each GrabaEtiquetas call replaces the whole set of labels; only B is left, and both the
    // lines and the invoice count 1.
    f->aEtiquet = {"A", "B"};
    ASSERT_TRUE(f->GrabaEtiquetas());
    f->aEtiquet = {"B"};
    ASSERT_TRUE(f->GrabaEtiquetas());
    EXPECT_EQ(volcado("SELECT Asiento, Etiqueta FROM ApuntesEtiquetas"), "42|B|\n");
    EXPECT_EQ(volcado("SELECT DISTINCT Etiquetas FROM Apuntes"), "1|\n");
    EXPECT_EQ(volcado("SELECT Etiquetas FROM Facturas"), "1|\n");
}

TEST_F(FacturaTest, TheDataSetHoldsTheLinesTheInvoiceWouldGenerate) {
    auto f = recibida();
    f->lPagoDirect = true;  // through the company's direct-payment account
    // The data set is what oRS() hands out, with nine fields and one record per line; building it
    // writes nothing.
    DataSet& ds = f->oDataset();
    EXPECT_EQ(f->oRS(), &ds);
    EXPECT_EQ(ds.FCount(), 9);
    ASSERT_EQ(ds.RecCount(), 5);
    // Record 2 is the supplier's credit of 121, matched and paid on the issue date, carrying
    // payment method 1 and third party 7.
    ds.GoTo(2);
    EXPECT_EQ(ds.FieldGet("CUENTA").asText(), "4000000001");
    EXPECT_EQ(ds.FieldGet("TIPO").asText(), "H");
    EXPECT_EQ(ds.FieldGet("IMPORTE").asNumber(), 121);
    EXPECT_EQ(ds.FieldGet("FPAGOID").asInteger(), 1);
    EXPECT_EQ(ds.FieldGet("FECVENCIM").asDay(), k1Marzo);
    EXPECT_EQ(ds.FieldGet("FECPAGO").asDay(), k1Marzo);
    EXPECT_TRUE(ds.FieldGet("PUNTEO").asLogical());
    EXPECT_EQ(ds.FieldGet("TERCEROID").asInteger(), 7);
    // Record 3 is the payment through CtaDirecto from SetUp, since no direct-payment account of
    // its own was given.
    ds.GoTo(3);
    EXPECT_EQ(ds.FieldGet("CUENTA").asText(), "5720000000");
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Apuntes"), 0);  // nothing written

    // A missing account raises the save's error, which the caller catches.
    f->cCtaSujeto = "4009999999";
    try {
        f->oDataset();
        FAIL() << "no error raised";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.info().description, "No existe la cuenta 4009999999");
        EXPECT_EQ(e.info().operation, ansi(u8"Grabación de factura"));
    }
}

}  // namespace
