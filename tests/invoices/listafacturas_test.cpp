// The invoice list without widgets: the invoices of a type in a date range
// (bounds included) with their VAT codes, the journal of each type, and
// deleting an invoice with everything that hangs on it, behind the guards of
// the daily journal.
#include <gtest/gtest.h>

#include <string>

#include "core/date.h"
#include "core/interaction.h"
#include "core/text.h"
#include "invoices/listafacturas.h"
#include "services/services_fixture.h"

using namespace tallyra;

namespace {

// Fixture whose script sets the period to 2024 and the journals of issued and received invoices,
// and adds one client and five invoices. Invoice 1 also carries entries, a withholding, a label
// and a cash-basis row, so the deletion test can check that each of them goes. Invoices 3 (2025)
// and -1 (2023) lie outside the default range.
class ListaFacturasTest : public test::CompanyFileTest {
protected:
    void SetUp() override {
        CompanyFileTest::SetUp();
        if (HasFatalFailure()) return;
        // Invoice 1's figures are chosen so its sums can be traced: bases 100 + 50 = 150, quotas
        // 21 + 2 + 0.25 = 23.25, total 173.25.
        ASSERT_TRUE(db().ExecuteScript(
            "UPDATE Config SET Periodo = 2024, DiarioFacEmi = '2', DiarioFacRec = '3';"
            "INSERT OR IGNORE INTO Diarios (Codigo, Nombre) VALUES ('2', 'Facturas emitidas'), "
            "('3', 'Facturas recibidas');"
            "INSERT INTO Terceros (Codigo, Nombre, Cliente, CuentaCliente) VALUES (8, 'Cliente Uno', 1, '4300000001');"
            // Issued: 1 January, 31 December (both bounds), one of 2025; received: one.
            "INSERT INTO Facturas (Asiento, Tipo, Fecha, NumDoc, Sujeto, CtaSujeto, CodIva1, Base1, Iva1, CodIva2, "
            "Base2, Iva2, CodIva3, Base3, Iva3, Rec3) VALUES "
            "(1, 'R', '2024-01-01', 'F-1', 8, '4300000001', 1, 100, 21, 0, 0, 0, 3, 50, 2, 0.25), "
            "(2, 'R', '2024-12-31', 'F-2', 8, '4300000001', 1, 10, 2.1, 0, 0, 0, 0, 0, 0, 0), "
            "(3, 'R', '2025-01-01', 'F-3', 8, '4300000001', 1, 10, 2.1, 0, 0, 0, 0, 0, 0, 0), "
            "(4, 'S', '2024-06-01', 'P-1', 8, '4300000001', 6, 10, 2.1, 0, 0, 0, 0, 0, 0, 0), "
            "(-1, 'R', '2023-12-31', 'F-0', 8, '4300000001', 1, 10, 2.1, 0, 0, 0, 0, 0, 0, 0);"
            "INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Concepto, Tipo, Importe, Iva) VALUES "
            "(1, '2', '2024-01-01', '4300000001', 'F-1', 'D', 173.25, 1), "
            "(1, '2', '2024-01-01', '7000000000', 'F-1', 'H', 150, 1), "
            "(1, '2', '2024-01-01', '4770000021', 'F-1', 'H', 23.25, 1);"
            "INSERT INTO Retenciones (Asiento, Tipo, Fecha, Sujeto, BaseIrpf, PorIrpf, CuotaIrpf) VALUES "
            "(1, 2, '2024-01-01', 8, 150, 15, 22.5);"
            "INSERT INTO Etiquetas (Nombre) VALUES ('VENTAS');"
            "INSERT INTO ApuntesEtiquetas (Asiento, Etiqueta) VALUES (1, 'VENTAS');"
            "INSERT INTO CriterioCaja (AsientoFac, AsientoPag, CodIvaID, FPagoID, FecPago, BasePago, IvaPago) "
            "VALUES (1, 1, 1, 1, '2024-01-01', 100, 21);"));
        // Reloads the config recordset so that the services see the new Periodo and journal codes
        // written by the script.
        ASSERT_TRUE(srv.oRSConfig().Refresh());
    }
    // Runs a one-value query and reads it as an integer; the tests use it for COUNT(*).
    std::int64_t cuenta(const std::string& sql) { return db().QueryValue(sql).deref().asInteger(); }
    // Records every question and message shown, and answers questions in turn from the queued
    // answers.
    ScopedRecordingInteraction ui;
};

// With no dates set, the range is the whole year of Periodo 2024, from 1 January to 31 December.
TEST_F(ListaFacturasTest, InvoicesOfATypeInTheRange) {
    ListaFacturas l(srv);
    EXPECT_EQ(l.dDesde, dayNumber(2024, 1, 1));
    EXPECT_EQ(l.dHasta, dayNumber(2024, 12, 31));
    l.cTipo = "R";
    ASSERT_TRUE(l.Carga());
    ASSERT_EQ(l.oRSMain.RecCount(), 2);
    l.oRSMain.GoTop();
    EXPECT_EQ(l.Asiento(), 1);
    // Invoice 1 has codes 1, 0 and 3; the zero slot is left out, so the list reads "1,3".
    EXPECT_EQ(l.oRSMain.FieldGet("CODIVAS").asText(), "1,3");
    EXPECT_DOUBLE_EQ(l.oRSMain.FieldGet("BASE").asNumber(), 150);
    EXPECT_DOUBLE_EQ(l.oRSMain.FieldGet("CUOTAS").asNumber(), 23.25);
    EXPECT_DOUBLE_EQ(l.oRSMain.FieldGet("TOTALFAC").asNumber(), 173.25);
    EXPECT_EQ(l.Nombre(), "Cliente Uno");
    EXPECT_EQ(l.Cuenta(), "4300000001");
    EXPECT_EQ(l.Diario(), "2");
    l.oRSMain.Skip();
    EXPECT_EQ(l.Asiento(), 2);
    EXPECT_EQ(l.oRSMain.FieldGet("CODIVAS").asText(), "1");

    // A one-day range on 31 December still finds invoice 2, so the upper bound is included.
    l.dDesde = l.dHasta = dayNumber(2024, 12, 31);
    l.SetData();
    EXPECT_EQ(l.oRSMain.RecCount(), 1);
    // Received invoices use the received journal '3' and report side 1.
    l.cTipo = "S";
    l.dDesde = dayNumber(2024, 1, 1);
    l.SetData();
    EXPECT_EQ(l.oRSMain.RecCount(), 1);
    EXPECT_EQ(l.Diario(), "3");
    EXPECT_EQ(l.Lado(), 1);
}

TEST_F(ListaFacturasTest, DeletingRemovesTheInvoiceAndWhatHangsOnIt) {
    ListaFacturas l(srv);
    l.cTipo = "R";
    l.Carga();
    l.oRSMain.GoTop();
    // A "no" to the first question stops the deletion and leaves the invoice in place.
    ui.answers = {false};
    EXPECT_FALSE(l.Suprime());
    EXPECT_EQ(ui.last(), ansi(u8"¿Desea suprimir la factura seleccionada?"));
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Facturas WHERE Asiento = 1"), 1);

    // With effects a second question comes; "no" keeps it all.
    db().Execute("INSERT INTO Efectos (Asiento, NewEstadoID, FechaOp) VALUES (1, 1, '2024-01-01')");
    // The first answer confirms the deletion and the second declines the question about effects,
    // which keeps everything.
    ui.answers = {true, false};
    EXPECT_FALSE(l.Suprime());
    EXPECT_NE(ui.last().find("efectos en Cartera"), std::string::npos);
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM Facturas WHERE Asiento = 1"), 1);

    // Two "yes" answers delete the invoice, the rows in every dependent table and its cash-basis
    // rows.
    ui.answers = {true, true};
    EXPECT_TRUE(l.Suprime());
    for (const char* t : {"Facturas", "Apuntes", "Retenciones", "ApuntesEtiquetas", "Efectos"})
        EXPECT_EQ(cuenta(std::string("SELECT COUNT(*) FROM ") + t + " WHERE Asiento = 1"), 0) << t;
    EXPECT_EQ(cuenta("SELECT COUNT(*) FROM CriterioCaja WHERE AsientoFac = 1"), 0);
    // The list is reloaded after the deletion, so only invoice 2 remains.
    EXPECT_EQ(l.oRSMain.RecCount(), 1);

    // A closed year is refused before any question.
    db().Execute("UPDATE Config SET Periodo = 2025");
    srv.oRSConfig().Refresh();
    ListaFacturas cerrada(srv);
    cerrada.cTipo = "R";
    cerrada.dDesde = dayNumber(2024, 1, 1);
    cerrada.Carga();
    cerrada.oRSMain.GoTop();
    ui.messages.clear();
    EXPECT_FALSE(cerrada.Suprime());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.last(), "No se pueden borrar apuntes de periodos cerrados");
}

}  // namespace
