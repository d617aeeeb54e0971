// The data services' processes that post through the entry and effect
// objects, on a real company file: the merge of unpaid effects and the year's
// amortization entries with their undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text.h"
#include "portfolio/tefecto.h"
#include "services/cartera_fixture.h"

using namespace tallyra;
using test::k1Abril;
using test::k1Marzo;
using test::k2Mayo;

namespace {

using Vs = std::vector<std::string>;

class ProcesosTest : public test::CarteraTest {
protected:
    // A returned effect: managed, sent to collection and returned.
    std::int64_t devuelto(double importe) {
        const std::int64_t id = efecto("4300000001", importe);
        TEfecto e(srv, id);
        EXPECT_TRUE(e.NuevoEstado(1, 0, k1Abril)) << e.cError;
        EXPECT_TRUE(e.NuevoEstado(4, 1, k1Abril)) << e.cError;
        EXPECT_TRUE(e.NuevoEstado(6, 4, k1Abril)) << e.cError;
        return id;
    }
};

// Merging effects ------------------------------------------------------------------------------

TEST_F(ProcesosTest, MergeOfTwoReturnedEffects) {
    const std::int64_t a = devuelto(100), b = devuelto(50);
    const std::int32_t vto1 = dayNumber(2024, 6, 1), vto2 = dayNumber(2024, 7, 1);
    ASSERT_TRUE(srv.CarteraFusion(8, {a, b}, k2Mayo, 10, 0, 6, {vto1, vto2}, {80, 80})) << srv.cErrorMsg;

    EXPECT_EQ(estado(a), 9);
    EXPECT_EQ(estado(b), 9);
    // Each went to the renegotiated sub-account from the returned one.
    EXPECT_EQ(saldo("4315000000"), 0);
    EXPECT_EQ(saldo("4317000000"), 0);
    const std::int64_t fusion = entero("SELECT MAX(Asiento) FROM Apuntes");
    EXPECT_EQ(lineas(fusion), (Vs{"D 4300000001 80.00", "D 4300000001 80.00", "H 7620000000 10.00",
                                  "H 4317000000 150.00"}));
    // The new items carry the payment method, their due dates and the customer.
    const Rows nuevos = db().QueryArray(
        "SELECT FPagoID, FecVencim, TerceroID, Concepto, Diario FROM Apuntes WHERE Asiento = ? AND Tipo = 'D' "
        "ORDER BY ID",
        {Value::integer(fusion)});
    ASSERT_EQ(nuevos.size(), 2u);
    EXPECT_EQ(nuevos[0][0].deref().asInteger(), 6);
    EXPECT_EQ(nuevos[0][1].deref().asDay(), vto1);
    EXPECT_EQ(nuevos[1][1].deref().asDay(), vto2);
    EXPECT_EQ(nuevos[1][2].deref().asInteger(), 8);
    EXPECT_EQ(nuevos[0][3].deref().asText(), "Fusion de efectos comerciales");
    EXPECT_EQ(nuevos[0][4].deref().asText(), "1");
    EXPECT_EQ(saldo("4300000001"), 160);
}

TEST_F(ProcesosTest, MergeRefusedChangesNothing) {
    const std::int64_t a = devuelto(100), b = devuelto(50);
    const std::int64_t lineasAntes = entero("SELECT COUNT(*) FROM Apuntes");
    // Instalments that do not add up to the effects and the charges.
    EXPECT_FALSE(srv.CarteraFusion(8, {a, b}, k2Mayo, 10, 0, 6, {k2Mayo, k2Mayo}, {80, 79.99}));
    EXPECT_NE(srv.cErrorMsg.find("No coinciden los importes por vencimientos y contado"), std::string::npos);
    // One of the effects is not returned: the operation's message, and the first effect stays as it was.
    const std::int64_t c = efecto("4300000001", 30);
    EXPECT_FALSE(srv.CarteraFusion(8, {a, c}, k2Mayo, 0, 130, 6, {}, {}));
    EXPECT_NE(srv.cErrorMsg.find(ansi(u8"Error en Tallyra: Fusión de efectos")), std::string::npos);
    EXPECT_NE(srv.cErrorMsg.find("'Renegociado'"), std::string::npos) << srv.cErrorMsg;
    EXPECT_EQ(estado(a), 6);
    EXPECT_EQ(estado(b), 6);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), lineasAntes + 2);  // only the new effect's invoice
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Efectos WHERE NewEstadoID = 9"), 0);
    EXPECT_EQ(ui.messages.size(), 2u);  // one box per refusal
}

// Amortization entries -----------------------------------------------------------------------

class RecordingProgress : public Progress {
public:
    int maximum = -1;
    std::vector<int> values;
    void setMaximum(int m) override { maximum = m; }
    void setValue(int v) override { values.push_back(v); }
};

TEST_F(ProcesosTest, AmortizationPostedOnceAndUndone) {
    ASSERT_TRUE(db().ExecuteScript(
        "INSERT INTO ActivosTipo (ActivoID, Nombre, CuentaDot, CuentaAcum) VALUES "
        "(901, 'Mobiliario', '6810000000', '2816000000');"
        "INSERT INTO Activos (Id, Nombre, FechaCompra, ValorCompra, Tipo) VALUES "
        "(1, 'Mesa', '2023-01-01', 1000, 901), (2, 'Silla', '2023-01-01', 300, 901), (3, 'Perdido', '2023-01-01', 5, 907);"
        "INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Dias, Asiento) VALUES "
        "(1, 2023, 100, 365, 7), (1, 2024, 100, 365, NULL), (2, 2024, 30.005, 365, 0), (3, 2024, 5, 365, NULL);"));
    RecordingProgress barra;
    const int repintados = ui.repaints;
    ASSERT_TRUE(srv.ActivoGeneraDotEj(dayNumber(2024, 12, 31), &barra)) << srv.cErrorMsg;
    EXPECT_EQ(barra.maximum, 2);  // the row of an asset without its type is left out
    EXPECT_EQ(barra.values, (std::vector<int>{1, 2}));
    EXPECT_EQ(ui.repaints - repintados, 2);
    EXPECT_EQ(ui.eventsProcessed, 0);  // nothing the user does runs inside the transaction

    const Rows filas = db().QueryArray("SELECT Activo, Asiento FROM ActivosApuntes WHERE Periodo = 2024 ORDER BY Id");
    const std::int64_t mesa = filas[0][1].deref().asInteger(), silla = filas[1][1].deref().asInteger();
    EXPECT_GT(mesa, 0);
    EXPECT_GT(silla, mesa);
    EXPECT_EQ(lineas(mesa), (Vs{"D 6810000000 100.00", "H 2816000000 100.00"}));
    EXPECT_EQ(lineas(silla), (Vs{"D 6810000000 30.01", "H 2816000000 30.01"}));
    EXPECT_EQ(valor("SELECT Diario FROM Apuntes WHERE Asiento = ? LIMIT 1", {Value::integer(mesa)}).asText(), "M");
    EXPECT_EQ(valor("SELECT Concepto FROM Apuntes WHERE Asiento = ? LIMIT 1", {Value::integer(mesa)}).asText(),
              ansi(u8"Amortización Mesa"));

    // A second run finds nothing left to post.
    const std::int64_t lineasAntes = entero("SELECT COUNT(*) FROM Apuntes");
    ASSERT_TRUE(srv.ActivoGeneraDotEj(dayNumber(2024, 12, 31)));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes"), lineasAntes);

    // The undo removes the open year's entries only.
    ASSERT_TRUE(srv.ActivoAnulaDotEj());
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Diario = 'M'"), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM ActivosApuntes WHERE Periodo = 2024 AND IFNULL(Asiento, 0) = 0"), 3);
    EXPECT_EQ(entero("SELECT Asiento FROM ActivosApuntes WHERE Periodo = 2023"), 7);
    EXPECT_EQ(saldo("6810000000"), 0);
}

TEST_F(ProcesosTest, AmortizationFailureRollsBackEveryEntry) {
    ASSERT_TRUE(db().ExecuteScript(
        "INSERT INTO ActivosTipo (ActivoID, Nombre, CuentaDot, CuentaAcum) VALUES "
        "(901, 'Mobiliario', '6810000000', '2816000000'), (902, 'Sin cuentas', '6810000000', '2899999999');"
        "INSERT INTO Activos (Id, Nombre, FechaCompra, ValorCompra, Tipo) VALUES "
        "(1, 'Mesa', '2023-01-01', 1000, 901), (2, 'Coche', '2023-01-01', 300, 902);"
        "INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Dias) VALUES (1, 2024, 100, 365), (2, 2024, 30, 365);"));
    const std::int64_t contador = entero("SELECT AsientoID FROM Config");
    EXPECT_FALSE(srv.ActivoGeneraDotEj(dayNumber(2024, 12, 31)));
    EXPECT_EQ(entero("SELECT COUNT(*) FROM Apuntes WHERE Diario = 'M'"), 0);
    EXPECT_EQ(entero("SELECT COUNT(*) FROM ActivosApuntes WHERE IFNULL(Asiento, 0) <> 0"), 0);
    EXPECT_EQ(entero("SELECT AsientoID FROM Config"), contador);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.last().find(ansi(u8"Error en Tallyra: Generar amortización del ejercicio en curso")),
              std::string::npos);
    EXPECT_NE(ui.last().find("Cuenta inexistente: 2899999999"), std::string::npos) << ui.last();
}

}  // namespace
