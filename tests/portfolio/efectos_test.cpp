// Effect operations and effects on a real company file: which changes of
// state are allowed and their messages, the portfolio sub-accounts, the entry
// each change posts and the rows it writes, a failing change leaving nothing
// behind, stale states, and the undo of the latest change.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/text.h"
#include "entries/tasientocontable.h"
#include "portfolio/tefecto.h"
#include "portfolio/tefectooper.h"
#include "services/cartera_fixture.h"

using namespace tallyra;
using test::k1Abril;
using test::k1Marzo;
using test::k2Mayo;

namespace {

using Vs = std::vector<std::string>;

// Fixture for the effect tests, built on test::CarteraTest; it adds a builder for a ready-to-save
// operation and a lookup of the entry the latest change of a line generated.
class EfectoTest : public test::CarteraTest {
protected:
    // An operation set up as every caller does: type, line, date, states,
    // then the bank and the payment date of a collection or payment.
    std::shared_ptr<TEfectoOper> operacion(int tipo, std::int64_t apunte, int viejo, int nuevo,
                                           std::int32_t fecha = k2Mayo) {
        // The operation comes from the service, so it works on the same company file as the rest
        // of the test.
        auto op = srv.NuevoEfectoOper();
        op->SetTipo(tipo);
        op->SetApunte(apunte);
        op->dFechaApu = fecha;
        op->SetEstadoOld(viejo);
        op->SetEstadoNew(nuevo);
        // Bank 1 is always set, so changes to state 7 have a bank without each test naming one.
        op->SetBanco(1);
        // The payment date is the operation date, which is what a collection or payment records on
        // the line.
        op->dFechaPago = fecha;
        return op;
    }

    // Takes the Efectos row with the highest EfectoID for the line, that is the change recorded
    // last, and returns its AsientoGen.
    std::int64_t ultimoGenerado(std::int64_t apunte) {
        return entero("SELECT AsientoGen FROM Efectos WHERE ApunteID = ? ORDER BY EfectoID DESC LIMIT 1",
                      {Value::integer(apunte)});
    }
};

// Transitions -------------------------------------------------------------------------------

TEST_F(EfectoTest, EveryTransitionOfBothTypes) {
    // An item on a 430 customer account is a receivable (type 1) and one on a 400 supplier account
    // is a payable (type 2); the two sets below list the only (old, new) pairs each type accepts.
    const std::int64_t cobro = efecto("4300000001", 100);
    const std::int64_t pago = efecto("4000000001", 100);
    std::set<std::pair<int, int>> cobros = {{0, 1}, {0, 2}, {2, 3}, {1, 4}, {3, 4}, {1, 5}, {3, 5},
                                            {4, 6}, {5, 6}, {6, 9}, {8, 9}};
    // Payables accept far fewer moves: none into the acceptance states 2 and 3, none into discount
    // 5, and none from 1 to 6.
    std::set<std::pair<int, int>> pagos = {{0, 1}, {0, 4}, {1, 4}, {4, 6}, {5, 6}};
    // States 0 to 6 may all go to 7 for both types, and to 8 for receivables only; 8 → 9 is listed
    // separately above.
    for (int v = 0; v <= 6; ++v) {
        cobros.insert({v, 7});
        pagos.insert({v, 7});
        if (v != 8) cobros.insert({v, 8});
    }
    // Walks the whole 2 × 10 × 10 grid of (type, old, new), so every pair not in a set must be
    // refused and every listed pair accepted.
    for (int tipo : {1, 2})
        for (int v = 0; v <= 9; ++v)
            for (int n = 0; n <= 9; ++n) {
                auto op = operacion(tipo, tipo == 1 ? cobro : pago, v, n);
                const bool permitido = (tipo == 1 ? cobros : pagos).count({v, n}) > 0;
                EXPECT_EQ(op->ValidaEfecto(), permitido) << "tipo " << tipo << ": " << v << " -> " << n << ": "
                                                         << op->cError;
                // cError is empty exactly when the change is accepted, so an accepted change
                // leaves no stale message.
                EXPECT_EQ(op->cError.empty(), permitido);
            }

    // 1 → 3 skips 'Por aceptar', so only the rule tying 'Aceptado' to state 2 fires and gives one
    // message line.
    auto op = operacion(1, cobro, 1, 3);
    EXPECT_FALSE(op->ValidaEfecto());
    EXPECT_EQ(op->cError,
              ansi(u8"El cambio al estado 'Aceptado' es sólo posible desde el estado 'Por aceptar'") + "\r\n");
    // A payable 1 → 2 breaks two rules, and the two messages are joined, each ending in CR LF, in
    // the order the checks run.
    op = operacion(2, pago, 1, 2);
    EXPECT_FALSE(op->ValidaEfecto());
    EXPECT_EQ(op->cError, ansi(u8"El cambio al estado 'Por aceptar' es sólo posible desde el estado 'Por asignar'\r\n"
                               u8"Los estados 'Por Aceptar' o 'Aceptado' no son admitidos en efectos a pagar\r\n"));
}

TEST_F(EfectoTest, LinesThatCannotChangeState) {
    // A receivable on the credit side, and a payable type on a customer.
    const std::int64_t cobro = efecto("4300000001", 100);
    // The line is moved to the credit side; validation still lets 0 → 1 through, but the entry
    // cannot be built from a receivable on the credit side.
    db().Execute("UPDATE Apuntes SET Tipo = 'H' WHERE ID = ?", {Value::integer(cobro)});
    auto op = operacion(1, cobro, 0, 1);
    EXPECT_FALSE(op->GrabaEfecto());
    EXPECT_EQ(op->cError, "No se pudo crear el asiento contable\r\n");
    // A payable operation on a customer's line fails validation before anything is saved.
    op = operacion(2, efecto("4300000002", 100), 0, 1);
    EXPECT_FALSE(op->ValidaEfecto());

    // No line, or a line without payment method.
    op = operacion(1, efecto("4300000001", 100, 0), 0, 1);
    // With payment method 0 the line is not taken: nApunte stays 0 and the message is set as soon
    // as the line is assigned.
    EXPECT_EQ(op->nApunte(), 0);
    EXPECT_EQ(op->cError, ansi(u8"No se encontró el apunte contable o éste no tiene forma de pago asignada"));
    EXPECT_FALSE(op->GrabaEfecto());
    // An ID with no line gives an empty effect: no line, state -1, no history data set, and the
    // same message as a line without payment method.
    TEfecto vacio(srv, 999999);
    EXPECT_EQ(vacio.nApunte(), 0);
    EXPECT_EQ(vacio.nEstadoID, -1);
    EXPECT_EQ(vacio.oOpers(), nullptr);
    EXPECT_EQ(vacio.cError, ansi(u8"No se encontró el apunte contable o éste no tiene forma de pago asignada"));

    // An operation dated before the fiscal year, and an error blocking the object until it is reset.
    op = operacion(1, efecto("4300000001", 100), 0, 1, dayNumber(2023, 12, 31));
    EXPECT_FALSE(op->GrabaEfecto());
    EXPECT_EQ(op->cError, ansi(u8"Fecha inválida: el año ha de ser igual o mayor que el de la empresa\r\n"));
    // Correcting the date is not enough: the earlier error is still held, so the second save fails
    // as well.
    op->dFechaApu = k2Mayo;
    EXPECT_FALSE(op->GrabaEfecto());
    const std::int64_t id = op->nApunte();
    // NuevoEfecto clears the error, so the type, line, date and new state must all be set again;
    // the old state is not set this time.
    op->NuevoEfecto();
    op->SetTipo(1);
    op->SetApunte(id);
    op->dFechaApu = k2Mayo;
    op->SetEstadoNew(1);
    EXPECT_TRUE(op->GrabaEfecto()) << op->cError;
}

// Sub-accounts ------------------------------------------------------------------------------

TEST_F(EfectoTest, SubAccountsAreMadeFromTheItemsAccount) {
    // One case: the detail setting, the suffix and items account passed in, the type, and the
    // expected code, name and nature of the sub-account.
    struct Caso {
        bool detalle;
        const char* sufijo;
        const char* cuenta;
        int tipo;
        const char* codigo;
        std::string nombre;
        const char* naturaleza;
    };
    // The code is the account's first two digits, then the suffix, then its last six digits with
    // detail or six zeros without: "43" + "12" + "012345" gives 4312012345, and without detail
    // 4312000000.
    const std::vector<Caso> casos = {
        {true, "12", "4300012345", 1, "4312012345", ansi(u8"Ef. Com. gestión cobro: ACME, S.L."), "D"},
        {false, "12", "4300012345", 1, "4312000000", ansi(u8"Ef. Com. gestión cobro:"), "D"},
        {false, "17", "4400000001", 1, "4417000000", "Cuenta por asignar ???", "D"},
        {true, "17", "4400000001", 1, "4417000001", "4400000001: Deudor Uno", "D"},
        {true, "12", "4000000001", 2, "4012000001", ansi(u8"Ef. Com. gestión pago: Proveedor Uno"), "H"},
    };
    for (const Caso& c : casos) {
        // Each case sets CarteraConDetalle first, since the detail setting decides both the code
        // and the name.
        config("CarteraConDetalle = ?", {Value::logical(c.detalle)});
        auto op = srv.NuevoEfectoOper();
        op->SetTipo(c.tipo);
        // The first call creates the account, with an empty cError.
        EXPECT_EQ(op->MezClaCuenta(c.sufijo, c.cuenta), c.codigo);
        EXPECT_EQ(op->cError, "");
        Row r = db().QueryRow("SELECT Nombre, Tipo FROM Cuentas WHERE Codigo = ?", {Value::text(c.codigo)});
        // ASSERT so that a missing account ends the case before r[0] and r[1] are read.
        ASSERT_EQ(r.size(), 2u) << c.codigo;
        EXPECT_EQ(r[0].asText(), c.nombre);
        EXPECT_EQ(r[1].asText(), c.naturaleza);
        // A second call on the same arguments finds the existing account and returns the same
        // code.
        EXPECT_EQ(op->MezClaCuenta(c.sufijo, c.cuenta), c.codigo);  // found the second time
    }

    // Through a real change: with detail, sent to collection posts to the item's own 4312 account.
    config("CarteraConDetalle = 1");
    // With detail, 0 → 1 moves the item to its own 4310012345, and the 1 → 4 change below then
    // moves it on to 4312012345.
    const std::int64_t id = efecto("4300012345", 250);
    TEfecto e(srv, id);
    ASSERT_TRUE(e.NuevoEstado(1, 0, k1Abril)) << e.cError;
    ASSERT_TRUE(e.NuevoEstado(4, 1, k2Mayo)) << e.cError;
    EXPECT_EQ(lineas(ultimoGenerado(id)), (Vs{"D 4312012345 250.00", "H 4310012345 250.00"}));

    // A missing grouping account: the code comes back, the error blocks the operation.
    db().Execute("DELETE FROM CtasAgrup WHERE Codigo = '431'");
    auto op = srv.NuevoEfectoOper();
    op->SetTipo(1);
    EXPECT_EQ(op->MezClaCuenta("15", "4300000001"), "4315000001");
    EXPECT_EQ(op->cError, ansi(u8"Error en creación de cuenta 4315000001"));
}

// The entries of a collection ------------------------------------------------------------------

TEST_F(EfectoTest, ReceivableManagedSentAndCollected) {
    const std::int64_t id = efecto("4300000001", 1000);
    TEfecto e(srv, id);
    // A line on a customer account loads as type 1 in state 0, with the customer's name.
    EXPECT_EQ(e.nTipo, 1);
    EXPECT_EQ(e.nEstadoID, 0);
    EXPECT_EQ(e.cEstadoDes, "Por asignar");
    EXPECT_EQ(e.cNombre, "Cliente Uno");

    // Without detail the portfolio accounts end in zeros: 0 → 1 moves the 1000 from the customer
    // to 4310000000.
    ASSERT_TRUE(e.NuevoEstado(1, 0, k1Abril)) << e.cError;
    EXPECT_EQ(lineas(ultimoGenerado(id)), (Vs{"D 4310000000 1000.00", "H 4300000001 1000.00"}));
    // 1 → 4 moves the same amount from 4310 to 4312, the account of items sent to collection.
    ASSERT_TRUE(e.NuevoEstado(4, 1, k1Abril)) << e.cError;
    EXPECT_EQ(lineas(ultimoGenerado(id)), (Vs{"D 4312000000 1000.00", "H 4310000000 1000.00"}));
    // Dated before the last change: refused, nothing written.
    EXPECT_FALSE(e.NuevoEstado(7, 4, dayNumber(2024, 3, 31), Value::integer(1)));
    EXPECT_EQ(e.cError, ansi(u8"La fecha 31-03-2024 es anterior a la del último cambio del efecto (01-04-2024)"));
    // The refused change added no history row.
    EXPECT_EQ(historia(id).size(), 2u);
    // The collection debits the ledger account of bank 1 and credits the account the item last
    // moved into.
    ASSERT_TRUE(e.NuevoEstado(7, 4, k2Mayo, Value::integer(1))) << e.cError;
    const std::int64_t cobro = ultimoGenerado(id);
    EXPECT_EQ(lineas(cobro), (Vs{"D 5720000001 1000.00", "H 4312000000 1000.00"}));

    EXPECT_EQ(e.nEstadoID, 7);
    EXPECT_EQ(e.dFechaPago, k2Mayo);
    // Reaching state 7 stores the payment date on the line and sets its Punteo mark.
    EXPECT_EQ(valor("SELECT FecPago FROM Apuntes WHERE ID = ?", {Value::integer(id)}).asDay(), k2Mayo);
    EXPECT_TRUE(valor("SELECT Punteo FROM Apuntes WHERE ID = ?", {Value::integer(id)}).asLogical());
    ASSERT_EQ(historia(id).size(), 3u);
    // History rows read as "old>new entry", with the entry the change generated.
    EXPECT_EQ(historia(id)[2], "4>7 " + std::to_string(cobro));
    EXPECT_EQ(lineas(cobro).size(), 2u);
    // The generated entries are in the receivables journal, and the portfolio accounts are back at zero.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = ? AND Diario = '1' AND FPagoID IS NULL",
                     {Value::integer(cobro)}),
              2);
    // After the three changes the customer and both portfolio accounts are back at zero, and the
    // whole 1000 sits in the bank.
    EXPECT_EQ(saldo("4310000000"), 0);
    EXPECT_EQ(saldo("4312000000"), 0);
    EXPECT_EQ(saldo("4300000001"), 0);
    EXPECT_EQ(saldo("5720000001"), 1000);

    // The history data set names the states.
    DataSet* h = e.oOpers();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->RecCount(), 3);
    // The rows run oldest first, so the bottom row is the collection.
    h->GoBottom();
    EXPECT_EQ(h->FieldGet("EstadoNewDes").deref().asText(), "Cobrado/Pagado");
    EXPECT_EQ(h->FieldGet("EstadoOldDes").deref().asText(), ansi(u8"Gestión de cobro"));
    EXPECT_EQ(h->FieldGet("AsientoGen").deref().asInteger(), cobro);
    // AnteriorEstado is the old state of the last recorded change: 4 here.
    EXPECT_EQ(e.AnteriorEstado(), 4);
}

TEST_F(EfectoTest, DiscountedBillCollectedAgainstTheDiscountDebt) {
    const std::int64_t id = efecto("4300000001", 500);
    TEfecto e(srv, id);
    ASSERT_TRUE(e.NuevoEstado(1, 0, k1Abril)) << e.cError;
    // Discounting (1 → 5) moves the item from 4310 to 4311.
    ASSERT_TRUE(e.NuevoEstado(5, 1, k1Abril)) << e.cError;
    EXPECT_EQ(lineas(ultimoGenerado(id)), (Vs{"D 4311000000 500.00", "H 4310000000 500.00"}));
    ASSERT_TRUE(e.NuevoEstado(7, 5, k2Mayo, Value::integer(1))) << e.cError;
    // A discounted bill that is collected is posted against the discount-debt account from the
    // configuration, 5208000000, not against the bank.
    EXPECT_EQ(lineas(ultimoGenerado(id)), (Vs{"D 5208000000 500.00", "H 4311000000 500.00"}));

    // Without the discount debt account the collection is refused and nothing changes.
    const std::int64_t otro = efecto("4300000001", 80);
    TEfecto sinCuenta(srv, otro);
    ASSERT_TRUE(sinCuenta.NuevoEstado(1, 0, k1Abril));
    ASSERT_TRUE(sinCuenta.NuevoEstado(5, 1, k1Abril));
    // The discount-debt account is blanked only after the item is in state 5, so only the
    // collection sees the missing setting.
    config("CtaDeuEfeDes = ''");
    EXPECT_FALSE(sinCuenta.NuevoEstado(7, 5, k2Mayo, Value::integer(1)));
    EXPECT_EQ(sinCuenta.cError, ansi(u8"No está definida la cuenta contable para Deudas por efectos descontados\r\n"));
    // The refused collection leaves the state at 5 and the history at two rows.
    EXPECT_EQ(estado(otro), 5);
    EXPECT_EQ(historia(otro).size(), 2u);
}

TEST_F(EfectoTest, PayableReturnedPostsNothingAndLaterPaymentLeavesTheCollectionAccount) {
    const std::int64_t id = efecto("4000000001", 300);
    TEfecto e(srv, id);
    EXPECT_EQ(e.nTipo, 2);
    ASSERT_TRUE(e.NuevoEstado(4, 0, k1Abril)) << e.cError;
    // A payable is posted the other way round: the supplier is debited and 4012 is credited.
    EXPECT_EQ(lineas(ultimoGenerado(id)), (Vs{"D 4000000001 300.00", "H 4012000000 300.00"}));
    EXPECT_EQ(e.cEstadoDes, ansi(u8"Gestión de pago"));
    ASSERT_TRUE(e.NuevoEstado(6, 4, k1Abril)) << e.cError;
    // 4 → 6 posts no entry, so the history shows "-", AsientoGen is NULL and no payment date is
    // stored.
    EXPECT_EQ(historia(id).back(), "4>6 -");
    EXPECT_TRUE(valor("SELECT AsientoGen FROM Efectos WHERE ApunteID = ? ORDER BY EfectoID DESC LIMIT 1",
                      {Value::integer(id)})
                    .isNil());
    EXPECT_EQ(valor("SELECT FecPago FROM Apuntes WHERE ID = ?", {Value::integer(id)}).asDay(), kEmptyDay);
    // The holding account is the one of the last change that posted: 4012, not the supplier.
    ASSERT_TRUE(e.NuevoEstado(7, 6, k2Mayo, Value::text("5720000001"))) << e.cError;
    // The payment credits the bank and debits 4012, taken from the 0 → 4 change, because the 4 → 6
    // change posted nothing.
    EXPECT_EQ(lineas(ultimoGenerado(id)), (Vs{"D 4012000000 300.00", "H 5720000001 300.00"}));
    EXPECT_EQ(saldo("4012000000"), 0);
    ASSERT_NE(e.oOpers(), nullptr);
    // GoTop reaches the oldest row, the change into 'Gestión de pago'.
    e.oOpers()->GoTop();
    EXPECT_EQ(e.oOpers()->FieldGet("EstadoNewDes").deref().asText(), ansi(u8"Gestión de pago"));
}

// Failures ----------------------------------------------------------------------------------------

TEST_F(EfectoTest, AFailingEntryLeavesNothing) {
    const std::int64_t id = efecto("4300000001", 1000);
    TEfecto e(srv, id);
    ASSERT_TRUE(e.NuevoEstado(1, 0, k1Abril));
    ASSERT_TRUE(e.NuevoEstado(4, 1, k1Abril));
    // The line count and the entry counter are taken before the failing change, so the checks
    // below can show that nothing was written or used up.
    const std::int64_t lineasAntes = entero("SELECT COUNT(*) FROM Apuntes");
    const std::int64_t contador = entero("SELECT AsientoID FROM Config");
    // A bank ledger account that is not in the chart: the entry is refused.
    EXPECT_FALSE(e.NuevoEstado(7, 4, k2Mayo, Value::text("5729999999")));
    // Matched with find, since the message can carry more text around the account.
    EXPECT_NE(e.cError.find("Cuenta inexistente: 5729999999"), std::string::npos) << e.cError;
    EXPECT_EQ(estado(id), 4);
    EXPECT_EQ(e.nEstadoID, 4);
    EXPECT_EQ(historia(id).size(), 2u);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), lineasAntes);
    EXPECT_EQ(valor("SELECT FecPago FROM Apuntes WHERE ID = ?", {Value::integer(id)}).asDay(), kEmptyDay);
    // The entry counter in Config is unchanged, so the failed entry did not use up a number.
    EXPECT_EQ(entero("SELECT AsientoID FROM Config"), contador);

    // Joined to a caller's transaction that rolls back, nothing stays either.
    ASSERT_TRUE(db().BeginTrans());
    auto op = operacion(1, id, 4, 6);
    ASSERT_TRUE(op->GrabaEfecto(false)) << op->cError;
    // Inside the open transaction the generated entry already has a number.
    EXPECT_NE(op->nAsientoGen, 0);
    ASSERT_TRUE(db().RollBackTrans());
    // After the rollback the operation's entry number reads 0 again, and the state and line count
    // are as before.
    EXPECT_EQ(op->nAsientoGen, 0);
    EXPECT_EQ(estado(id), 4);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), lineasAntes);
}

TEST_F(EfectoTest, AChangeFromAStaleStateIsRefused) {
    const std::int64_t id = efecto("4300000001", 100);
    // Two objects load the same line, both in state 0.
    TEfecto una(srv, id), otra(srv, id);
    ASSERT_TRUE(una.NuevoEstado(1, 0, k1Abril));
    // The second page still shows state 0.
    EXPECT_FALSE(otra.NuevoEstado(1, otra.nEstadoID, k1Abril));
    EXPECT_EQ(otra.cError, ansi(u8"El efecto ya no está en el estado de partida de la operación: su estado actual es "
                                u8"'Por gestionar'\r\n"));
    EXPECT_EQ(historia(id).size(), 1u);
    EXPECT_EQ(estado(id), 1);
}

// Undo ------------------------------------------------------------------------------------------

TEST_F(EfectoTest, UndoingACashBasisCollection) {
    // Tax code 90 at 21% makes the 1210 item 1000 of base plus 210 of VAT.
    db().ExecuteScript(
        "INSERT OR REPLACE INTO TiposIva (Codigo, Tipo, Nombre, Iva) VALUES (90, 2, 'General 21', 21);");
    const std::int64_t id = efecto("4300000001", 1210);
    const std::int64_t factura = entero("SELECT Asiento FROM Apuntes WHERE ID = ?", {Value::integer(id)});
    // A cash-basis invoice on the item's own entry, which makes the collection record a cash-basis
    // payment.
    db().Execute(
        "INSERT INTO Facturas (Asiento, Tipo, Fecha, Sujeto, CtaSujeto, CodIva1, Base1, Iva1, FPagoID, CriterioCaja) "
        "VALUES (?, 'R', '2024-03-01', 8, '4300000001', 90, 1000, 210, 6, 1)",
        {Value::integer(factura)});
    TEfecto e(srv, id);
    // With no history, AnteriorEstado is -1 and there is nothing to undo.
    EXPECT_EQ(e.AnteriorEstado(), -1);
    EXPECT_FALSE(e.BorraUltimoEstado());
    EXPECT_EQ(e.cError, ansi(u8"No se encontró ningún movimiento de estado en el efecto"));

    ASSERT_TRUE(e.NuevoEstado(1, 0, k1Abril));
    ASSERT_TRUE(e.NuevoEstado(4, 1, k1Abril));
    ASSERT_TRUE(e.NuevoEstado(7, 4, k2Mayo, Value::integer(1))) << e.cError;
    const std::int64_t cobro = ultimoGenerado(id);
    // The collection recorded the invoice's cash-basis payment with the bank's account.
    EXPECT_EQ(entero("SELECT COUNT(*) FROM CriterioCaja WHERE AsientoFac = ? AND AsientoPag = ? AND "
                     "CuentaBancaria = 'ES9121000418450200051332' AND BasePago = 1000 AND IvaPago = 210",
                     {Value::integer(factura), Value::integer(cobro)}),
              1);

    TEfecto otra(srv, id);  // a fresh object undoes from the stored history
    // Undo deletes the collection entry and its cash-basis row, clears the payment date and
    // returns the item to state 4.
    ASSERT_TRUE(otra.BorraUltimoEstado()) << otra.cError;
    EXPECT_EQ(otra.nEstadoID, 4);
    EXPECT_EQ(estado(id), 4);
    EXPECT_EQ(valor("SELECT FecPago FROM Apuntes WHERE ID = ?", {Value::integer(id)}).asDay(), kEmptyDay);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Asiento = ?", {Value::integer(cobro)}), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM CriterioCaja"), 0);
    EXPECT_EQ(historia(id).size(), 2u);
    // The 1210 is back in 4312 and the bank is back at zero.
    EXPECT_EQ(saldo("4312000000"), 1210);
    EXPECT_EQ(saldo("5720000001"), 0);
    // The reconciled mark of the collection stays.
    EXPECT_TRUE(valor("SELECT Punteo FROM Apuntes WHERE ID = ?", {Value::integer(id)}).asLogical());
}

TEST_F(EfectoTest, UndoRemovesTheChangeRecordedLast) {
    const std::int64_t id = efecto("4300000001", 100);
    TEfecto e(srv, id);
    // Two changes on one date, then doubtful debt: undone one by one, newest first.
    ASSERT_TRUE(e.NuevoEstado(1, 0, k2Mayo));
    ASSERT_TRUE(e.NuevoEstado(4, 1, k2Mayo));
    // 4 → 8 is doubtful debt; like every change before 7 it stores no payment date.
    ASSERT_TRUE(e.NuevoEstado(8, 4, k2Mayo));
    EXPECT_EQ(valor("SELECT FecPago FROM Apuntes WHERE ID = ?", {Value::integer(id)}).asDay(), kEmptyDay);
    EXPECT_EQ(e.AnteriorEstado(), 4);
    // The three changes share one date, so undo goes by the order they were recorded: first 4 → 8,
    // which leaves the doubtful-debt account 4360000000 at zero.
    ASSERT_TRUE(e.BorraUltimoEstado());
    EXPECT_EQ(e.nEstadoID, 4);
    EXPECT_EQ(saldo("4360000000"), 0);
    // The second undo removes 1 → 4, so the history is down to 0 → 1 and the 100 is back in 4310.
    ASSERT_TRUE(e.BorraUltimoEstado());
    EXPECT_EQ(e.nEstadoID, 1);
    EXPECT_EQ(historia(id), (Vs{"0>1 " + std::to_string(ultimoGenerado(id))}));
    EXPECT_EQ(saldo("4312000000"), 0);
    EXPECT_EQ(saldo("4310000000"), 100);
}

// Rewriting a recorded change ----------------------------------------------------------------------

TEST_F(EfectoTest, RewritingAChangeReplacesItsEntry) {
    const std::int64_t id = efecto("4000000001", 40);
    TEfecto e(srv, id);
    ASSERT_TRUE(e.NuevoEstado(4, 0, k1Abril));
    // The new history row and its entry, which the operation below rewrites.
    const std::int64_t efectoId = entero("SELECT MAX(EfectoID) FROM Efectos");
    const std::int64_t generado = ultimoGenerado(id);
    // The stored state is set back to 0 so that it matches the rewritten operation's old state,
    // which is checked before any change is saved.
    db().Execute("UPDATE Apuntes SET EstadoID = 0 WHERE ID = ?", {Value::integer(id)});

    // The same change rewritten as 0 -> 1: the old entry goes, a new one takes its place.
    auto op = operacion(2, id, 0, 1, k2Mayo);
    // Giving an existing EfectoID and entry number makes GrabaEfecto rewrite that row: the old
    // entry's lines go and a new entry takes its number's place.
    op->nEfecto = efectoId;
    op->nAsientoGen = generado;
    ASSERT_TRUE(op->GrabaEfecto()) << op->cError;
    EXPECT_EQ(lineas(generado), Vs{});
    EXPECT_EQ(historia(id), (Vs{"0>1 " + std::to_string(op->nAsientoGen)}));
    // A payable 0 → 1 debits the supplier and credits 4010000000.
    EXPECT_EQ(lineas(op->nAsientoGen), (Vs{"D 4000000001 40.00", "H 4010000000 40.00"}));

    // Rewritten once more as a change that posts nothing: no entry is left named.
    db().Execute("UPDATE Apuntes SET EstadoID = 4 WHERE ID = ?", {Value::integer(id)});
    auto sinAsiento = operacion(2, id, 4, 6, k2Mayo);
    sinAsiento->nEfecto = efectoId;
    sinAsiento->nAsientoGen = op->nAsientoGen;
    // 4 → 6 posts nothing, so the rewrite deletes the 0 → 1 entry and leaves no entry on the row.
    ASSERT_TRUE(sinAsiento->GrabaEfecto()) << sinAsiento->cError;
    EXPECT_EQ(historia(id), (Vs{"4>6 -"}));
    EXPECT_EQ(lineas(op->nAsientoGen), Vs{});
    // Only the item's own credit of 40 stays on the supplier.
    EXPECT_EQ(saldo("4000000001"), -40);
}

}  // namespace
