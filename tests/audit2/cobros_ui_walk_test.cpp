// The collections page on the program's main window, driven with the
// keyboard as an accountant does: a cash-basis invoice of 99.99 collected in
// three parts of 33.33, the second and third from the rest the collection
// before left open. After each "Aceptar" the page is ready for the next one
// with the focus on the date; at the end the customer is settled, the bank
// holds 99.99 and the VAT accrued is the invoice's own, to the cent.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/round.h"
#include "entries/entriesclasses.h"
#include "entries/fldapuntes.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "invoices/fldcobropago.h"
#include "invoices/invoicesclasses.h"
#include "invoices/tfacturacontable.h"
#include "masterdata/masterdata_ui_support.h"
#include "services/contaservicios.h"

using namespace tallyra;

namespace {

class CobrosUi : public test::MasterdataUi {
protected:
    void SetUp() override {
        MasterdataUi::SetUp();
        if (HasFatalFailure()) return;
        registerEntriesClasses();
        registerInvoicesClasses();
        ASSERT_TRUE(db->ExecuteScript(
            "UPDATE Config SET DiarioFacEmi = '2', DiarioFacRec = '3', AsientoID = 0, "
            "CtaCobPag = '5720000000', CtaGtosCobPag = '6260000000';"
            "INSERT OR IGNORE INTO Diarios (Codigo, Nombre) VALUES ('2', 'Facturas emitidas'), "
            "('3', 'Facturas recibidas');"
            "INSERT OR REPLACE INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000001', 'ACME SL', 'D');"
            "INSERT INTO Terceros (Codigo, Nombre, Cif, Cliente, CuentaCliente) VALUES "
            "(8, 'ACME SL', 'B11111111', 1, '4300000001');"));
        ASSERT_TRUE(OSRV->oRSConfig().Refresh());
    }
    std::int64_t centimos(const std::string& sql) { return toCents(db->QueryValue(sql).deref().asNumber()); }

    // One collection of `importe` typed on the page: the amount, the search
    // (by amount first, then the usual accounts when it finds nothing), the
    // item chosen with the space bar and, when it is more, edited down.
    void cobra(TFldCobroPago* p, const QString& importe, double linea) {
        ASSERT_EQ(test::currentFocus(), p->oDatFecha);
        p->oEdImporte->setFocus();
        escribe(QString(importe).replace('.', ','));
        tecla(Qt::Key_Tab);
        if (p->oCobro->oRSMain.RecCount() == 0) {
            p->oBtnCuentasTipo->click();
            settle();
        }
        ASSERT_EQ(p->oCobro->oRSMain.RecCount(), 1);
        EXPECT_EQ(toCents(p->oCobro->oRSMain.FieldGet("IMPORTE2").deref().asNumber()), toCents(linea));
        p->oGrid->setFocus();
        tecla(Qt::Key_Space);
        if (toCents(linea) != toCents(importe.toDouble())) {
            p->oBtnEditar->click();
            settle();
            ASSERT_TRUE(p->oGrid->IsEditing());
            escribe(QString(importe).replace('.', ','));
            tecla(Qt::Key_Return);
        }
        EXPECT_EQ(fromQString(p->oDiferencia->text()), "0,00");
        ASSERT_TRUE(p->oBtnOk->isEnabled());
        pulsa(Qt::Key_A);
        EXPECT_TRUE(ui.messages.empty()) << ui.last();
        EXPECT_EQ(p->oCobro->oRSMain.RecCount(), 0);
        EXPECT_EQ(p->oEdImporte->GetValue(), 0.0);
        EXPECT_EQ(test::currentFocus(), p->oDatFecha);
    }
    ScopedRecordingInteraction ui;
};

TEST_F(CobrosUi, ACashBasisInvoiceCollectedInThreePartsWithTheKeyboard) {
    auto f = OSRV->NuevaFactura();
    f->cTipo = "R";
    f->cDocum = "77";
    f->nSujeto = 8;
    f->cCtaSujeto = "4300000001";
    f->cConcepto = "N/ Factura 77 de ACME";
    f->dFecha = dayNumber(2024, 3, 1);
    f->cTrasCta1 = "7000000000";
    f->nTrasImp1 = 82.64;
    f->nCodIva1 = 1;
    f->nBase1 = 82.64;
    f->nIva1 = 17.35;
    f->nFPagoID = 2;
    f->nPago1 = 99.99;
    f->dVto1 = dayNumber(2024, 3, 31);
    f->lCriterCaja = true;
    ASSERT_TRUE(f->GrabarFactura()) << OSRV->cErrorMsg;

    page<TFldApuntes>("Apuntes");
    activa();
    ASSERT_TRUE(window->oExpBar->oOpManten->Click(ansi(u8"Añadir &cobro/pago")));
    auto* p = qobject_cast<TFldCobroPago*>(window->oFolder->currentWidget());
    ASSERT_NE(p, nullptr);
    tecla(Qt::Key_Tab);
    ASSERT_EQ(test::currentFocus(), p->oDatFecha);
    escribe("15-04-2024");

    cobra(p, "33.33", 99.99);
    cobra(p, "33.33", 66.66);
    cobra(p, "33.33", 33.33);
    test::screenshot(p, "audit2_cobros.png");

    EXPECT_EQ(centimos("SELECT SUM(CASE Tipo WHEN 'D' THEN Importe ELSE -Importe END) FROM Apuntes "
                       "WHERE Cuenta = '4300000001'"), 0);
    EXPECT_EQ(toCents(OSRV->GetSaldoCuenta("5720000000").saldo()), 9999);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes WHERE Cuenta = '4300000001' AND NOT Punteo"), "0");
    EXPECT_EQ(centimos("SELECT SUM(BasePago) FROM CriterioCaja"), 8264);
    EXPECT_EQ(centimos("SELECT SUM(IvaPago) FROM CriterioCaja"), 1735);
    p->Close();
    settle();
}

}  // namespace
