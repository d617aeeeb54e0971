// The data services' other processes on a real company file: creating
// remittances, the portfolio's data sets and configuration check, account
// reassignment, the collection-expenses account, bank-rule priorities and
// the amortization rows of assets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "services/cartera.h"
#include "services/cartera_fixture.h"

using namespace tallyra;
using test::k1Abril;
using test::k1Marzo;
using test::k2Mayo;

namespace {

using Vs = std::vector<std::string>;

// Builds on the portfolio fixture and adds two helpers that read values back through SQL, so the
// assertions check what was stored in the company file rather than what a service method returned.
class ProcesosTest : public test::CarteraTest {
protected:
    // Maps a NULL RemesaID to 0 with IFNULL, so an effect outside every remittance compares equal
    // to 0 in the tests.
    std::int64_t remesaDe(std::int64_t id) {
        return entero("SELECT IFNULL(RemesaID, 0) FROM Apuntes WHERE ID = ?", {Value::integer(id)});
    }

    // The values of one column of a data set, as text.
    static Vs columna(DataSet& ds, const char* campo) {
        // Text values are kept as they are. Any other value goes through asInteger, so this helper
        // is meant for id, state and period columns, not amounts.
        Vs out;
        // The loop ends with the cursor at Eof. A caller that reads a field afterwards must
        // reposition first, which is why the tests call GoTop or GoTo before FieldGet.
        for (ds.GoTop(); !ds.Eof(); ds.Skip()) {
            const Value v = ds.FieldGet(campo).deref();
            out.push_back(v.isText() ? v.asText() : std::to_string(v.asInteger()));
        }
        return out;
    }
};

// Remittances -----------------------------------------------------------------------------------

TEST_F(ProcesosTest, NewRemittanceTakesEveryEligibleEffectAndNothingElse) {
    // Nine effects, each built to test one reason for being taken or left out. Only the first two
    // are expected to join the new remittance.
    const std::int64_t gestionar = efecto("4300000001", 100, 6, 1);
    const std::int64_t aceptado = efecto("4400000001", 200, 13, 3);
    const std::int64_t porAceptar = efecto("4300000001", 10, 6, 2);
    const std::int64_t retenido = efecto("4300000001", 11, 6, 1);
    const std::int64_t pagado = efecto("4300000001", 12, 6, 1);
    const std::int64_t remesado = efecto("4300000001", 13, 6, 1);
    const std::int64_t transferencia = efecto("4300000001", 14, 2, 1);
    // Its due date of 10 January 2025 is outside the range of the first call. Only the later call,
    // with an explicit January 2025 due range, takes it.
    const std::int64_t tarde = efecto("4300000001", 15, 6, 1, dayNumber(2025, 1, 10));
    const std::int64_t confirming = efecto("4000000001", 300, 15, 0);
    // Each of these three updates makes one otherwise eligible effect ineligible: held, already
    // paid, and already in remittance 99.
    db().Execute("UPDATE Apuntes SET Retenido = 1 WHERE ID = ?", {Value::integer(retenido)});
    db().Execute("UPDATE Apuntes SET FecPago = '2024-03-05' WHERE ID = ?", {Value::integer(pagado)});
    db().Execute("UPDATE Apuntes SET RemesaID = 99 WHERE ID = ?", {Value::integer(remesado)});
    // A hand-built portfolio line on 4310000000 with an eligible state. The test expects it to
    // stay out of the remittance (checked through subcuenta).
    db().Execute("INSERT INTO Apuntes (Asiento, Fecha, Cuenta, Concepto, Tipo, Importe, FPagoID, FecVencim, EstadoID) "
                 "VALUES (5, '2024-03-01', '4310000000', 'Cartera', 'D', 16, 6, '2024-04-01', 1)");
    const std::int64_t subcuenta = db().LastInsertRowId();

    // The return value is the number of effects placed, here gestionar and aceptado. It is not the
    // id of the remittance.
    EXPECT_EQ(srv.NuevaRemesa(1, k1Abril), 2);
    // The new remittance is found as the highest RemesaID, because NuevaRemesa returns a count.
    const std::int64_t primera = entero("SELECT MAX(RemesaID) FROM Remesas");
    EXPECT_EQ(remesaDe(gestionar), primera);
    EXPECT_EQ(remesaDe(aceptado), primera);
    for (std::int64_t id : {porAceptar, retenido, pagado, transferencia, tarde, confirming, subcuenta})
        EXPECT_EQ(remesaDe(id), 0) << id;
    // An effect already in remittance 99 keeps that remittance and is not taken again.
    EXPECT_EQ(remesaDe(remesado), 99);
    Row r = db().QueryRow("SELECT Operacion, Fecha, BancoID, FecEnviada FROM Remesas WHERE RemesaID = ?",
                          {Value::integer(primera)});
    EXPECT_EQ(r[0].deref().asInteger(), 1);
    EXPECT_EQ(r[1].deref().asDay(), k1Abril);
    // A new remittance has no sent date yet, so FecEnviada reads back as kEmptyDay.
    EXPECT_EQ(r[3].deref().asDay(), kEmptyDay);

    // Nothing left: 0 and no row kept; a payable operation takes its own kind.
    const std::int64_t filas = entero("SELECT COUNT(*) FROM Remesas");
    // Calls that find nothing return 0. The row count checked below shows that no empty remittance
    // header is left behind.
    EXPECT_EQ(srv.NuevaRemesa(2), 0);
    EXPECT_EQ(srv.NuevaRemesa(5), 0);
    EXPECT_EQ(srv.NuevaRemesa(6), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Remesas"), filas);
    // Operation 3 takes the confirming effect into a remittance created after the first one.
    EXPECT_EQ(srv.NuevaRemesa(3, k2Mayo, 1), 1);
    EXPECT_GT(remesaDe(confirming), primera);
    // A later due-date range takes the late one.
    EXPECT_EQ(srv.NuevaRemesa(1, k2Mayo, 1, kEmptyDay, kEmptyDay, dayNumber(2025, 1, 1), dayNumber(2025, 1, 31)), 1);
    EXPECT_NE(remesaDe(tarde), 0);
    // None of the NuevaRemesa calls above, including those that found nothing, showed a message.
    EXPECT_EQ(ui.messages.size(), 0u);

    // The remittances of an operation, and the pending ones.
    DataSet ds;
    // Operation 1 now has two remittances, the first one and the late one, so the Fecha column has
    // two values.
    ASSERT_TRUE(srv.DatasetRemesa(ds, 1));
    EXPECT_EQ(columna(ds, "Fecha").size(), 2u);
    // The test reads a positive FieldPos as meaning the column is present.
    EXPECT_GT(ds.FieldPos("Observ"), 0);
    // Between 2 May and 31 December only the late remittance of operation 1 falls. The first one
    // is dated 1 April.
    EXPECT_EQ(srv.DatasetRemesa(1, k2Mayo, dayNumber(2024, 12, 31))->RecCount(), 1);
    EXPECT_EQ(srv.DatasetRemesa(3)->RecCount(), 1);
    db().Execute("UPDATE Remesas SET FecEnviada = '2024-04-02', FecCobrada = '2024-04-03', "
                 "FecVencida = '2024-04-04' WHERE RemesaID = ?",
                 {Value::integer(primera)});
    // Once the first remittance is marked sent, collected and expired, the pending-only form (last
    // argument true) counts just the late one.
    EXPECT_EQ(srv.DatasetRemesa(1, kEmptyDay, kEmptyDay, true)->RecCount(), 1);
}

// Portfolio data sets ---------------------------------------------------------------------------

TEST_F(ProcesosTest, PortfolioDataSets) {
    // Effects a, b and c all belong to the customer side with different states and issue dates.
    // pago belongs to the payable side.
    const std::int64_t a = efecto("4300000001", 100, 6, 0, k1Abril, dayNumber(2024, 3, 2));
    const std::int64_t b = efecto("4400000001", 50, 13, 6, k1Abril, k1Marzo);
    const std::int64_t c = efecto("4300000001", 70, 6, 8, k2Mayo, dayNumber(2024, 2, 1));
    const std::int64_t pago = efecto("4000000001", 30, 15, 4);
    // The effect with an unknown payment method appears in none of the lists checked below.
    efecto("4300000001", 20, 77);  // a payment method that does not exist
    db().Execute("UPDATE Apuntes SET FecPago = '2024-04-01' WHERE ID = ?", {Value::integer(a)});
    db().Execute("UPDATE Apuntes SET Importe = 50.005 WHERE ID = ?", {Value::integer(b)});  // stored unrounded

    // The expected order is c, b, a, so the effect due on 2 May comes before the two due on 1
    // April.
    auto cobros = srv.DatasetCartera(1);
    EXPECT_EQ(columna(*cobros, "Id"), (Vs{std::to_string(c), std::to_string(b), std::to_string(a)}));
    // columna left the cursor at Eof, so it must be moved back to the first row (c) before reading
    // its fields.
    cobros->GoTop();
    EXPECT_EQ(cobros->FieldGet("Nombre").deref().asText(), "Cliente Uno");
    EXPECT_EQ(cobros->FieldGet("FormPago").deref().asText(), "Recibo domiciliado");
    // c was created with state 8, which the data set names "Incobrable".
    EXPECT_EQ(cobros->FieldGet("EstadoEfecto").deref().asText(), "Incobrable");
    EXPECT_EQ(cobros->FieldGet("TIPOEFECTO").deref().asText(), ansi(u8"Recibos y pagarés"));
    EXPECT_TRUE(cobros->FieldGet("EfectoComercial").deref().asLogical());
    EXPECT_EQ(cobros->FieldGet("Importe").deref().asNumber(), 70);
    // Row 2 is b in the order checked above.
    cobros->GoTo(2);
    EXPECT_EQ(cobros->FieldGet("Importe").deref().asNumber(), 50.01);

    DataSet ds;
    // The true flag leaves out a, which has FecPago set, and keeps the other two.
    srv.DatasetCartera(ds, 1, kEmptyDay, kEmptyDay, kEmptyDay, kEmptyDay, true);
    EXPECT_EQ(ds.RecCount(), 2);  // the paid one is left out
    // Each of the two trailing filters in these calls narrows the list to one effect: a here and b
    // in the next call.
    srv.DatasetCartera(ds, 1, kEmptyDay, kEmptyDay, kEmptyDay, kEmptyDay, false, std::nullopt, 0);
    EXPECT_EQ(columna(ds, "Id"), Vs{std::to_string(a)});
    srv.DatasetCartera(ds, 1, kEmptyDay, kEmptyDay, kEmptyDay, kEmptyDay, false, 1);
    EXPECT_EQ(columna(ds, "Id"), Vs{std::to_string(b)});
    // The pair k2Mayo..k2Mayo matches only c, the effect due on 2 May.
    srv.DatasetCartera(ds, 1, kEmptyDay, kEmptyDay, k2Mayo, k2Mayo);
    EXPECT_EQ(columna(ds, "Id"), Vs{std::to_string(c)});

    // Payables: state 4 is a payment management.
    srv.DatasetCartera(ds, 2);
    // Operation 2 lists only the payable effect.
    EXPECT_EQ(columna(ds, "Id"), Vs{std::to_string(pago)});
    EXPECT_EQ(columna(ds, "EstadoEfecto"), Vs{ansi(u8"Gestión de pago")});

    // The candidates of a merge: the account's returned and doubtful effects.
    ASSERT_TRUE(srv.DatasetCarteraFusion(ds, "4300000001"));
    EXPECT_EQ(columna(ds, "Id"), Vs{std::to_string(c)});
    EXPECT_EQ(columna(ds, "Estado"), Vs{"1"});
    // An account with no candidates makes the call return false. The data set still carries its
    // seven columns.
    EXPECT_FALSE(srv.DatasetCarteraFusion(ds, "4300000002"));
    EXPECT_EQ(ds.FCount(), 7);
}

// The configuration check ------------------------------------------------------------------------

TEST_F(ProcesosTest, PortfolioConfigurationCheck) {
    // m starts non-empty so the test can show that a passing check clears it.
    std::string m = "x";
    EXPECT_TRUE(srv.ValidaCartera(m));
    EXPECT_EQ(m, "");

    // One account is blanked, one names a code missing from the chart, and tax type 99 does not
    // exist. With two grouping accounts deleted, five CRLF-ended lines come back in exactly this
    // order.
    config("CtaIntDtoEfe = '', CtaIngExtDevEfe = '7629999999', TipIvaBco = 99");
    db().Execute("DELETE FROM CtasAgrup WHERE Codigo IN ('4317', '4112')");
    EXPECT_FALSE(srv.ValidaCartera(m));
    EXPECT_EQ(m, ansi(u8"No se encontró la cuenta contable para Ingresos extraordinarios por devolución de efectos "
                      u8"7629999999\r\n"
                      u8"No está definida la cuenta contable para Intereses por descuento de efectos\r\n"
                      u8"No se encontró el tipo de IVA soportado para operaciones bancarias99\r\n"
                      u8"No se encontra la cuenta de agrupación 4317 (Ef. Com. renegociados:)\r\n"
                      u8"No se encontra la cuenta de agrupación 4112 (Ef. Com. gestión pago:)\r\n"));

    // The grouping accounts are still deleted from the previous step, so the comparison cuts the
    // message at the first "No se encontra" line and checks only the four lines before it.
    config("CtaIngExtDevEfe = '', CtaIntDtoEfe = '6653000000', CtaSerBcoSim = '', CtaDeuEfeDes = '', TipIvaBco = 0");
    EXPECT_FALSE(srv.ValidaCartera(m));
    EXPECT_EQ(m.substr(0, m.find("No se encontra")),
              ansi(u8"No esta definida la cuenta contable para Ingresos extraordinarios por devolución de efectos\r\n"
                   u8"No está definida la cuenta contable para servicios bancarios y similares\r\n"
                   u8"No está definida la cuenta contable para Deudas por efectos descontados\r\n"
                   u8"No está definido el tipo de IVA soportado para operaciones bancarias\r\n"));
    // The check depends on this table of effect operation accounts, which holds 17 entries.
    EXPECT_EQ(TEFECTOOPERCUENTAS().size(), 17u);
}

// Account reassignment ------------------------------------------------------------------------------

TEST_F(ProcesosTest, ReassignmentMovesTheLinesInRangeAndTheBalancesFollow) {
    // Adds a second customer as the destination, plus two invoices naming the origin: number 50 in
    // March, inside the range, and number 51 in November, outside it.
    ASSERT_TRUE(db().ExecuteScript(
        "INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000002', 'Cliente Dos', 'D');"
        "INSERT INTO Facturas (Asiento, Tipo, Fecha, Sujeto, CtaSujeto, TrasCta1) VALUES "
        "(50, 'R', '2024-03-10', 8, '4300000001', '7000000000'), (51, 'R', '2024-11-10', 8, '4300000001', '');"));
    // 100 on the debit side on 1 March, 40 issued on 10 November, and a 25 credit on 20 March give
    // a total of 100 + 40 − 25 = 115.
    efecto("4300000001", 100);                                                 // 1 March, debit
    efecto("4300000001", 40, 6, 0, k1Abril, dayNumber(2024, 11, 10));         // outside the range
    db().Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) VALUES "
                 "(60, '1', '2024-03-20', '4300000001', 'Cobro', 'H', 25)");
    const double total = saldo("4300000001");
    EXPECT_EQ(total, 115);

    // Only the debit lines of March.
    ASSERT_TRUE(srv.ReasignaCuenta("4300000001", "4300000002", k1Marzo, dayNumber(2024, 3, 31), false, false, 2));
    EXPECT_EQ(saldo("4300000002"), 100);
    EXPECT_EQ(saldo("4300000001"), 15);
    // The rest of March, the invoices and the third parties, and an origin still in use kept.
    ASSERT_TRUE(srv.ReasignaCuenta("4300000001", "4300000002", k1Marzo, dayNumber(2024, 3, 31), true, true));
    EXPECT_EQ(saldo("4300000002"), 75);
    EXPECT_EQ(saldoLineas("4300000002"), 75);
    EXPECT_EQ(saldo("4300000001"), 40);
    EXPECT_EQ(saldoLineas("4300000001"), 40);
    EXPECT_EQ(srv.cErrorMsg, "Cuenta 4300000001 con movimientos. No se puede borrar.");
    EXPECT_TRUE(srv.ExisteCuenta("4300000001"));
    EXPECT_EQ(valor("SELECT CtaSujeto FROM Facturas WHERE Asiento = 50").asText(), "4300000002");
    EXPECT_EQ(valor("SELECT CtaSujeto FROM Facturas WHERE Asiento = 51").asText(), "4300000001");
    EXPECT_EQ(valor("SELECT CuentaCliente FROM Terceros WHERE Codigo = 8").asText(), "4300000002");

    // The whole year: nothing is left on the origin, which goes.
    ASSERT_TRUE(srv.ReasignaCuenta("4300000001", "4300000002", kEmptyDay, kEmptyDay, true, false));
    EXPECT_EQ(srv.cErrorMsg, "");
    EXPECT_FALSE(srv.ExisteCuenta("4300000001"));
    EXPECT_EQ(saldo("4300000002"), total);
    // The wait indicator was shown at least once and its nesting came back to zero, so every begin
    // had a matching end.
    EXPECT_EQ(ui.waitDepth, 0);
    EXPECT_GT(ui.maxWaitDepth, 0);

    // A destination that is not in the chart, or the origin itself, is refused.
    EXPECT_FALSE(srv.ReasignaCuenta("4300000002", "4300000009", kEmptyDay, kEmptyDay, false, false));
    EXPECT_NE(ui.last().find("No existe la cuenta destino 4300000009"), std::string::npos);
    EXPECT_FALSE(srv.ReasignaCuenta("4300000002", "4300000002", kEmptyDay, kEmptyDay, true, false));
    EXPECT_NE(ui.last().find(ansi(u8"Error en Tallyra: Reasignación de cuenta contable")), std::string::npos);
    EXPECT_EQ(saldo("4300000002"), total);
    EXPECT_TRUE(srv.ExisteCuenta("4300000002"));
}

// A bank account reassigned for one kind of invoice: the lines move, and
// every invoice whose entry's lines moved follows them, of either kind, so
// that saving it again books what its lines say; the range of invoices
// chooses among those with no line on the account. What an invoice still
// names is kept.
TEST_F(ProcesosTest, InvoicesFollowTheirReassignedLines) {
    // Invoices 80 (R) and 81 (S) have entry lines: a debit on the old bank for 80 and a credit on
    // it for 81. Invoices 82 and 83 have no lines, so only the range arguments decide for them.
    ASSERT_TRUE(db().ExecuteScript(
        "INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('5720000002', 'Banco viejo', 'D'), "
        "('5720000003', 'Banco nuevo', 'D'), ('4000000001', 'Proveedor', 'H');"
        "INSERT INTO Facturas (Asiento, Tipo, Fecha, Sujeto, CtaSujeto, PagoDirect, CtaDirect) VALUES "
        "(80, 'R', '2024-03-10', 8, '4300000001', 1, '5720000002'), (81, 'S', '2024-03-11', 8, '4000000001', 1, "
        "'5720000002'), (82, 'R', '2024-03-12', 8, '4300000001', 0, '5720000002'), "
        "(83, 'S', '2024-03-13', 8, '4000000001', 0, '5720000002');"
        "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) VALUES "
        "(80, '1', '2024-03-10', '5720000002', 'Cobro', 'D', 121), (80, '1', '2024-03-10', '4300000001', 'Cobro', 'H', 121), "
        "(81, '1', '2024-03-11', '4000000001', 'Pago', 'D', 60), (81, '1', '2024-03-11', '5720000002', 'Pago', 'H', 60);"));
    // Returns "entry:CtaDirect" pairs for invoices 80 to 83 in entry order, so the whole state
    // fits in one string comparison.
    auto directas = [&] {
        return valor("SELECT group_concat(Asiento || ':' || CtaDirect, ' ') FROM (SELECT * FROM Facturas WHERE "
                     "Asiento BETWEEN 80 AND 83 ORDER BY Asiento)")
            .asText();
    };
    // Debit lines only: the issued invoice's collection moves, the received
    // one's payment (a credit) stays, and so do their invoices.
    ASSERT_TRUE(srv.ReasignaCuenta("5720000002", "5720000003", k1Marzo, dayNumber(2024, 3, 31), false, false, 2, 3));
    // Only 80's debit line moves, and its invoice follows it. Of the two invoices without lines,
    // the value 3 moves 83 and leaves 82.
    EXPECT_EQ(directas(), "80:5720000003 81:5720000002 82:5720000002 83:5720000003");
    // "Emitidas": the received invoice's payment moves and its invoice with it.
    ASSERT_TRUE(srv.ReasignaCuenta("5720000002", "5720000003", k1Marzo, dayNumber(2024, 3, 31), true, false, 1, 2));
    // With both sides included, 81's credit moves and its invoice follows, and the value 2 moves
    // 82. The balances become 0 and 121 − 60 = 61.
    EXPECT_EQ(directas(), "80:5720000003 81:5720000003 82:5720000003 83:5720000003");
    EXPECT_EQ(saldoLineas("5720000002"), 0);
    EXPECT_EQ(saldoLineas("5720000003"), 61);
    // Nothing names the origin any more: it goes.
    EXPECT_EQ(srv.cErrorMsg, "");
    EXPECT_FALSE(srv.ExisteCuenta("5720000002"));

    // An invoice kept without its entry still names an account: it stays.
    db().Execute("UPDATE Facturas SET CtaSujeto = '4300000099' WHERE Asiento = 83");
    db().Execute("INSERT OR IGNORE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000099', 'Sin movimientos', 'D')");
    ui.messages.clear();
    // The refusal goes only to cErrorMsg, with the invoice count in parentheses. The UI gets no
    // message.
    EXPECT_FALSE(srv.BorraCuenta("4300000099"));
    EXPECT_EQ(srv.cErrorMsg, "Cuenta 4300000099 utilizada por facturas (1). No se puede borrar.");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(srv.ExisteCuenta("4300000099"));
}

// Each account is used by exactly one other table (bank, bank rule, configuration, tax type, asset
// type, third party). The refusal message names that user.
TEST_F(ProcesosTest, AnAccountABankARuleOrADefaultNamesIsKept) {
    ASSERT_TRUE(db().ExecuteScript(
        "INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('6280000001', 'Luz', 'D'), ('6260000001', 'Gastos', 'D'), "
        "('4720000099', 'IVA', 'D'), ('6810000001', 'Dotacion', 'D'), ('5720000009', 'Libre', 'D');"
        "INSERT INTO BancosAuto (Alias, Nombre, ContraDebe) VALUES ('LUZ', 'Luz', '6280000001');"
        "UPDATE Config SET CtaGtosCobPag = '6260000001';"
        "UPDATE TiposIva SET CuentaRec = '4720000099' WHERE Codigo = 1;"
        "INSERT INTO ActivosTipo (ActivoID, Nombre, CuentaDot) VALUES (93, 'Equipos', '6810000001');"));
    struct Caso {
        const char* cuenta;
        std::string usuario;
    };
    const Caso casos[] = {
        {"5720000001", "el banco 1"},
        {"6280000001", "la regla bancaria LUZ"},
        {"6260000001", ansi(u8"la configuración de la empresa")},
        {"4720000099", "el tipo de IVA 1"},
        {"6810000001", "el tipo de activo 93"},
        {"4300000001", "el tercero 8"},
    };
    // Each case checks the exact refusal text. Deleting the free account then shows that a
    // successful deletion resets cErrorMsg, and the account is inserted again for the next case.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cuenta);
        EXPECT_FALSE(srv.BorraCuenta(c.cuenta));
        EXPECT_EQ(srv.cErrorMsg, "Cuenta " + std::string(c.cuenta) + " utilizada por " + c.usuario + ". No se puede borrar.");
        EXPECT_TRUE(srv.ExisteCuenta(c.cuenta));
        // A later deletion that works leaves no failure behind.
        EXPECT_TRUE(srv.BorraCuenta("5720000009"));
        EXPECT_EQ(srv.cErrorMsg, "");
        db().Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('5720000009', 'Libre', 'D')");
    }

    // Emptied by a reassignment, the bank's account still stays, and the
    // reason is said.
    db().Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe) VALUES "
                 "(70, '1', '2024-03-20', '5720000001', 'Cobro', 'D', 25)");
    // The reassignment itself succeeds and the 25 moves. The emptied account stays because bank 1
    // still names it, and the bank's CtaConta is not rewritten.
    ASSERT_TRUE(srv.ReasignaCuenta("5720000001", "5720000009", kEmptyDay, kEmptyDay, true, false));
    EXPECT_EQ(srv.cErrorMsg, "Cuenta 5720000001 utilizada por el banco 1. No se puede borrar.");
    EXPECT_TRUE(srv.ExisteCuenta("5720000001"));
    EXPECT_EQ(saldo("5720000009"), 25);
    EXPECT_EQ(valor("SELECT CtaConta FROM Bancos WHERE Codigo = 1").asText(), "5720000001");
}

// The effect is dated 1 March. antes records every line's account so each case can show that no
// line moved.
TEST_F(ProcesosTest, AReassignmentThatMatchesNothingSaysSoAndChangesNothing) {
    ASSERT_TRUE(db().ExecuteScript("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000002', 'Dos', 'D');"));
    efecto("4300000001", 100);  // 1 March
    const std::string antes = valor("SELECT group_concat(Cuenta) FROM Apuntes").asText();
    struct Caso {
        const char* nombre;
        std::int32_t desde, hasta;
        bool terceros;
        std::string mensaje;
    };
    // The cases are: inverted dates; an April range with no lines; and the same range with the
    // third-party flag, which succeeds without any message.
    const Caso casos[] = {
        {"first date after the last", dayNumber(2024, 3, 31), k1Marzo, false,
         "La fecha inicial no puede ser posterior a la final"},
        {"nothing in the range", k1Abril, dayNumber(2024, 4, 30), false,
         ansi(u8"Nada que reasignar: ningún apunte ni factura de la cuenta 4300000001 en el rango indicado.")},
        {"not even a third party", k1Abril, dayNumber(2024, 4, 30), true, ""},
    };
    // An empty expected message marks the success case. Every other case must produce exactly one
    // UI message containing the text, and must leave the origin in place.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        ui.messages.clear();
        if (c.mensaje.empty()) {
            // The third party that uses the account is reassigned, though no line moves.
            EXPECT_TRUE(srv.ReasignaCuenta("4300000001", "4300000002", c.desde, c.hasta, false, c.terceros));
            EXPECT_EQ(valor("SELECT CuentaCliente FROM Terceros WHERE Codigo = 8").asText(), "4300000002");
        } else {
            EXPECT_FALSE(srv.ReasignaCuenta("4300000001", "4300000002", c.desde, c.hasta, true, c.terceros));
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_NE(ui.last().find(c.mensaje), std::string::npos) << ui.last();
            EXPECT_TRUE(srv.ExisteCuenta("4300000001"));
        }
        EXPECT_EQ(valor("SELECT group_concat(Cuenta) FROM Apuntes").asText(), antes);
    }
}

// Collection expenses account and bank-rule priorities ----------------------------------------------

TEST_F(ProcesosTest, CollectionExpensesAccount) {
    // With no argument the configured account comes back. Passing an account returns the previous
    // value, and the next call, with "", already sees the new one, which Config then holds.
    EXPECT_EQ(srv.CuentaGtosCobPag(), "6260000000");
    EXPECT_EQ(srv.CuentaGtosCobPag("6290000000"), "6260000000");
    EXPECT_EQ(srv.CuentaGtosCobPag(""), "6290000000");
    EXPECT_EQ(valor("SELECT CtaGtosCobPag FROM Config").asText(), "6290000000");
}

// Three rules with priorities 7, 5 and 7 are renumbered in steps of 10. AGUA, the lowest, becomes
// 10, and of the two tied at 7 BANCO comes before CUOTAS.
TEST_F(ProcesosTest, BankRulePriorities) {
    ASSERT_TRUE(db().ExecuteScript("INSERT INTO BancosAuto (Alias, Nombre, Prioridad) VALUES "
                                   "('CUOTAS', 'Cuotas', 7), ('AGUA', 'Agua', 5), ('BANCO', 'Comisiones', 7);"));
    ASSERT_TRUE(srv.BancosAutoPrioridad(10));
    auto prioridades = [&] {
        Vs out;
        for (const Row& r : db().QueryArray("SELECT Alias, Prioridad FROM BancosAuto ORDER BY Alias"))
            out.push_back(r[0].deref().asText() + " " + std::to_string(r[1].deref().asInteger()));
        return out;
    };
    EXPECT_EQ(prioridades(), (Vs{"AGUA 10", "BANCO 20", "CUOTAS 30"}));

    // Sets a single rule's priority directly. BancosAutoInfo returns its whole record, Script
    // column included.
    ASSERT_TRUE(srv.BancosAutoSetPrioridad("AGUA", 99));
    Record r = srv.BancosAutoInfo("AGUA");
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(r.integer("Prioridad"), 99);
    EXPECT_EQ(r.text("Nombre"), "Agua");
    EXPECT_GT(r.FieldPos("Script"), 0);
    // An unknown alias gives an empty Record.
    EXPECT_TRUE(srv.BancosAutoInfo("NADA").empty());
}

// Amortization rows ----------------------------------------------------------------------------------

TEST_F(ProcesosTest, AssetRows) {
    // Mesa has a posted 2023 row (entry 55) and an unposted 2024 row (NULL). Silla's only row has
    // entry 0. Both NULL and 0 count as unposted, so only Mesa, and its 2023 period, are reported
    // as used.
    ASSERT_TRUE(db().ExecuteScript(
        "INSERT INTO Activos (Id, Nombre, FechaCompra, ValorCompra, Tipo) VALUES "
        "(1, 'Mesa', '2023-01-01', 1000, 1), (2, 'Silla', '2023-01-01', 300, 1);"
        "INSERT INTO ActivosApuntes (Id, Activo, Periodo, Importe, Dias, Asiento) VALUES "
        "(1, 1, 2023, 100, 365, 55), (2, 1, 2024, 90, 365, NULL), (3, 2, 2024, 30, 365, 0);"));
    EXPECT_TRUE(srv.ActivoUtilizado(1));
    EXPECT_TRUE(srv.ActivoUtilizado(1, 2023));
    EXPECT_FALSE(srv.ActivoUtilizado(1, 2024));
    EXPECT_FALSE(srv.ActivoUtilizado(2));

    // The dialog's table: the posted row as it was, the others replace the stored unposted ones.
    DataSet tabla;
    // Loads Mesa's two rows. The last one (2024) is edited to 100.005 and a 2025 row is appended.
    // The cursor is left on row 2 before saving, and the save keeps it there.
    ASSERT_TRUE(srv.DatasetActivosDetalle(tabla, 1));
    EXPECT_EQ(tabla.RecCount(), 2);
    tabla.GoBottom();
    tabla.Edit();
    tabla.FieldPut("IMPORTE", Value::number(100.005));
    tabla.Update();
    tabla.Append();
    tabla.FieldPut("PERIODO", Value::integer(2025));
    tabla.FieldPut("IMPORTE", Value::number(50));
    tabla.FieldPut("DIAS", Value::integer(365));
    tabla.Update();
    tabla.GoTo(2);
    ASSERT_TRUE(srv.ActualizaActivosDetalle(tabla, 1));
    EXPECT_EQ(tabla.RecNo(), 2);
    ASSERT_TRUE(srv.DatasetActivosDetalle(tabla, 1));
    // After reloading, the three periods come back in order. The NULL entry reads 0 and 100.005 is
    // stored rounded to 100.01.
    EXPECT_EQ(columna(tabla, "PERIODO"), (Vs{"2023", "2024", "2025"}));
    EXPECT_EQ(columna(tabla, "ASIENTO"), (Vs{"55", "0", "0"}));
    tabla.GoTo(2);
    EXPECT_EQ(tabla.FieldGet("IMPORTE").deref().asNumber(), 100.01);
    // Without an asset id the call returns false.
    EXPECT_FALSE(srv.DatasetActivosDetalle(tabla));

    // An asset with posted rows is not deleted; one without goes with its rows.
    EXPECT_FALSE(srv.BorraActivo(1));
    EXPECT_EQ(ui.messages.size(), 0u);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM ActivosApuntes WHERE Activo = 1"), 3);
    EXPECT_TRUE(srv.BorraActivo(2));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Activos"), 1);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM ActivosApuntes WHERE Activo = 2"), 0);
    // Row id 1 is Mesa's posted 2023 row. Removing it leaves Mesa's other two rows.
    EXPECT_TRUE(srv.BorraActivoApunte(1));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM ActivosApuntes WHERE Activo = 1"), 2);

    // The asset types data set lists every ActivosTipo row and carries the CuentaAcum column.
    auto tipos = srv.DatasetActivosTipo();
    EXPECT_EQ(tipos->RecCount(), entero("SELECT COUNT(*) FROM ActivosTipo"));
    EXPECT_GT(tipos->FieldPos("CuentaAcum"), 0);
}

}  // namespace
