// The cash-basis payment dialogs' decisions without widgets: the quota from
// the base, a new row's proposals, the payment methods found by their code
// (with gaps in the codes), the names put into the row, and the list that
// replaces the stored rows only when accepted changed.
#include <gtest/gtest.h>

#include "invoices/cobros_fixture.h"
#include "invoices/pagoscaja.h"
#include "services/contaservicios.h"
#include "shell/datefuncs.h"

using namespace tallyra;

namespace {

class PagosCajaTest : public test::CobrosTest {
protected:
    void SetUp() override {
        CobrosTest::SetUp();
        if (HasFatalFailure()) return;
        fac = factura("123", 8, "4300000001", "ACME", true, 100, 21);
        ASSERT_EQ(srv.NuevoCriterioCaja(fac, test::k15Abril, 60.5, 0, "ES7600491500051234567892"),
                  TContaServicios::ResultadoCaja::Grabado);
    }
    std::string guardados() {
        return volcado("SELECT AsientoFac, AsientoPag, FecPago, BasePago, IvaPago, CodIvaID, FPagoID, CuentaBancaria, "
                       "ChequeBancario FROM CriterioCaja ORDER BY CriterioCajaID");
    }
    std::int64_t fac = 0;
};

TEST_F(PagosCajaTest, TheQuotaFollowsTheBaseAndTheType) {
    PagosCriterioCaja lista(srv);
    ASSERT_TRUE(lista.Carga(fac, "R"));
    EditorCriterioCaja ed(srv, "R", fac);
    // Output types only, in code order, as the invoice page lists them.
    ASSERT_FALSE(ed.aTiposIva.empty());
    EXPECT_EQ(ed.ItemsTipos().front(), "1: IVA repercutido 21% ( Iva %: 21- Rec %: 0)");
    EXPECT_EQ(ed.IndiceTipo(6), -1);

    DataSet& ds = lista.oRS;
    ASSERT_TRUE(ds.Append());
    ed.PreAppend(ds);
    EXPECT_EQ(ds.FieldGet("AsientoFac").deref().asInteger(), fac);
    EXPECT_EQ(ds.FieldGet("AsientoPag").deref().asInteger(), 0);
    EXPECT_EQ(ds.FieldGet("FecPago").deref().asDay(), todayDay());
    EXPECT_EQ(ds.FieldGet("CodIvaID").deref().asInteger(), 1);
    EXPECT_EQ(ds.FieldGet("FPagoID").deref().asInteger(), 1);
    ds.FieldPut("BasePago", Value::number(100));
    ed.CalculaCuota(ds);
    EXPECT_DOUBLE_EQ(ds.FieldGet("IvaPago").deref().asNumber(), 21.00);
    EXPECT_DOUBLE_EQ(EditorCriterioCaja::Total(ds), 121.00);
    // The quota typed by hand: the total follows.
    ds.FieldPut("IvaPago", Value::number(20));
    EXPECT_DOUBLE_EQ(EditorCriterioCaja::Total(ds), 120.00);
    // Another type: the quota is worked out again, to the cent.
    ds.FieldPut("CodIvaID", Value::integer(2));
    ds.FieldPut("BasePago", Value::number(33.35));
    ed.CalculaCuota(ds);
    EXPECT_DOUBLE_EQ(ds.FieldGet("IvaPago").deref().asNumber(), 3.34);
    ed.Aceptar(ds);
    EXPECT_EQ(ds.FieldGet("IvaDes").deref().asText().substr(0, 19), "IVA repercutido 10%");
    EXPECT_EQ(ds.FieldGet("FpaDes").deref().asText().substr(0, 7), "Contado");
}

TEST_F(PagosCajaTest, PaymentMethodsAreFoundByTheirCodeWhateverTheGaps) {
    db().Execute("DELETE FROM FormasDePago WHERE FPagoID NOT IN (1, 2, 5)");
    db().Execute("UPDATE CriterioCaja SET FPagoID = 5");
    PagosCriterioCaja lista(srv);
    ASSERT_TRUE(lista.Carga(fac, "R"));
    ASSERT_EQ(lista.oRS.RecCount(), 1);
    EditorCriterioCaja ed(srv, "R", fac);
    ASSERT_EQ(ed.ItemsFormasPago(),
              (std::vector<std::string>{"1: Contado", "2: Transferencia", ansi(u8"5: Transf. 90 días")}));
    // Method 5 is the third item, not the fifth (there is none) nor method 3.
    EXPECT_EQ(ed.IndiceFormaPago(5), 2);
    EXPECT_EQ(ed.IndiceFormaPago(3), -1);
    ASSERT_TRUE(lista.oRS.Edit());
    ed.PreEdit(lista.oRS);
    ed.Aceptar(lista.oRS);
    EXPECT_EQ(lista.oRS.FieldGet("FpaDes").deref().asText().substr(0, 15), ansi(u8"Transf. 90 días"));
    ASSERT_TRUE(lista.oRS.Update());
    lista.lModificado = true;
    ASSERT_TRUE(lista.Graba());
    EXPECT_EQ(entero("SELECT FPagoID FROM CriterioCaja"), 5);

    // A type put on stand-by since keeps the row's type listed.
    db().Execute("UPDATE TiposIva SET StandBy = 1 WHERE Codigo = 1");
    EditorCriterioCaja otro(srv, "R", fac);
    EXPECT_EQ(otro.IndiceTipo(1), -1);
    ASSERT_TRUE(lista.Carga(fac, "R"));
    otro.PreEdit(lista.oRS);
    EXPECT_GE(otro.IndiceTipo(1), 0);
}

TEST_F(PagosCajaTest, OnlyAnAcceptedChangedListReplacesTheStoredRows) {
    const std::string antes = guardados();
    ASSERT_EQ(antes, std::to_string(fac) + "|0|2024-04-15|50.00|10.50|1|2|ES7600491500051234567892||\n");
    PagosCriterioCaja lista(srv);
    ASSERT_TRUE(lista.Carga(fac, "R"));
    EXPECT_EQ(lista.oRS.FieldGet("IvaDes").deref().asText().substr(0, 19), "IVA repercutido 21%");
    EXPECT_EQ(lista.oRS.FieldGet("FpaDes").deref().asText().substr(0, 13), "Transferencia");

    // Rows added and the dialog cancelled: nothing is written. (The rest of
    // the invoice's 121.00.)
    EditorCriterioCaja ed(srv, "R", fac);
    ASSERT_TRUE(lista.oRS.Append());
    ed.PreAppend(lista.oRS);
    lista.oRS.FieldPut("BasePago", Value::number(50));
    ed.CalculaCuota(lista.oRS);
    lista.oRS.FieldPut("ChequeBancario", Value::text("CH-1"));
    ed.Aceptar(lista.oRS);
    ASSERT_TRUE(lista.oRS.Update());
    lista.lModificado = true;
    EXPECT_EQ(lista.oRS.RecCount(), 2);
    EXPECT_EQ(guardados(), antes);

    // Accepted: the two rows replace the stored one.
    ASSERT_TRUE(lista.Graba());
    EXPECT_FALSE(lista.lModificado);
    EXPECT_EQ(guardados(), std::to_string(fac) + "|0|2024-04-15|50.00|10.50|1|2|ES7600491500051234567892||\n" +
                               std::to_string(fac) + "|0|" + toIso(todayDay()) + "|50.00|10.50|1|1||CH-1|\n");

    // An unchanged list writes nothing (the rows keep their ids).
    const std::int64_t ids = entero("SELECT SUM(CriterioCajaID) FROM CriterioCaja");
    ASSERT_TRUE(lista.Carga(fac, "R"));
    ASSERT_TRUE(lista.Graba());
    EXPECT_EQ(entero("SELECT SUM(CriterioCajaID) FROM CriterioCaja"), ids);

    // Every row deleted and accepted: the invoice has no payment left.
    ui.answers = {false, true, true};
    EXPECT_FALSE(lista.Suprime());
    EXPECT_EQ(ui.last(), ansi(u8"¿Desea suprimir el registro seleccionado?"));
    EXPECT_TRUE(lista.Suprime());
    EXPECT_TRUE(lista.Suprime());
    EXPECT_FALSE(lista.Suprime());  // an empty list asks nothing
    EXPECT_EQ(ui.messages.size(), 3u);
    ASSERT_TRUE(lista.Graba());
    EXPECT_EQ(entero("SELECT COUNT(*) FROM CriterioCaja"), 0);
}

}  // namespace
