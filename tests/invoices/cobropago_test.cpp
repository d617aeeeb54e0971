// The collections and payments page's decisions without widgets, on a real
// company file: the entry's description, the sums and the difference with the
// expenses in or out of the operation, when "Aceptar" may be pressed, the
// searches, the entry built (full-amount lines reconciled and linked to their
// invoice, "Resto " lines, expense lines, the bank line) and saved, the
// cash-basis payment of what was actually settled, the checks of accepting,
// "Descartar", the bank account outside group 57 and the bank mode.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "invoices/cobropago.h"
#include "invoices/cobros_fixture.h"
#include "services/contaservicios.h"

using namespace tallyra;
using test::k15Abril;

namespace {

const std::string kCobro123 = ansi(u8"N/ Factura Nº 123 de ACME");

class CobroPagoTest : public test::CobrosTest {
protected:
    void SetUp() override {
        CobrosTest::SetUp();
        if (HasFatalFailure()) return;
        c = std::make_unique<CobroPago>(srv);
    }

    // The candidate whose line belongs to entry `asiento` on `cuenta`; false when none.
    bool fila(std::int64_t asiento, const std::string& cuenta = "4300000001") {
        DataSet& ds = c->oRSMain;
        for (ds.GoTop(); !ds.Eof(); ds.Skip())
            if (ds.FieldGet("ASIENTO").deref().asInteger() == asiento &&
                ds.FieldGet("CUENTA").deref().asText().rfind(cuenta, 0) == 0)
                return true;
        return false;
    }
    // Chooses that candidate, settling `importe` of it (its whole amount when negative).
    void elige(std::int64_t asiento, double importe = -1, const std::string& cuenta = "4300000001") {
        ASSERT_TRUE(fila(asiento, cuenta)) << asiento;
        if (importe >= 0) {
            ASSERT_TRUE(c->oRSMain.FieldPut("IMPORTE", Value::number(importe)));
            ASSERT_TRUE(c->oRSMain.Update());
        }
        c->Conciliar();
    }
    // The lines of an entry: account, side, amount, reconciled, description.
    std::string lineas(std::int64_t asiento) {
        return volcado("SELECT Cuenta, Tipo, Importe, Punteo + 0, Concepto FROM Apuntes WHERE Asiento = ? ORDER BY ID",
                       {Value::integer(asiento)});
    }

    std::unique_ptr<CobroPago> c;
};

// Description ---------------------------------------------------------------------------------------

TEST_F(CobroPagoTest, TheDescriptionNamesTheInvoicesAndTheAccounts) {
    DataSet ds;
    ds.SetStructure({{"CUENTA", 'C', 10, 0},
                     {"CONCEPTO", 'C', 60, 0},
                     {"IMPORTE", 'N', 13, 2},
                     {"PUNTEO", 'L', 1, 0},
                     {"IMPORTE2", 'N', 13, 2}});
    ds.Open();
    auto fila = [&ds](const char* cuenta, const std::string& concepto, double importe, bool elegida, double linea) {
        ds.AddRow({Value::text(cuenta), Value::text(concepto), Value::number(importe), Value::logical(elegida),
                   Value::number(linea)});
    };
    EXPECT_EQ(conceptoCobroPago(true, ds), "N/ Cobro");
    fila("4300000001", kCobro123, 600, true, 1000);
    EXPECT_EQ(conceptoCobroPago(true, ds), "N/ Cobro Fra. 123 (parcial) de 4300000001");
    fila("4300000001", ansi(u8"N/ Factura Nº   A-7 bis"), 50, true, 50);  // blanks after "º"; the word only
    fila("4300000002", "Anticipo sin factura", 10, true, 10);                 // no "º": no number
    fila("4300000002", ansi(u8"N/ Factura Nº 9"), 10, false, 10);             // not chosen
    EXPECT_EQ(conceptoCobroPago(true, ds), "N/ Cobro Fras. 123 (parcial), A-7 de 4300000001, 4300000002");
    EXPECT_EQ(conceptoCobroPago(false, ds).rfind("N/ Pago Fras. ", 0), 0u);
    // Cut to 60 characters.
    for (int i = 0; i < 6; ++i) fila("4300000002", ansi(u8"Fra. Nº 1000") + std::to_string(i), 5, true, 5);
    const std::string largo = conceptoCobroPago(true, ds);
    EXPECT_EQ(largo.size(), 60u) << largo;
    EXPECT_EQ(largo.rfind("N/ Cobro Fras. 123 (parcial), A-7, 10000, 10001", 0), 0u) << largo;
}

// Amounts ---------------------------------------------------------------------------------------------

TEST_F(CobroPagoTest, TheSumTheExpensesAndTheDifferenceDecideAceptar) {
    const std::int64_t uno = apunte("4300000001", "D", 1000, kCobro123);
    const std::int64_t dos = apunte("4300000002", "D", 250, "Beta");
    c->Alta("1", k15Abril);
    EXPECT_EQ(c->cBanco, "5720000000");
    EXPECT_EQ(c->cCtaGastos, "6260000000");
    EXPECT_EQ(c->nNumero, 43);
    c->nImporte = 995;
    c->BuscaPorCuentasTipo();
    EXPECT_EQ(c->oRSMain.RecCount(), 2);
    EXPECT_TRUE(c->lConciliarHabilitado);
    elige(uno);
    EXPECT_DOUBLE_EQ(c->nSuma, 1000);
    EXPECT_DOUBLE_EQ(c->nDiferencia, -5);
    EXPECT_EQ(c->ColorDiferencia(), 255);
    EXPECT_FALSE(c->lPuedeAceptar);
    // Expenses come out of a collection...
    c->nGastos = 5;
    c->CalculaImportes();
    EXPECT_DOUBLE_EQ(c->nSuma, 1000);
    EXPECT_DOUBLE_EQ(c->nDiferencia, 0);
    EXPECT_EQ(c->ColorDiferencia(), 16711680);
    EXPECT_TRUE(c->lPuedeAceptar);
    // ...unless they are kept apart; an expense amount needs its account.
    c->lGastosAparte = true;
    c->CalculaImportes();
    EXPECT_DOUBLE_EQ(c->nDiferencia, -5);
    c->lGastosAparte = false;
    c->cCtaGastos.clear();
    c->CalculaImportes();
    EXPECT_FALSE(c->lPuedeAceptar);
    c->cCtaGastos = "6260000000";
    // A payment adds them.
    c->lCobro = false;
    c->CalculaImportes();
    EXPECT_DOUBLE_EQ(c->nDiferencia, -10);
    c->lCobro = true;
    // A read-only user never gets the button.
    srv.setUserReadOnly(true);
    c->CalculaImportes();
    EXPECT_FALSE(c->lPuedeAceptar);
    srv.setUserReadOnly(false);
    // An operation of 0 neither.
    elige(uno);
    c->nImporte = 0;
    c->nGastos = 0;
    c->CalculaImportes();
    EXPECT_DOUBLE_EQ(c->nDiferencia, 0);
    EXPECT_FALSE(c->lPuedeAceptar);
    (void)dos;
}

// Searches --------------------------------------------------------------------------------------------

TEST_F(CobroPagoTest, TheSearchesFindTheOpenItemsOfTheSide) {
    const std::int64_t abierta = apunte("4300000001", "D", 1000, kCobro123);
    const std::int64_t conciliada = apunte("4300000002", "D", 1000, "Beta conciliada", true);
    apunte("4300000002", "D", 300, "Beta");
    const std::int64_t proveedor = apunte("4000000001", "H", 1000, "Proveedor");
    c->Alta("1", k15Abril);
    c->nImporte = 1000;
    c->BuscaPorImporte();
    EXPECT_EQ(c->nPorTipo, 0);
    ASSERT_EQ(c->oRSMain.RecCount(), 1);
    EXPECT_TRUE(fila(abierta));
    EXPECT_EQ(c->NombreCuentaActiva(), "4300000001: ACME SL");
    // The already reconciled ones too, on request.
    c->CambiaTodos(true);
    EXPECT_EQ(c->oRSMain.RecCount(), 2);
    EXPECT_TRUE(fila(conciliada, "4300000002"));
    c->CambiaTodos(false);
    // A payment looks at the credits of suppliers.
    c->CambiaTipo(false);
    ASSERT_EQ(c->oRSMain.RecCount(), 1);
    EXPECT_TRUE(fila(proveedor, "4000000001"));
    c->BuscaPorCuentasTipo();
    EXPECT_EQ(c->oRSMain.RecCount(), 1);
    EXPECT_EQ(c->nPorTipo, 2);
    c->CambiaTipo(true);
    // By account: the selector, forced.
    selector.cuenta = std::make_pair(std::string("4300000002"), std::string("Beta SA"));
    ASSERT_TRUE(c->BuscaPorCuenta());
    EXPECT_EQ(c->nPorTipo, 1);
    EXPECT_EQ(c->oRSMain.RecCount(), 1);  // the 300; the 1000 is reconciled
    c->CambiaTodos(true);
    EXPECT_EQ(c->oRSMain.RecCount(), 2);
    selector.cuenta.reset();
    EXPECT_FALSE(c->BuscaPorCuenta());
    EXPECT_EQ(c->oRSMain.RecCount(), 2);
}

// Saving ----------------------------------------------------------------------------------------------

TEST_F(CobroPagoTest, APartialCollectionOfACashBasisInvoiceRecordsWhatWasPaid) {
    const std::int64_t fac = factura("123", 8, "4300000001", "ACME", true);
    const std::int64_t linea = entero("SELECT ID FROM Apuntes WHERE Asiento = ? AND Cuenta = '4300000001'",
                                      {Value::integer(fac)});
    c->Alta("1", k15Abril);
    c->nImporte = 600;
    c->BuscaPorCuentasTipo();
    elige(fac, 600);
    EXPECT_EQ(c->cConcepto, "N/ Cobro Fra. 123 (parcial) de 4300000001");
    ASSERT_TRUE(c->lPuedeAceptar);
    CobroPago::Aceptar r = c->BtnOkClick();
    ASSERT_EQ(r.resultado, CobroPago::Resultado::Siguiente) << ui.last();
    const std::int64_t cobro = 42;
    EXPECT_EQ(lineas(cobro), "4300000001|H|1000.00|1|N/ Cobro Fra. 123 (parcial) de 4300000001|\n"
                             "4300000001|D|400.00|0|Resto " + kCobro123 + "|\n"
                             "5720000000|D|600.00|0|N/ Cobro Fra. 123 (parcial) de 4300000001|\n");
    // The item settled is reconciled on the collection's date.
    EXPECT_EQ(volcado("SELECT Punteo + 0, FecPago FROM Apuntes WHERE ID = ?", {Value::integer(linea)}),
              "1|2024-04-15|\n");
    // The rest keeps the item's due date, payment method, third party and
    // effect state (not yet in the portfolio, as a bill the portfolio holds
    // is not matched): the portfolio's pending receivables list it.
    const std::string resto = "SELECT FecVencim, FPagoID, TerceroID FROM Apuntes WHERE Asiento = 42 AND Punteo = 0 "
                              "AND Cuenta = '4300000001'";
    EXPECT_EQ(volcado(resto), "2024-03-31|2|8|\n");
    EXPECT_EQ(entero("SELECT EstadoID FROM Apuntes WHERE Asiento = 42 AND Punteo = 0 AND Cuenta = '4300000001'"), 0);
    {
        auto cartera = srv.DatasetCartera(1, kEmptyDay, kEmptyDay, kEmptyDay, kEmptyDay, true);
        ASSERT_NE(cartera, nullptr);
        bool listado = false;
        for (cartera->GoTop(); !cartera->Eof(); cartera->Skip())
            listado |= toCents(cartera->FieldGet("IMPORTE").deref().asNumber()) == 40000;
        EXPECT_TRUE(listado);
    }
    // The VAT accrues on the 600 paid, split as the invoice is, with the bank's account.
    const std::string caja = "SELECT AsientoFac, AsientoPag, FecPago, BasePago, IvaPago, CuentaBancaria FROM CriterioCaja";
    const std::string registro =
        std::to_string(fac) + "|42|2024-04-15|495.87|104.13|ES7600491500051234567892|\n";
    EXPECT_EQ(volcado(caja), registro);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = 42 AND CriterioCaja = 1"), 3);
    // Ready for the next one.
    EXPECT_EQ(c->nNumero, 43);
    EXPECT_EQ(c->oRSMain.RecCount(), 0);
    EXPECT_DOUBLE_EQ(c->nImporte, 0);
    EXPECT_EQ(c->dFecha, k15Abril);
    EXPECT_EQ(c->cBanco, "5720000000");

    // Saved again from the entry page (its lines name no invoice), it still
    // records the 600.
    auto a = srv.CargaAsiento(cobro);
    ASSERT_FALSE(a->lError) << a->cError;
    ASSERT_TRUE(a->GrabaAsiento()) << srv.cErrorMsg;
    EXPECT_EQ(volcado(caja), registro);
    EXPECT_EQ(volcado(resto), "2024-03-31|2|8|\n");

    // The rest is open: a second collection of 400 settles it.
    c->nImporte = 400;
    c->BuscaPorImporte();
    ASSERT_TRUE(fila(cobro));
    c->Conciliar();
    EXPECT_EQ(c->cConcepto, "N/ Cobro Fra. 123 de 4300000001");
    ASSERT_EQ(c->BtnOkClick().resultado, CobroPago::Resultado::Siguiente) << ui.last();
    // The rest lies on the first collection's entry; its invoice is found through that collection.
    EXPECT_EQ(volcado("SELECT AsientoFac, AsientoPag, BasePago, IvaPago FROM CriterioCaja WHERE AsientoPag = 43"),
              std::to_string(fac) + "|43|330.58|69.42|\n");
    EXPECT_EQ(entero("SELECT round(SUM(BasePago + IvaPago) * 100) FROM CriterioCaja"), 100000);
}

TEST_F(CobroPagoTest, EveryChosenCashBasisInvoiceRecordsItsPayment) {
    const std::int64_t uno = factura("123", 8, "4300000001", "ACME", true);
    const std::int64_t dos = factura("124", 9, "4300000002", "Beta", true, 100, 21);
    const std::int64_t ordinaria = factura("125", 9, "4300000002", "Beta", false, 100, 21);
    c->Alta("1", k15Abril);
    c->nImporte = 1121 + 60.5;
    c->BuscaPorCuentasTipo();
    elige(uno);
    elige(dos, 60.5, "4300000002");
    elige(ordinaria, 121, "4300000002");
    EXPECT_EQ(c->cConcepto.size(), 60u);
    EXPECT_EQ(c->cConcepto.rfind("N/ Cobro Fras. 123, 124 (parcial), 125 de 4300000001, 43", 0), 0u) << c->cConcepto;
    ASSERT_EQ(c->BtnOkClick().resultado, CobroPago::Resultado::Siguiente) << ui.last();
    EXPECT_EQ(volcado("SELECT AsientoFac, BasePago, IvaPago FROM CriterioCaja ORDER BY AsientoFac"),
              std::to_string(uno) + "|826.45|173.55|\n" + std::to_string(dos) + "|50.00|10.50|\n");
}

TEST_F(CobroPagoTest, ExpensesInsideOrApartGiveTheirLines) {
    const std::int64_t item = apunte("4300000001", "D", 1000, kCobro123);
    // Included: 995 reach the bank, 5 are expenses.
    c->Alta("1", k15Abril);
    c->nImporte = 995;
    c->nGastos = 5;
    c->cCtaGastos = "6690000000";
    c->BuscaPorImporte();
    EXPECT_EQ(c->oRSMain.RecCount(), 0);
    c->BuscaPorCuentasTipo();
    elige(item);
    ASSERT_TRUE(c->lPuedeAceptar);
    ASSERT_EQ(c->BtnOkClick().resultado, CobroPago::Resultado::Siguiente) << ui.last();
    const std::string d = "N/ Cobro Fra. 123 de 4300000001";
    EXPECT_EQ(lineas(42), "4300000001|H|1000.00|1|" + d + "|\n6690000000|D|5.00|0|Gastos " + d +
                              "|\n5720000000|D|995.00|0|" + d + "|\n");
    // The expense account is remembered for the next time.
    EXPECT_EQ(srv.CuentaGtosCobPag(), "6690000000");

    // Apart: the operation is the whole 1,000; the bank pays the 5 on its own.
    const std::int64_t otro = apunte("4300000001", "D", 1000, kCobro123);
    c->nImporte = 1000;
    c->nGastos = 5;
    c->cCtaGastos = "6260000000";
    c->lGastosAparte = true;
    c->BuscaPorImporte();
    elige(otro);
    ASSERT_TRUE(c->lPuedeAceptar);
    ASSERT_EQ(c->BtnOkClick().resultado, CobroPago::Resultado::Siguiente) << ui.last();
    EXPECT_EQ(lineas(44), "4300000001|H|1000.00|1|" + d + "|\n5720000000|D|1000.00|0|" + d +
                              "|\n6260000000|D|5.00|0|Gastos " + d + "|\n5720000000|H|5.00|0|Gastos " + d + "|\n");
}

TEST_F(CobroPagoTest, APaymentDebitsTheSupplierAndCreditsTheBank) {
    const std::int64_t item = apunte("4000000001", "H", 300, ansi(u8"S/ Factura Nº A-7 de Proveedor"));
    c->Alta("1", k15Abril);
    c->CambiaTipo(false);
    c->nImporte = 302;
    c->nGastos = 2;
    c->BuscaPorCuentasTipo();
    elige(item, -1, "4000000001");
    ASSERT_TRUE(c->lPuedeAceptar);
    ASSERT_EQ(c->BtnOkClick().resultado, CobroPago::Resultado::Siguiente) << ui.last();
    const std::string d = "N/ Pago Fra. A-7 de 4000000001";
    EXPECT_EQ(lineas(42), "4000000001|D|300.00|1|" + d + "|\n6260000000|D|2.00|0|Gastos " + d +
                              "|\n5720000000|H|302.00|0|" + d + "|\n");
}

// A row chosen at 0 would be settled with no money of this operation while
// its account still owes it: the entry settles items whole, so the save is
// refused and nothing is written ("Descartar" marks such an item by hand).
TEST_F(CobroPagoTest, ARowChosenAtZeroIsNotSettledWithoutALine) {
    const std::int64_t uno = apunte("4300000001", "D", 1000, kCobro123);
    const std::int64_t dos = apunte("4300000002", "D", 70, "Beta");
    const std::int64_t apuntes = entero("SELECT COUNT(*) FROM Apuntes");
    c->Alta("1", k15Abril);
    c->nImporte = 1000;
    c->BuscaPorCuentasTipo();
    elige(uno);
    elige(dos, 0, "4300000002");
    ASSERT_EQ(c->BtnOkClick().resultado, CobroPago::Resultado::Fallo);
    EXPECT_NE(ui.last().find(ansi(u8"El asiento salda 70,00 de la cuenta 4300000002 y sólo lleva 0,00 de esa cuenta "
                                  u8"al Haber")),
              std::string::npos)
        << ui.last();
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), apuntes);
    EXPECT_EQ(volcado("SELECT Punteo + 0, FecPago FROM Apuntes WHERE Cuenta LIKE '430%' AND Asiento IN (?, ?)",
                      {Value::integer(uno), Value::integer(dos)}),
              "0||\n0||\n");
}

TEST_F(CobroPagoTest, TheChecksOfAcceptingStopWithTheirMessages) {
    const std::int64_t item = apunte("4300000001", "D", 1000, kCobro123);
    auto preparado = [&] {
        c->Alta("1", k15Abril);
        c->nImporte = 1000;
        c->BuscaPorImporte();
        elige(item);
        ASSERT_TRUE(c->lPuedeAceptar);
    };
    const std::int64_t apuntes = entero("SELECT COUNT(*) FROM Apuntes");

    preparado();
    c->dFecha = dayNumber(2025, 2, 1);  // outside the working range
    CobroPago::Aceptar r = c->BtnOkClick();
    EXPECT_EQ(r.foco, CobroPago::Foco::Fecha);
    EXPECT_EQ(ui.last(), ansi(u8"Fecha fuera del rango establecido para la empresa. Ver opción:") +
                             "\r\n\r\n'Fichero->Rango de trabajo'");

    db().Execute("UPDATE Config SET FecRangoIni = '2020-01-01', FecRangoFin = '2026-12-31'");
    ASSERT_TRUE(srv.oRSConfig().Refresh());
    c->dFecha = dayNumber(2026, 1, 10);
    r = c->BtnOkClick();
    EXPECT_EQ(r.foco, CobroPago::Foco::Fecha);
    EXPECT_EQ(ui.last(), ansi(u8"No se permiten apuntes fuera del año actual, anterior o posterior al periodo activo"));

    // A year before is refused, as the entry object refuses it; a year after asks, No stops.
    c->dFecha = dayNumber(2023, 12, 20);
    r = c->BtnOkClick();
    EXPECT_EQ(r.resultado, CobroPago::Resultado::Parado);
    EXPECT_EQ(r.foco, CobroPago::Foco::Fecha);
    EXPECT_NE(ui.messages.back().kind, "yesno");
    EXPECT_EQ(ui.last(), ansi(u8"Fecha inválida: el año ha de ser igual o mayor que el de la empresa"));
    c->dFecha = dayNumber(2025, 1, 20);
    r = c->BtnOkClick();
    EXPECT_EQ(ui.last().rfind(ansi(u8"¡Atención! La fecha del apunte es posterior al periodo activo."), 0), 0u);
    EXPECT_EQ(r.resultado, CobroPago::Resultado::Parado);

    // An expense account that does not exist, before the later-year question.
    c->nImporte = 1000;
    c->nGastos = 5;
    c->lGastosAparte = true;
    c->cCtaGastos = "6269999999";
    c->CalculaImportes();
    ASSERT_TRUE(c->lPuedeAceptar);
    ui.messages.clear();
    r = c->BtnOkClick();
    EXPECT_EQ(r.foco, CobroPago::Foco::Gastos);
    EXPECT_EQ(ui.last(), "Cuenta de gastos o comisiones incorrecta");
    EXPECT_EQ(ui.messages.size(), 1u);
    c->nGastos = 0;
    c->cCtaGastos = "6260000000";

    // A negative amount to settle is refused as typed, and again on accepting.
    c->dFecha = k15Abril;
    ASSERT_TRUE(fila(item));
    ASSERT_TRUE(c->oRSMain.FieldPut("IMPORTE", Value::number(-200)));
    ASSERT_TRUE(c->oRSMain.Update());
    EXPECT_FALSE(c->CompruebaImportes());
    EXPECT_EQ(ui.last(), "El importe a conciliar no puede ser negativo");
    EXPECT_DOUBLE_EQ(c->oRSMain.FieldGet("IMPORTE").deref().asNumber(), 1000);
    EXPECT_TRUE(c->CompruebaImportes());
    c->nImporte = -200;
    ASSERT_TRUE(c->oRSMain.FieldPut("IMPORTE", Value::number(-200)));
    ASSERT_TRUE(c->oRSMain.Update());
    c->CalculaImportes();
    ASSERT_TRUE(c->lPuedeAceptar);
    r = c->BtnOkClick();
    EXPECT_EQ(r.foco, CobroPago::Foco::Lista);
    EXPECT_EQ(ui.last(), "El importe a conciliar no puede ser negativo");

    // More than the item's amount leaves the entry unbalanced: the entry says so.
    c->nImporte = 1200;
    ASSERT_TRUE(c->oRSMain.FieldPut("IMPORTE", Value::number(1200)));
    ASSERT_TRUE(c->oRSMain.Update());
    c->CalculaImportes();
    r = c->BtnOkClick();
    EXPECT_EQ(r.resultado, CobroPago::Resultado::Fallo);
    EXPECT_NE(ui.last().find("No coinciden las sumas de Debe y Haber"), std::string::npos) << ui.last();
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), apuntes);
    EXPECT_EQ(entero("SELECT Punteo FROM Apuntes WHERE Asiento = ? AND Cuenta = '4300000001'",
                     {Value::integer(item)}),
              0);
}

// Reconciliation kept and undone ----------------------------------------------------------------------

TEST_F(CobroPagoTest, ACollectedInvoiceSavedAgainStaysCollectedUntilItsAmountChanges) {
    const std::int64_t fac = factura("123", 8, "4300000001", "ACME", false);
    c->Alta("1", k15Abril);
    c->nImporte = 1000;
    c->BuscaPorCuentasTipo();
    elige(fac);
    ASSERT_EQ(c->BtnOkClick().resultado, CobroPago::Resultado::Siguiente) << ui.last();
    const std::int64_t cobro = entero("SELECT MAX(Asiento) FROM Apuntes");
    const std::string item = "SELECT Punteo + 0, FecPago, PunteoAsiento FROM Apuntes WHERE Asiento = ? AND "
                             "Cuenta = '4300000001'";
    const std::string cobrado = "1|2024-04-15|" + std::to_string(cobro) + "|\n";
    ASSERT_EQ(volcado(item, {Value::integer(fac)}), cobrado);
    const std::string lineasCobro = lineas(cobro);

    // Saved again with another description: still collected, not offered again.
    auto f = srv.CargaFactura(fac);
    ASSERT_FALSE(f->lError) << f->cError;
    f->cConcepto = ansi(u8"N/ Factura Nº 123 de ACME (revisada)");
    ui.messages.clear();
    ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    EXPECT_EQ(volcado(item, {Value::integer(fac)}), cobrado);
    c->nImporte = 1000;
    c->BuscaPorImporte();
    EXPECT_FALSE(fila(fac));

    // Its amount changed while the collection stands: refused, naming the
    // collection; the item keeps it. Without the collection it saves, open.
    f->nTrasImp1 = 100;
    f->nBase1 = 100;
    f->nIva1 = 21;
    f->nPago1 = 121;
    EXPECT_FALSE(f->GrabarFactura());
    EXPECT_NE(ui.last().find(ansi(u8"El apunte de la cuenta 4300000001 por 1.000,00 del asiento ") + std::to_string(fac) +
                             ansi(u8" está saldado por el asiento ") + std::to_string(cobro)),
              std::string::npos)
        << ui.last();
    EXPECT_EQ(volcado(item, {Value::integer(fac)}), cobrado);
    EXPECT_EQ(lineas(cobro), lineasCobro);
    ASSERT_TRUE(srv.BorraAsiento(cobro)) << srv.cErrorMsg;
    ASSERT_TRUE(f->GrabarFactura()) << srv.cErrorMsg;
    EXPECT_EQ(volcado(item, {Value::integer(fac)}), "0|||\n");
    c->nImporte = 121;
    c->BuscaPorImporte();
    EXPECT_TRUE(fila(fac));
}

TEST_F(CobroPagoTest, DeletingACollectionReopensExactlyTheItemsItSettled) {
    // Each way a collection goes: on its own (journal, session page,
    // invoice list) or with its journal's day.
    const std::vector<std::pair<const char*, std::function<bool(std::int64_t)>>> borrados = {
        {"entry", [&](std::int64_t a) { return srv.BorraAsiento(a); }},
        {"day", [&](std::int64_t) { return srv.BorraDiario("1", k15Abril); }},
    };
    for (const auto& [como, borra] : borrados) {
        SCOPED_TRACE(como);
        db().Execute("DELETE FROM Apuntes");
        const std::int64_t uno = apunte("4300000001", "D", 1000, kCobro123);
        const std::int64_t dos = apunte("4300000002", "D", 70, "Beta");
        const std::int64_t mano = apunte("4300000002", "D", 30, "Beta a mano");
        ASSERT_TRUE(srv.CambiaEstadoConc(
            entero("SELECT ID FROM Apuntes WHERE Asiento = ? AND Cuenta = '4300000002'", {Value::integer(mano)}), true,
            test::k1Marzo));
        c->Alta("1", k15Abril);
        c->nImporte = 1070;
        c->BuscaPorCuentasTipo();
        elige(uno);
        elige(dos, -1, "4300000002");
        ASSERT_EQ(c->BtnOkClick().resultado, CobroPago::Resultado::Siguiente) << ui.last();
        const std::int64_t cobro = entero("SELECT MAX(Asiento) FROM Apuntes");
        // The settled item's entry saved again in the journal keeps what settled it.
        auto a = srv.CargaAsiento(uno);
        ASSERT_FALSE(a->lError) << a->cError;
        ASSERT_TRUE(a->GrabaAsiento()) << srv.cErrorMsg;
        const std::string items = "SELECT Asiento, Punteo + 0, FecPago FROM Apuntes WHERE Asiento IN (?, ?, ?) AND "
                                  "Cuenta LIKE '430%' ORDER BY Asiento";
        const Params p = {Value::integer(uno), Value::integer(dos), Value::integer(mano)};
        ASSERT_EQ(volcado(items, p), std::to_string(uno) + "|1|2024-04-15|\n" + std::to_string(dos) +
                                         "|1|2024-04-15|\n" + std::to_string(mano) + "|1|2024-03-01|\n");

        ASSERT_TRUE(borra(cobro)) << srv.cErrorMsg;
        EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = ?", {Value::integer(cobro)}), 0);
        // Its items are open again; the one reconciled by hand stays.
        EXPECT_EQ(volcado(items, p), std::to_string(uno) + "|0||\n" + std::to_string(dos) + "|0||\n" +
                                         std::to_string(mano) + "|1|2024-03-01|\n");
    }
}

// Descartar, the bank account, the bank mode ------------------------------------------------------------

TEST_F(CobroPagoTest, DescartarReconcilesTheLineAtOnce) {
    const std::int64_t item = apunte("4300000001", "D", 1000, kCobro123);
    db().Execute("UPDATE Apuntes SET FecVencim = '2024-03-31' WHERE Asiento = ? AND Cuenta = '4300000001'",
                 {Value::integer(item)});
    c->Alta("1", k15Abril);
    c->BuscaPorCuentasTipo();
    ASSERT_TRUE(fila(item));
    c->Conciliar();
    EXPECT_FALSE(c->Descartar());
    EXPECT_EQ(ui.last(), ansi(u8"Sólo puede descartar registros que no estén conciliados"));
    c->Conciliar();
    EXPECT_FALSE(c->Descartar());  // the question answered No
    EXPECT_EQ(ui.messages.back().kind, "yesno");
    EXPECT_EQ(c->oRSMain.RecCount(), 1);
    ui.answers = {true};
    EXPECT_TRUE(c->Descartar());
    EXPECT_EQ(c->oRSMain.RecCount(), 0);
    EXPECT_EQ(volcado("SELECT Punteo + 0, FecPago FROM Apuntes WHERE Asiento = ? AND Cuenta = '4300000001'",
                      {Value::integer(item)}),
              "1|2024-03-31|\n");
}

TEST_F(CobroPagoTest, ABankAccountOutsideGroup57IsTakenOnlyAfterTheQuestion) {
    c->Alta("1", k15Abril);
    c->cBanco = "4300000001";
    EXPECT_FALSE(c->SalidaBanco(false));
    EXPECT_EQ(ui.last(), ansi(u8"Atención no ha seleccionado una cuenta del grupo 57. Es correcto"));
    EXPECT_EQ(c->cBanco, "");
    ui.answers = {true};
    c->cBanco = "4300000001";
    EXPECT_TRUE(c->SalidaBanco(false));
    EXPECT_EQ(c->cBanco, "4300000001");
    EXPECT_EQ(c->cNomBanco, "ACME SL");
    // A short code of group 57 is widened.
    ui.messages.clear();
    c->cBanco = "5720";
    EXPECT_TRUE(c->SalidaBanco(false));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(c->cBanco, "5720000000");
}

TEST_F(CobroPagoTest, InBankModeTheEntryGoesBackUnsaved) {
    const std::int64_t item = apunte("4300000001", "D", 1000, kCobro123);
    MovimientoBanco m;
    m.fecha = k15Abril;
    m.diario = "4";
    m.cuenta = "5720000000";
    m.importe = 1000;
    m.ingreso = true;
    c->DesdeBancos(m);
    EXPECT_EQ(c->cCaption, "Cobro");
    EXPECT_FALSE(c->lTipoHabilitado);
    EXPECT_FALSE(c->lBancoHabilitado);
    EXPECT_EQ(c->cDiario, "4");
    // The items of the movement's amount are there to choose.
    ASSERT_TRUE(fila(item));
    c->Conciliar();
    const std::int64_t apuntes = entero("SELECT COUNT(*) FROM Apuntes");
    ASSERT_EQ(c->BtnOkClick().resultado, CobroPago::Resultado::Banco);
    ASSERT_NE(c->oAsiento, nullptr);
    EXPECT_EQ(c->oAsiento->NumLineas(), 2);
    EXPECT_EQ(c->oAsiento->cDiario, "4");
    EXPECT_EQ(c->oAsiento->aPunteos.size(), 1u);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), apuntes);
    // A payment movement.
    m.ingreso = false;
    c->DesdeBancos(m);
    EXPECT_EQ(c->cCaption, "Pago");
    EXPECT_FALSE(c->lCobro);
}

}  // namespace
