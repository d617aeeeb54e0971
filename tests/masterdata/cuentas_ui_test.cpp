// The chart of accounts offscreen, driven by keys and clicks on the real
// widgets: the accounts page and dialog (a short code widened, an existing
// or ungrouped code refused with the focus kept, an account with lines kept),
// the grouping accounts page and dialog, the list report, and the account
// selector's keys (A, S, F3, F5, Insert with the new-account dialog, Enter,
// Escape) on the one selector kept for the run.
#include <QComboBox>
#include <set>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/gridmodel.h"
#include "framework/registry.h"
#include "framework/treport.h"
#include "masterdata/busquedas.h"
#include "masterdata/fldctasagrup.h"
#include "masterdata/fldcuentas.h"
#include "masterdata/frmselcuenta.h"
#include "masterdata/frmseltercero.h"
#include "masterdata_ui_support.h"
#include "test_support/files.h"

namespace tallyra::test {
namespace {

using Cuentas = MasterdataUi;

// Counts, and stops, the Enter keys that reach a widget.
class EntersALaRejilla : public QObject {
public:
    // Number of Return or Enter presses stopped since the filter was installed; it starts at zero
    // and is never reset, so each check uses a new instance.
    int count = 0;

protected:
    // Only a key press of Return or Enter is counted and swallowed by returning true, so the
    // watched widget never receives it. Every other event returns false and goes on to the widget
    // unchanged.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k != Qt::Key_Return && k != Qt::Key_Enter) return false;
        ++count;
        return true;
    }
};

// The modal handler is registered before the call that opens the dialog, so it is ready when the
// dialog appears. The checks after AddRecord run once the dialog has closed.
TEST_F(Cuentas, TheAccountsPageChecksTheCodeWhenItIsLeft) {
    auto& p = page<TFldCuentas>("Cuentas");
    EXPECT_EQ(p.Caption(), "Cuentas contables");
    EXPECT_EQ(p.nImage, 16);
    // The count is kept so the insert can be shown to add exactly one row. Requiring more than 100
    // rows shows the fixture's chart is loaded.
    const long antes = p.oRSCuentas.RecCount();
    ASSERT_GT(antes, 100);
    // The page's option entries are only checked for presence, not order.
    const std::vector<std::string> opc = opciones();
    EXPECT_NE(std::find(opc.begin(), opc.end(), "Establecer como defecto"), opc.end());
    EXPECT_NE(std::find(opc.begin(), opc.end(), "&Refrescar datos"), opc.end());
    screenshot(window.get(), "masterdata_cuentas.png");

    bool visto = false;
    // The flag proves the handler ran. An ASSERT inside the lambda only returns from the lambda,
    // so the outer test would not fail without this check.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmCuentas*>(w);
        ASSERT_NE(dlg, nullptr);
        visto = true;
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Altas de Cuentas contables"));
        EXPECT_FALSE(dlg->oBtnOk->isEnabled());
        // An existing account, then a code without its grouping account: the focus stays.
        typeAndTab(dlg->oCodigo, QStringLiteral("4300"));
        EXPECT_EQ(dlg->oCodigo->GetText(), "4300000000");
        EXPECT_EQ(ui.last(), ansi(u8"Ya existe una cuenta con dicho código"));
        EXPECT_EQ(dlg->focusWidget(), dlg->oCodigo);
        EXPECT_FALSE(dlg->oBtnOk->isEnabled());
        // "999" is refused because it has no grouping account, according to the message. The focus
        // again stays on the code.
        typeAndTab(dlg->oCodigo, QStringLiteral("999"));
        EXPECT_EQ(ui.last(), ansi(u8"No se encontró la cuenta de agrupación 999"));
        EXPECT_EQ(dlg->focusWidget(), dlg->oCodigo);
        // A good code: widened, "Aceptar" enabled, the focus moves on.
        typeAndTab(dlg->oCodigo, QStringLiteral("4301"));
        EXPECT_EQ(dlg->oCodigo->GetText(), "4301000000");
        EXPECT_TRUE(dlg->oBtnOk->isEnabled());
        EXPECT_EQ(dlg->focusWidget(), dlg->oNombre);
        typeText(dlg->oNombre, u8q(u8"Clientes de dudoso cobro"));
        // Setting the index does not emit activated, so the signal is emitted by hand to make the
        // dialog react as to a user's choice. Index 0 is stored as 'D', as the later query shows.
        dlg->oTipo->setCurrentIndex(0);
        emit dlg->oTipo->activated(0);
        screenshot(dlg, "masterdata_frmcuentas.png");
        // Return in the name field accepts the dialog. That closes it and lets AddRecord return.
        QTest::keyClick(dlg->oNombre, Qt::Key_Return);
    });
    p.AddRecord();
    ASSERT_TRUE(visto);
    // Exactly one showing over the whole dialog means the duplicate message was not raised again
    // by later focus changes or by accepting.
    EXPECT_EQ(shown(ansi(u8"Ya existe una cuenta con dicho código")), 1);
    EXPECT_EQ(valor("SELECT Nombre || '|' || Tipo FROM Cuentas WHERE Codigo = '4301000000'"),
              "Clientes de dudoso cobro|D");
    EXPECT_EQ(p.oRSCuentas.RecCount(), antes + 1);

    // Editing: the code cannot change; the name can.
    ASSERT_TRUE(p.oRSCuentas.Locate("Codigo", Value::text("4301000000")));
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmCuentas*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->oCodigo->isEnabled());
        EXPECT_TRUE(dlg->oBtnOk->isEnabled());
        // The field is cleared first because typed text would otherwise join the old name.
        dlg->oNombre->clear();
        typeText(dlg->oNombre, QStringLiteral("Dudoso cobro"));
        dlg->oBtnOk->click();
    });
    p.EditRecord();
    EXPECT_EQ(valor("SELECT Nombre FROM Cuentas WHERE Codigo = '4301000000'"), "Dudoso cobro");

    // Enter in the filter bar applies the filter at once and goes back to the
    // grid, opening nothing: no Enter reaches the grid, where it would edit
    // the first row.
    ASSERT_TRUE(window->oExpBar->oOpManten->Click("&Buscar"));
    auto* cabecera = qobject_cast<FilterHeader*>(p.oBrowse->horizontalHeader());
    ASSERT_NE(cabecera, nullptr);
    ASSERT_TRUE(cabecera->filterVisible());
    QLineEdit* filtro = cabecera->filterEdit(0);
    ASSERT_NE(filtro, nullptr);
    EntersALaRejilla enters;
    // The counter watches the grid only while Return is pressed in the filter. It is removed
    // straight after, so later keys reach the grid again.
    p.oBrowse->installEventFilter(&enters);
    filtro->setFocus();
    typeText(filtro, QStringLiteral("4301000000"));
    QTest::keyClick(filtro, Qt::Key_Return);
    p.oBrowse->removeEventFilter(&enters);
    EXPECT_EQ(enters.count, 0);
    // One row remains because only the new code matches the filter text.
    EXPECT_EQ(p.oBrowse->gridModel()->rowCount(), 1);
    EXPECT_EQ(window->focusWidget(), p.oBrowse);
}

// The rows are inserted before the page opens so its record set includes them. 5700000000 gets a
// line, bank 2 names 5720000000, and 5720000009 is used by nothing.
TEST_F(Cuentas, AnAccountWithLinesOrThatABankNamesIsNotDeleted) {
    db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) "
                "VALUES (1, '1', '2024-01-15', '5700000000', 'D', 10, 'x')");
    db->Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('5720000009', 'Libre', 'D')");
    db->Execute("INSERT INTO Bancos (Codigo, Nombre, CtaConta) VALUES (2, 'Banco', '5720000000')");
    auto& p = page<TFldCuentas>("Cuentas");
    ASSERT_TRUE(p.oRSCuentas.Locate("Codigo", Value::text("5700000000")));
    // One "yes" is queued for confirmation questions. The first two deletions are refused with a
    // single warning each before any question is asked. The queued answer is therefore still there
    // for the third deletion.
    ui.answers = {true};
    p.DeleteRecord();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "warning");
    EXPECT_EQ(ui.last(), "Cuenta con movimientos. No se puede borrar.");
    EXPECT_EQ(valor("SELECT count(*) FROM Cuentas WHERE Codigo = '5700000000'"), "1");

    // Without lines but named by a bank: kept, saying which.
    ASSERT_TRUE(p.oRSCuentas.Locate("Codigo", Value::text("5720000000")));
    // Clearing lets the size check count only this deletion's messages.
    ui.messages.clear();
    p.DeleteRecord();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.last(), "Cuenta utilizada por el banco 2. No se puede borrar.");
    EXPECT_EQ(valor("SELECT count(*) FROM Cuentas WHERE Codigo = '5720000000'"), "1");

    // Nothing uses it: after the question.
    ASSERT_TRUE(p.oRSCuentas.Locate("Codigo", Value::text("5720000009")));
    p.DeleteRecord();
    // The last message is the question that was answered yes, and the row is gone.
    EXPECT_EQ(ui.last(), ansi(u8"¿Desea suprimir la cuenta contable?"));
    EXPECT_EQ(valor("SELECT count(*) FROM Cuentas WHERE Codigo = '5720000009'"), "0");

    // The list report names the nature.
    auto rep = p.Informe();
    // The report is flattened to text with fields on separate lines, as the search for "\nCaja,
    // euros\nDebe" shows; nature 'D' prints as "Debe". On failure the first 400 characters are
    // printed.
    std::string all = reportText(*rep);
    EXPECT_NE(all.find("Listado de cuentas de contables"), std::string::npos);
    EXPECT_NE(all.find("5700000000\nCaja, euros\nDebe"), std::string::npos) << all.substr(0, 400);
    EXPECT_NE(all.find("* CIF: "), std::string::npos);

    // The chart as the defaults for new companies.
    ui.answers = {true};
    // SetDefault asks before acting, and the queued "yes" answers it.
    p.SetDefault();
    EXPECT_EQ(ui.last(), "Proceso realizado correctamente");
}

// The dialog checks in this order: empty code, taken code, empty name. Each click stops at the
// first failure and leaves the focus on the field at fault.
TEST_F(Cuentas, TheGroupingAccountsPageRefusesEmptyAndRepeatedCodes) {
    auto& p = page<TFldCtasAgrup>("CtasAgrup");
    EXPECT_EQ(p.Caption(), ansi(u8"Cuentas agrupación"));
    screenshot(window.get(), "masterdata_ctasagrup.png");
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmCtasAgrup*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->oBtnOk->click();
        EXPECT_EQ(ui.last(), ansi(u8"No puede dejar el campo 'Código' en blanco"));
        typeText(dlg->oCodigo, QStringLiteral("430"));
        dlg->oBtnOk->click();
        EXPECT_EQ(ui.last(), ansi(u8"Ya existe una cuenta con dicho código"));
        EXPECT_EQ(dlg->focusWidget(), dlg->oCodigo);
        // The code is cleared before retyping, otherwise "4399" would be appended to "430".
        dlg->oCodigo->clear();
        typeText(dlg->oCodigo, QStringLiteral("4399"));
        dlg->oBtnOk->click();
        EXPECT_EQ(ui.last(), "No puede dejar el campo 'Nombre' en blanco");
        EXPECT_EQ(dlg->focusWidget(), dlg->oNombre);
        typeText(dlg->oNombre, QStringLiteral("Clientes varios"));
        // Index 1 is stored as 'H', as the query after AddRecord shows.
        dlg->oTipo->setCurrentIndex(1);
        emit dlg->oTipo->activated(1);
        screenshot(dlg, "masterdata_frmctasagrup.png");
        dlg->oBtnOk->click();
        // A valid Aceptar hides the dialog, which ends the modal run so AddRecord returns.
        EXPECT_TRUE(dlg->isHidden());
    });
    p.AddRecord();
    EXPECT_EQ(valor("SELECT Nombre || '|' || Tipo FROM CtasAgrup WHERE Codigo = '4399'"), "Clientes varios|H");

    // Grouping accounts are located through the page's catalogue record set.
    ASSERT_TRUE(p.oRSCatalogo.Locate("Codigo", Value::text("4399")));
    ui.answers = {true};
    p.DeleteRecord();
    EXPECT_EQ(ui.last(), ansi(u8"¿Desea suprimir la cuenta de agrupación seleccionada?"));
    EXPECT_EQ(valor("SELECT count(*) FROM CtasAgrup WHERE Codigo = '4399'"), "0");
    auto rep = p.Informe();
    std::string all = reportText(*rep);
    EXPECT_NE(all.find(ansi(u8"Listado de cuentas de agrupación")), std::string::npos);
}

TEST_F(Cuentas, TheAccountSelectorAnswersItsKeys) {
    // Every account starting with 43 is replaced by one known customer, 4300000017. The next
    // customer the new-account dialog proposes is then predictably 4300000018.
    db->Execute("DELETE FROM Cuentas WHERE Codigo LIKE '43%'");
    db->Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('4300000017', 'Cliente diecisiete', 'D')");
    // Counted after the changes above, this is the total F3 must show.
    const long todas = std::stol(valor("SELECT count(*) FROM Cuentas"));
    TFrmSelCuenta* primero = nullptr;
    std::string codigo = "57", nombre;
    // -1 is a sentinel, so reading 0 later proves the selector wrote the balance.
    double saldo = -1;
    bool visto = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmSelCuenta*>(w);
        ASSERT_NE(dlg, nullptr);
        visto = true;
        // The dialog is remembered to show that the second search reuses the same selector object.
        primero = dlg;
        DataSet& ds = dlg->oModelo.ds;
        TBrowse* grid = dlg->oBrowse;
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Selector de cuenta contable"));
        // Filtered on the code typed, sorted by code.
        EXPECT_EQ(ds.RecCount(), 2);
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), 0);
        EXPECT_EQ(dlg->oRango->currentText(), QStringLiteral("Todos"));
        screenshot(dlg, "masterdata_selcuenta.png");
        grid->setFocus();
        // F3: every account.
        QTest::keyClick(grid, Qt::Key_F3);
        EXPECT_EQ(ds.RecCount(), todas);
        // S steps to the next range, beeping after the last; A back, beeping at the first.
        QTest::keyClick(grid, Qt::Key_S);
        EXPECT_EQ(dlg->oRango->currentText(), QStringLiteral("Clientes"));
        EXPECT_EQ(ds.RecCount(), std::stol(valor("SELECT count(*) FROM Cuentas WHERE substr(Codigo, 1, 2) IN ('43', '44')")));
        // From "Clientes", three more S presses reach "Ingresos" without a beep. That makes it the
        // fifth range and the last, since one more S beeps.
        for (int i = 0; i < 3; ++i) QTest::keyClick(grid, Qt::Key_S);
        EXPECT_EQ(dlg->oRango->currentText(), QStringLiteral("Ingresos"));
        EXPECT_EQ(ui.beeps, 0);
        QTest::keyClick(grid, Qt::Key_S);
        EXPECT_EQ(ui.beeps, 1);
        for (int i = 0; i < 4; ++i) QTest::keyClick(grid, Qt::Key_A);
        EXPECT_EQ(dlg->oRango->currentText(), QStringLiteral("Todos"));
        QTest::keyClick(grid, Qt::Key_A);
        EXPECT_EQ(ui.beeps, 2);
        // F5 reads the chart again.
        db->Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('6290000009', 'Otros servicios', 'D')");
        QTest::keyClick(grid, Qt::Key_F5);
        EXPECT_EQ(ds.RecCount(), todas + 1);
        // Insert: the new-account dialog proposes the next customer.
        bool nueva = false;
        // A second handler is nested for the dialog that Insert opens while the selector is modal.
        whenModal([&](QWidget* w2) {
            auto* n = dynamic_cast<TFrmNuevaCuenta*>(w2);
            ASSERT_NE(n, nullptr);
            nueva = true;
            EXPECT_EQ(n->windowTitle(), QStringLiteral("Nueva cuenta contable"));
            EXPECT_FALSE(n->oBtnOk->isEnabled());
            // The first class in the menu proposes the next customer. With 4300000017 as the
            // highest 43 account, the proposal is 4300000018, with Debe checked and Aceptar
            // enabled.
            n->oBtnClase->menu()->actions().at(0)->trigger();
            EXPECT_EQ(n->oCodigo->GetText(), "4300000018");
            EXPECT_TRUE(n->oDebe->isChecked());
            EXPECT_TRUE(n->oBtnOk->isEnabled());
            typeText(n->oNombre, QStringLiteral("Cliente nuevo"));
            screenshot(n, "masterdata_nuevacuenta.png");
            n->oBtnOk->click();
        });
        QTest::keyClick(grid, Qt::Key_Insert);
        EXPECT_TRUE(nueva);
        // After the new-account dialog closes, the selector's current row is the new account, so
        // the Return below chooses it.
        EXPECT_EQ(ds.FieldGet("CODIGO").asText(), "4300000018");
        // Enter chooses the current row.
        QTest::keyClick(grid, Qt::Key_Return);
    });
    // BUSCACUENTA returns true when a row is chosen and fills the code, the name and the balance.
    // The balance is 0 because the new account has no lines.
    EXPECT_TRUE(BUSCACUENTA(codigo, nombre, saldo));
    ASSERT_TRUE(visto);
    EXPECT_EQ(codigo, "4300000018");
    EXPECT_EQ(nombre, "Cliente nuevo");
    EXPECT_EQ(saldo, 0);
    EXPECT_EQ(valor("SELECT Nombre || '|' || Tipo FROM Cuentas WHERE Codigo = '4300000018'"), "Cliente nuevo|D");

    // The same selector again, reset, filtered by name and sorted by name; Escape leaves.
    visto = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmSelCuenta*>(w);
        ASSERT_NE(dlg, nullptr);
        visto = true;
        EXPECT_EQ(dlg, primero);
        // The selector comes back sorted by the second column and showing "Clientes". It holds
        // only the two customers matching the name typed.
        EXPECT_EQ(dlg->oBrowse->horizontalHeader()->sortIndicatorSection(), 1);
        EXPECT_EQ(dlg->oModelo.ds.RecCount(), 2);  // "Cliente diecisiete", "Cliente nuevo"
        EXPECT_EQ(dlg->oRango->currentText(), QStringLiteral("Clientes"));
        QTest::keyClick(dlg->oBrowse, Qt::Key_Escape);
    });
    codigo = "cliente";
    nombre = "x";
    // Escape makes the search return false and empties both strings. Their concatenation being
    // empty checks both at once, and the balance is set to 0.
    EXPECT_FALSE(BUSCACUENTA(codigo, nombre, saldo, false, 2));
    EXPECT_TRUE(visto);
    EXPECT_EQ(codigo + nombre, "");
    EXPECT_EQ(saldo, 0);
}

TEST_F(Cuentas, TheNewAccountDialogRefusesAnEmptyOrTakenCode) {
    // The dialog is built directly. Aceptar is enabled by hand so validation of an empty code can
    // be reached.
    TFrmNuevaCuenta dlg(window.get());
    dlg.EnsureCreated();
    dlg.show();
    dlg.oBtnOk->setEnabled(true);
    dlg.Aceptar();
    EXPECT_EQ(ui.last(), ansi(u8"Código de cuenta inválido"));
    typeAndTab(dlg.oCodigo, QStringLiteral("5700"));
    EXPECT_EQ(ui.last(), ansi(u8"Ya existe una cuenta con dicho código"));
    EXPECT_FALSE(dlg.oBtnOk->isEnabled());
    // Trabajador on a chart without workers: the series and six zeros, "Haber".
    db->Execute("DELETE FROM Cuentas WHERE Codigo LIKE '465%'");
    dlg.Propone(ClaseCuenta::Trabajador);
    EXPECT_EQ(dlg.oCodigo->GetText(), "4650000000");
    EXPECT_TRUE(dlg.oHaber->isChecked());
    // An empty code is left as it is.
    ui.messages.clear();
    // An empty code causes no message at all when the field is left.
    typeAndTab(dlg.oCodigo, QString());
    EXPECT_TRUE(ui.messages.empty());
    dlg.hide();
}

// An account made from the selector is the one chosen next, even when the
// code typed or the range chosen would have hidden it.
TEST_F(Cuentas, AnAccountMadeFromTheSelectorIsShownAndChosen) {
    // Two passes are made. With range 0, the code "4301" matches nothing, so the grid starts
    // empty. With range 4, the code is empty. In both, the new account must become current and be
    // chosen.
    for (int rango : {0, 4}) {
        SCOPED_TRACE(rango);
        std::string codigo = rango ? "" : "4301", nombre;
        double saldo = -1;
        bool visto = false;
        whenModal([&](QWidget* w) {
            auto* dlg = dynamic_cast<TFrmSelCuenta*>(w);
            ASSERT_NE(dlg, nullptr);
            visto = true;
            DataSet& ds = dlg->oModelo.ds;
            if (!rango) { EXPECT_EQ(ds.RecCount(), 0); }
            dlg->oBrowse->setFocus();
            whenModal([&](QWidget* w2) {
                auto* n = dynamic_cast<TFrmNuevaCuenta*>(w2);
                ASSERT_NE(n, nullptr);
                n->oBtnClase->menu()->actions().at(0)->trigger();
                typeText(n->oNombre, QStringLiteral("Cliente nuevo"));
                n->oBtnOk->click();
            });
            QTest::keyClick(dlg->oBrowse, Qt::Key_Insert);
            // Eof being false shows the data set is on the new row even though the filter or the
            // range would have hidden it.
            ASSERT_FALSE(ds.Eof());
            EXPECT_EQ(ds.FieldGet("NOMBRE").asText(), "Cliente nuevo");
            QTest::keyClick(dlg->oBrowse, Qt::Key_Return);
            EXPECT_FALSE(dlg->isVisible());
        });
        EXPECT_TRUE(BUSCACUENTA(codigo, nombre, saldo, rango != 0, rango));
        EXPECT_TRUE(visto);
        EXPECT_EQ(nombre, "Cliente nuevo");
        // Only the first four characters are checked, because the number after "4300" depends on
        // accounts already added in the fixture.
        EXPECT_EQ(codigo.substr(0, 4), "4300");
    }
}

TEST_F(Cuentas, EveryPageAndDialogHasItsHelpSection) {
    // The help file is read from the source tree and must not be empty.
    std::string html = slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "help" / "Tallyra.html");
    ASSERT_FALSE(html.empty());
    // A set collapses duplicates, so pages and dialogs that share an id count once.
    std::set<int> ids = {TFrmSelTercero::kHelpBusqueda};
    for (const char* page : {"Cuentas", "CtasAgrup", "Terceros"}) {
        // Each page is created without a parent and owned by unique_ptr, so it is destroyed at the
        // end of its pass.
        std::unique_ptr<TTabsFolderPage> p{createPage(page, nullptr)};
        ASSERT_NE(p, nullptr) << page;
        ids.insert(p->nHelpId);
    }
    for (const char* dlg : {"Cuentas", "CtasAgrup", "Terceros", "NuevaCuenta", "SelCuenta", "SelTercero"}) {
        std::unique_ptr<TForm> d{createDialog(dlg, nullptr)};
        ASSERT_NE(d, nullptr) << dlg;
        ids.insert(d->nHelpId);
    }
    // Every help id found must be one of these four, and each of the four must appear.
    EXPECT_EQ(ids, (std::set<int>{294, 103000, 103010, 103030}));
    // Each id must have an anchor of the form <a name="id" in the help HTML.
    for (int id : ids) EXPECT_NE(html.find("<a name=\"" + std::to_string(id) + "\""), std::string::npos) << id;
}

}  // namespace
}  // namespace tallyra::test
