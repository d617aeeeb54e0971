// Third parties offscreen: the dialog's defaults and role switches, the
// customer account created (or an account of the same name reused) in the
// save's transaction, a role account that cannot be created keeping the
// dialog open with nothing saved, the "..." account lookup, the deletion
// rules, and the third-party selector.
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/treport.h"
#include "masterdata/busquedas.h"
#include "masterdata/fldterceros.h"
#include "masterdata/frmselcuenta.h"
#include "masterdata/frmseltercero.h"
#include "masterdata_ui_support.h"

namespace tallyra::test {
namespace {

// Only one 43 account is kept, 4300000017, so a customer account made in these tests is
// 4300000018.
class Terceros : public MasterdataUi {
protected:
    void SetUp() override {
        MasterdataUi::SetUp();
        if (HasFatalFailure()) return;
        db->Execute("DELETE FROM Cuentas WHERE Codigo LIKE '43%'");
        db->Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000017', 'Cliente diecisiete', 'D')");
    }
    // Nombre|Cif|Cliente|CuentaCliente of a third party.
    std::string fila(int codigo) {
        // The four columns are joined with '|' so a whole row is compared as one string.
        return valor("SELECT Nombre || '|' || Cif || '|' || Cliente || '|' || CuentaCliente FROM Terceros "
                     "WHERE Codigo = ?",
                     {Value::integer(codigo)});
    }
    // Appends through the page's dialog: `act` fills it and presses "Aceptar".
    void alta(TFldTerceros& p, std::function<void(TFrmTerceros&)> act) {
        conDialogo<TFrmTerceros>([&] { p.AddRecord(); }, act);
    }
};

TEST_F(Terceros, ACustomerSavedWithoutAnAccountGetsOne) {
    auto& p = page<TFldTerceros>("Terceros");
    EXPECT_EQ(p.Caption(), "Terceros");
    // The page's option menu lacks "Establecer como defecto" and includes the refresh entry.
    const std::vector<std::string> opc = opciones();
    EXPECT_EQ(std::find(opc.begin(), opc.end(), "Establecer como defecto"), opc.end());
    EXPECT_NE(std::find(opc.begin(), opc.end(), "&Refrescar datos"), opc.end());
    alta(p, [&](TFrmTerceros& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Altas de Terceros"));
        // A new third party: the next code, subject to VAT, Spain, a national tax id.
        EXPECT_EQ(dlg.oCodigo->GetValue().value_or(0), 1);
        EXPECT_TRUE(dlg.oIva->isChecked());
        EXPECT_EQ(dlg.oCifPais->GetText(), "ES");
        EXPECT_EQ(dlg.oCifTipo->GetOption(), 1);
        // Tab 2 follows the withholding (IRPF) switch, as the IRPF clicks below and the edit test
        // show; it starts disabled.
        EXPECT_FALSE(dlg.oTabs->isTabEnabled(2));
        EXPECT_EQ(dlg.focusWidget(), dlg.oNombre);
        // The roles switch their fields on.
        EXPECT_FALSE(dlg.oCtaCliente->isEnabled());
        EXPECT_FALSE(dlg.oLnkDeudor->isEnabled());
        EXPECT_FALSE(dlg.oCriterioCaja->isEnabled());
        dlg.oCliente->click();
        EXPECT_TRUE(dlg.oCtaCliente->isEnabled());
        EXPECT_TRUE(dlg.oBtnCtaCliente->isEnabled());
        EXPECT_TRUE(dlg.oLnkDeudor->isEnabled());
        dlg.oProveedor->click();
        EXPECT_TRUE(dlg.oCriterioCaja->isEnabled());
        dlg.oCriterioCaja->click();
        // Turning VAT off disables the cash-basis switch and clears it as well.
        dlg.oIva->click();
        EXPECT_FALSE(dlg.oCriterioCaja->isEnabled());
        EXPECT_FALSE(dlg.oCriterioCaja->isChecked());
        // Supplier is switched off and VAT back on, so the saved party is a customer subject to
        // VAT.
        dlg.oProveedor->click();
        dlg.oIva->click();
        // IRPF enables tab 2, then is turned off again so the row does not store it.
        dlg.oIrpf->click();
        EXPECT_TRUE(dlg.oTabs->isTabEnabled(2));
        dlg.oIrpf->click();
        typeText(dlg.oNombre, QStringLiteral("ACME"));
        // A BIC of eleven characters, whole.
        dlg.oTabs->setCurrentIndex(4);
        TEdit* bic = nullptr;
        for (TEdit* e : dlg.findChildren<TEdit*>())
            if (e->cDataField == "Swift") bic = e;
        ASSERT_NE(bic, nullptr);
        // The BIC is typed in lowercase; it is stored upper-cased with all eleven characters.
        typeText(bic, QStringLiteral("caixesbbxxx"));
        dlg.oTabs->setCurrentIndex(1);
        screenshot(&dlg, "masterdata_frmterceros.png");
        dlg.oBtnOk->click();
        EXPECT_FALSE(dlg.isVisible());
    });
    // No tax id was typed, so it is "#ACME". No account was typed, so 4300000018 was created after
    // 4300000017 with type D.
    EXPECT_EQ(fila(1), "ACME|#ACME|1|4300000018");
    EXPECT_EQ(valor("SELECT Nombre || '|' || Tipo FROM Cuentas WHERE Codigo = '4300000018'"), "ACME|D");
    EXPECT_EQ(valor("SELECT Pais || '|' || CifPais || '|' || Iva FROM Terceros WHERE Codigo = 1"),
              ansi(u8"España|ES|1"));
    EXPECT_EQ(valor("SELECT Swift FROM Terceros WHERE Codigo = 1"), "CAIXESBBXXX");
    // The page's record set already holds the new row.
    EXPECT_EQ(p.oRSTerceros.RecCount(), 1);
    screenshot(window.get(), "masterdata_terceros.png");

    // An account named exactly as the next one is reused.
    db->Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000005', 'Hnos. Garcia, S.L.', 'D')");
    alta(p, [&](TFrmTerceros& dlg) {
        typeText(dlg.oNombre, QStringLiteral("Hnos. Garcia, S.L."));
        dlg.oCliente->click();
        dlg.oBtnOk->click();
    });
    EXPECT_EQ(fila(2), "Hnos. Garcia, S.L.|#HNOSGARCIASL|1|4300000005");
    EXPECT_EQ(valor("SELECT count(*) FROM Cuentas WHERE Codigo LIKE '43%'"), "3");
}

// Without grouping 440 no debtor account can be created.
TEST_F(Terceros, AnAccountThatCannotBeCreatedKeepsTheDialogOpenWithNothingSaved) {
    db->Execute("DELETE FROM CtasAgrup WHERE Codigo = '440'");
    auto& p = page<TFldTerceros>("Terceros");
    alta(p, [&](TFrmTerceros& dlg) {
        typeText(dlg.oNombre, QStringLiteral("Beta"));
        dlg.oCliente->click();
        // The link asks for a debtor, whose series has no grouping account.
        QTest::mouseClick(dlg.oLnkDeudor, Qt::LeftButton);
        EXPECT_TRUE(dlg.oLnkDeudor->isOn());
        EXPECT_TRUE(dlg.oLnkDeudor->font().underline());
        dlg.oBtnOk->click();
        // The failed save leaves the dialog open with the reason shown. No party or 44 account
        // remains from it.
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_NE(ui.last().find(ansi(u8"No se encontró la cuenta de agrupación 440")), std::string::npos);
        EXPECT_EQ(valor("SELECT count(*) FROM Terceros"), "0");
        EXPECT_EQ(valor("SELECT count(*) FROM Cuentas WHERE Codigo LIKE '44%'"), "1");  // the template's 4400000000
        // What was typed is still there; as a customer it saves.
        EXPECT_EQ(dlg.oNombre->GetText(), "Beta");
        EXPECT_TRUE(dlg.oCliente->isChecked());
        EXPECT_EQ(dlg.oCodigo->GetValue().value_or(0), 1);
        // Space switches the link off again, returning to the customer series.
        QTest::keyClick(dlg.oLnkDeudor, Qt::Key_Space);
        EXPECT_FALSE(dlg.oLnkDeudor->isOn());
        dlg.oBtnOk->click();
        EXPECT_FALSE(dlg.isVisible());
    });
    // The party keeps code 1 and gets the first free customer account, 4300000018.
    EXPECT_EQ(fila(1), "Beta|#BETA|1|4300000018");
    EXPECT_EQ(valor("SELECT count(*) FROM Terceros"), "1");
}

TEST_F(Terceros, TheAccountButtonOpensTheSelectorAndTheChecksKeepTheDialogOpen) {
    auto& p = page<TFldTerceros>("Terceros");
    alta(p, [&](TFrmTerceros& dlg) {
        typeText(dlg.oNombre, QStringLiteral("Proveedora"));
        dlg.oProveedor->click();
        // A typed account that does not exist.
        dlg.oCtaProveedor->setFocus();
        typeText(dlg.oCtaProveedor, QStringLiteral("4000999"));
        dlg.oBtnOk->click();
        // The refusal is shown as a message, and focus moves to the field it names.
        EXPECT_EQ(ui.last(), "cuenta contable de proveedor/acreedor inexistente");
        EXPECT_EQ(dlg.focusWidget(), dlg.oCtaProveedor);
        // "...": the selector, forced, on the suppliers' range.
        bool visto = false;
        // The selector opens on the suppliers' range. F3, then Locate, puts the grid on
        // 4000000000, and Return chooses it.
        whenModal([&](QWidget* w) {
            auto* sel = dynamic_cast<TFrmSelCuenta*>(w);
            ASSERT_NE(sel, nullptr);
            visto = true;
            EXPECT_EQ(sel->oRango->currentText(), QStringLiteral("Proveedores y deudores"));
            QTest::keyClick(sel->oBrowse, Qt::Key_F3);
            ASSERT_TRUE(sel->oModelo.ds.Locate("CODIGO", Value::text("4000000000")));
            QTest::keyClick(sel->oBrowse, Qt::Key_Return);
        });
        dlg.oBtnCtaProveedor->click();
        EXPECT_TRUE(visto);
        // The chosen code is copied into the supplier account field.
        EXPECT_EQ(dlg.oCtaProveedor->GetText(), "4000000000");
        // A wrong company tax id asks first; "no" keeps the dialog open.
        dlg.oTabs->setCurrentIndex(0);
        typeText(dlg.oCif, QStringLiteral("a58818502"));
        // The tax id field upper-cases what is typed.
        EXPECT_EQ(dlg.oCif->GetText(), "A58818502");
        // A wrong control digit asks yes/no with focus on the tax id. With no yes queued, the
        // dialog stays open.
        dlg.oBtnOk->click();
        EXPECT_EQ(ui.messages.back().kind, "yesno");
        EXPECT_EQ(dlg.focusWidget(), dlg.oCif);
        screenshot(&dlg, "masterdata_frmterceros_identificacion.png");
        // With yes queued, the next Aceptar saves the id exactly as typed.
        ui.answers = {true};
        dlg.oBtnOk->click();
        EXPECT_FALSE(dlg.isVisible());
    });
    EXPECT_EQ(valor("SELECT Cif || '|' || CuentaProveedor || '|' || Proveedor FROM Terceros WHERE Codigo = 1"),
              "A58818502|4000000000|1");
}

TEST_F(Terceros, AThirdPartyWithInvoicesOrBillsIsNotDeleted) {
    // Party 8 has IRPF set, which later enables tab 2 when it is edited.
    db->Execute("INSERT INTO Terceros (Codigo, Nombre, Cif) VALUES (7, 'Con facturas', 'B00000000')");
    db->Execute("INSERT INTO Terceros (Codigo, Nombre, Cif, Irpf) VALUES (8, 'Sin facturas', 'B0000000J', 1)");
    db->Execute("INSERT INTO Facturas (Asiento, Sujeto) VALUES (1, 7)");
    // An open bill with no invoice behind it.
    db->Execute("INSERT INTO Terceros (Codigo, Nombre, Cif) VALUES (9, 'Con efecto', 'B00000001')");
    db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto, FPagoID, TerceroID) "
                "VALUES (2, '1', '2024-01-15', '4300000017', 'D', 565.39, 'Recibo', 6, 9)");
    auto& p = page<TFldTerceros>("Terceros");
    ASSERT_TRUE(p.oRSTerceros.Locate("Codigo", Value::integer(7)));
    // A yes is queued, but only one message is recorded: the invoice check refuses before any
    // question is asked.
    ui.answers = {true};
    p.DeleteRecord();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.last(), "Ya existen facturas asignadas a dicho tercero, imposible borrar");
    EXPECT_EQ(valor("SELECT count(*) FROM Terceros"), "3");
    // The bill's party: refused without the question, the bill keeps its debtor.
    ASSERT_TRUE(p.oRSTerceros.Locate("Codigo", Value::integer(9)));
    ui.messages.clear();
    // Party 9 is refused the same way, with the bill counted as one.
    p.DeleteRecord();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.last(), "Ya existen apuntes o efectos de cartera asignados a dicho tercero (1), imposible borrar");
    // The bill still points to party 9.
    EXPECT_EQ(valor("SELECT t.Nombre FROM Apuntes a JOIN Terceros t ON t.Codigo = a.TerceroID"), "Con efecto");

    // Editing: the code is fixed, the withholding tab follows the row.
    ASSERT_TRUE(p.oRSTerceros.Locate("Codigo", Value::integer(8)));
    // Editing party 8 locks the code and enables tab 2 because its IRPF is set; the dialog is then
    // cancelled.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmTerceros*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->oCodigo->isEnabled());
        EXPECT_TRUE(dlg->oTabs->isTabEnabled(2));
        dlg->End(kResultCancel);
    });
    p.EditRecord();

    // Party 8 is still current and has no references, so the question is asked. The yes queued
    // earlier is still unused and answers it, leaving two parties.
    p.DeleteRecord();
    EXPECT_EQ(ui.last(), ansi(u8"¿Desea suprimir el tercero seleccionado?"));
    EXPECT_EQ(valor("SELECT count(*) FROM Terceros"), "2");

    std::string all;
    // The report items are joined with newlines, so the name followed by its tax id proves they
    // are consecutive items.
    auto rep = p.Informe();
    for (const ReportPage& pg : rep->layout().pages)
        for (const ReportItem& it : pg.items) all += it.text + "\n";
    EXPECT_NE(all.find("Listado de terceros relacionados con la empresa"), std::string::npos);
    EXPECT_NE(all.find("Con facturas\nB00000000"), std::string::npos) << all;
}

// Searching "acme" lists the two parties whose names contain it, matched regardless of case.
// Pressing S switches to customers and debtors, which shows the account column and leaves only the
// customer.
TEST_F(Terceros, TheThirdPartySelectorFiltersAndShowsTheRangesAccount) {
    db->Execute("INSERT INTO Terceros (Codigo, Nombre, Cliente, CuentaCliente) VALUES (1, 'ACME, S.A.', 1, '4300000025')");
    db->Execute("INSERT INTO Terceros (Codigo, Nombre, Proveedor, CuentaProveedor) "
                "VALUES (2, 'Acme Suministros', 1, '4000000002')");
    db->Execute("INSERT INTO Terceros (Codigo, Nombre) VALUES (3, 'Otro')");
    TFrmSelTercero* primero = nullptr;
    bool visto = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmSelTercero*>(w);
        ASSERT_NE(dlg, nullptr);
        visto = true;
        primero = dlg;
        TBrowse* grid = dlg->oBrowse;
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Selector de tercero"));
        EXPECT_EQ(dlg->oModelo.ds.RecCount(), 2);
        EXPECT_TRUE(grid->isColumnHidden(2));
        QTest::keyClick(grid, Qt::Key_S);
        EXPECT_EQ(dlg->oRango->currentText(), QStringLiteral("Clientes y deudores"));
        EXPECT_FALSE(grid->isColumnHidden(2));
        EXPECT_EQ(dlg->oModelo.ds.RecCount(), 1);
        EXPECT_EQ(grid->model()->index(0, 2).data().toString(), QStringLiteral("4300000025"));
        screenshot(dlg, "masterdata_seltercero.png");
        // Insert: a new customer through the third-party dialog joins the list.
        bool alta = false;
        whenModal([&](QWidget* w2) {
            auto* t = dynamic_cast<TFrmTerceros*>(w2);
            ASSERT_NE(t, nullptr);
            alta = true;
            EXPECT_EQ(t->oCodigo->GetValue().value_or(0), 4);
            typeText(t->oNombre, QStringLiteral("Acme Nueva"));
            t->oCliente->click();
            t->oBtnOk->click();
        });
        QTest::keyClick(grid, Qt::Key_Insert);
        EXPECT_TRUE(alta);
        EXPECT_EQ(dlg->oModelo.ds.RecCount(), 2);
        EXPECT_EQ(dlg->oModelo.ds.FieldGet("Nombre").asText(), "Acme Nueva");
        QTest::keyClick(grid, Qt::Key_Return);
    });
    // The chosen record carries the created account 4300000018. 4300000025 exists only in
    // Terceros, not in Cuentas, so 4300000017 is the one followed.
    Record r = BUSCATERCERO(Value::text("acme"));
    ASSERT_TRUE(visto);
    EXPECT_EQ(r.integer("Codigo"), 4);
    EXPECT_EQ(r.text("CuentaCliente"), "4300000018");
    EXPECT_EQ(valor("SELECT Nombre || '|' || CuentaCliente FROM Terceros WHERE Codigo = 4"), "Acme Nueva|4300000018");

    // The dot form, forced: the account filter in the suppliers' range; Escape answers nothing.
    visto = false;
    // The same selector object is reused. ".2" with range 3 opens the suppliers' range filtered to
    // party 2, and Escape returns an empty record.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmSelTercero*>(w);
        ASSERT_NE(dlg, nullptr);
        visto = true;
        EXPECT_EQ(dlg, primero);
        EXPECT_EQ(dlg->oRango->currentText(), QStringLiteral("Proveedores y acreedores"));
        EXPECT_EQ(dlg->oModelo.ds.RecCount(), 1);
        EXPECT_EQ(dlg->oModelo.ds.FieldGet("Codigo").asInteger(), 2);
        QTest::keyClick(dlg->oBrowse, Qt::Key_Escape);
    });
    EXPECT_TRUE(BUSCATERCERO(Value::text(".2"), true, 3).empty());
    EXPECT_TRUE(visto);
    // Not forced, the dot form answers at once.
    EXPECT_EQ(BUSCATERCERO(Value::text(".2"), false, 3).integer("Codigo"), 2);
}

// A third party made from the selector is the one chosen next, even when
// the range shown (customers) would hide it (a supplier).
TEST_F(Terceros, AThirdPartyMadeFromTheSelectorIsShownAndChosen) {
    // Range 2 is customers and debtors. The supplier added from the selector is still shown as the
    // current row and is the one returned.
    db->Execute("INSERT INTO Terceros (Codigo, Nombre, Cliente, CuentaCliente) VALUES (1, 'ACME, S.A.', 1, '4300000025')");
    bool visto = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmSelTercero*>(w);
        ASSERT_NE(dlg, nullptr);
        visto = true;
        EXPECT_EQ(dlg->oRango->currentText(), QStringLiteral("Clientes y deudores"));
        dlg->oBrowse->setFocus();
        whenModal([&](QWidget* w2) {
            auto* t = dynamic_cast<TFrmTerceros*>(w2);
            ASSERT_NE(t, nullptr);
            typeText(t->oNombre, QStringLiteral("Suministros Nuevos"));
            t->oProveedor->click();
            t->oBtnOk->click();
        });
        QTest::keyClick(dlg->oBrowse, Qt::Key_Insert);
        ASSERT_FALSE(dlg->oModelo.ds.Eof());
        EXPECT_EQ(dlg->oModelo.ds.FieldGet("Nombre").asText(), "Suministros Nuevos");
        QTest::keyClick(dlg->oBrowse, Qt::Key_Return);
    });
    Record r = BUSCATERCERO(Value::text(""), true, 2);
    ASSERT_TRUE(visto);
    EXPECT_EQ(r.text("Nombre"), "Suministros Nuevos");
}

}  // namespace
}  // namespace tallyra::test
