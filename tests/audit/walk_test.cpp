// The road a new accountant takes through the program: a first start on an
// empty data root, a company created with the settings form and chosen with
// the company selector, then every page and dialog of the menus opened on it
// as the template left it, and every page's actions; nothing may crash or
// complain on the way, and each page leaves a screenshot in the test output
// folder. Then a first quarter typed as a user does: third parties,
// invoices, the profit and loss statement, the balance sheet, the VAT return.
#include <gtest/gtest.h>

// Before Qt's keywords.
#include "taxreturns/taeatmodelo.h"
#include "taxreturns/frmaeatmodelo.h"
#include "taxreturns/frmrunaeatliquid.h"

#include <QScreen>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <map>

#include "app/programclasses.h"
#include "core/interaction.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/form.h"
#include "framework/registry.h"
#include "framework/ui_helpers.h"
#include "invoices/fldfactura.h"
#include "invoices/fldfacturas.h"
#include "invoices/listafacturas.h"
#include "masterdata/fldempresas.h"
#include "masterdata/fldterceros.h"
#include "reports/fldbalsit.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmabout.h"
#include "shell/frmfolder.h"
#include "shell/frmmain.h"
#include "shell/genericdialogs.h"
#include "shell/menutable.h"
#include "shell/shell_ui_support.h"
#include "shell/tabsfolder.h"

namespace tallyra {
namespace {

using test::typeText;
using test::u8q;
using test::whenModal;
namespace fs = std::filesystem;


// What the pages still being built answer.
bool pending(const RecordingInteraction::Message& m) { return m.text.rfind("Proceso pendiente", 0) == 0; }

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class NewUser : public ::testing::Test {
protected:
    // The order below matters: the application object must exist before any widget is made, and
    // classes and the delivered-data folder are set before the main window is built and
    // FormInitialize runs.
    void SetUp() override {
        // Qt requires the application object before the first QWidget, so this call comes before
        // the window is built.
        test::app();
        registerProgramClasses();
        // The delivered-data folder points at the build's data root for this test only; TearDown
        // empties it again so no later test inherits it.
        setDeliveredDir(TALLYRA_BUILD_DATA_ROOT);
        // The window gets its shell services from this factory lambda, which makes a new
        // ContaShellServices each time it is called.
        window = std::make_unique<TFrmMain>([] { return std::make_unique<ContaShellServices>(); });
        // 1100 by 700 is the size whose whole frame the first test requires to fit in the screen's
        // available area on every page.
        window->resize(1100, 700);
        window->show();
        window->FormInitialize({});
        // The splash is closed only when it is a TFrmAbout; a null or any other splash is left as
        // it is.
        if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
        settle();
    }
    // Mirrors SetUp: the window goes first, then deferred deletions are flushed, then the
    // delivered-data folder is emptied.
    void TearDown() override {
        window.reset();
        // Widgets scheduled with deleteLater are destroyed here, while root and ui (members
        // destroyed after TearDown returns) still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setDeliveredDir({});
    }

    // A company made with the companies page's settings form, then chosen
    // with the company selector as the user does.
    void createAndOpen(const QString& name, int year) {
        ASSERT_TRUE(window->RunCommand("Empresas"));
        auto* page = dynamic_cast<TFldEmpresas*>(window->oFolder->currentWidget());
        ASSERT_NE(page, nullptr);
        bool seen = false;
        // Armed before AddRecord, because AddRecord opens the settings form modally and returns
        // only after it closes; the lambda fills and accepts the form from inside that wait. An
        // ASSERT in the lambda only leaves the lambda, so seen records that it ran at all.
        whenModal([&](QWidget* w) {
            auto* dlg = dynamic_cast<TFrmEmpresas*>(w);
            ASSERT_NE(dlg, nullptr);
            seen = true;
            dlg->oNombre->setFocus();
            typeText(dlg->oNombre, name);
            // A year of 0 keeps the form's own period; otherwise the field is selected first so
            // the typed digits replace what it held.
            if (year) {
                dlg->oPeriodo->setFocus();
                dlg->oPeriodo->selectAll();
                typeText(dlg->oPeriodo, QString::number(year));
            }
            // Focus leaves the period field before OK, as a user moving on would.
            dlg->oNif->setFocus();
            dlg->oBtnOk->click();
        });
        page->AddRecord();
        ASSERT_TRUE(seen);
        settle();
        // The company file is Data/<name>.db under the test's root, "Mi Empresa.db" in the first
        // test; ui.last() shows the last message when it is missing.
        ASSERT_TRUE(fs::exists(root.dir.path() / "Data" / (name.toStdString() + ".db"))) << ui.last();
        // The selector is accepted with OK alone, so whichever row it has current is the company
        // chosen.
        whenModal([](QWidget* w) {
            auto* d = dynamic_cast<TFrmBrwSelect*>(w);
            ASSERT_NE(d, nullptr);
            d->oBtnOk->click();
        });
        ASSERT_TRUE(window->RunCommand("SeleccionarEmpresa"));
        settle();
        // The company only counts as open after the selector's OK; ui.last() carries the refusal
        // if there was one.
        ASSERT_TRUE(window->IsEmpresaActiva()) << ui.last();
    }

    // Members are destroyed in reverse order: window, then the message recorder, then the data
    // root they used.
    test::DataRoot root;
    ScopedRecordingInteraction ui;
    std::unique_ptr<TFrmMain> window;
};

// Every menu entry of kind Item or Hidden runs once on the new company: a page must open with no
// message but pending ones and keep the window on screen; a dialog must show modally, fit on
// screen, and is then cancelled.
TEST_F(NewUser, EveryPageAndDialogOfTheMenusOpensOnANewCompany) {
    createAndOpen(QStringLiteral("Mi Empresa"), 2024);
    // The year typed in the settings form reached the company's configuration.
    ASSERT_EQ(OSRV->oRSConfig().FieldGet("Periodo").asInteger(), 2024);
    // Messages from making and opening the company are dropped so none is blamed on the first
    // entry of the walk.
    ui.messages.clear();

    for (const MenuEntry& e : menuTable()) {
        if (e.kind != MenuEntry::Kind::Item && e.kind != MenuEntry::Kind::Hidden) continue;
        // A page flagged closesCompany matches neither branch and is not run, and neither is a
        // target that is neither a page nor a dialog.
        if (e.target.kind == MenuTarget::Kind::Page && !e.target.closesCompany) {
            SCOPED_TRACE(e.command);
            ui.messages.clear();
            ASSERT_TRUE(window->RunCommand(e.command));
            settle();
            // Any recorded message fails the entry unless its text begins with "Proceso
            // pendiente", which is what pending() tests.
            for (const auto& m : ui.messages)
                if (!pending(m)) ADD_FAILURE() << e.command << ": " << m.kind << " " << m.text;
            // The main window's frame, title bar included, must lie inside the screen's available
            // area once the page is open; the failure prints the frame's size.
            EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()))
                << e.command << ": " << window->frameGeometry().width() << "x" << window->frameGeometry().height();
            // The page left current is saved as walk_<command>.png; an empty folder leaves no
            // screenshot.
            if (auto* p = window->oFolder->currentWidget())
                test::screenshot(p, ("walk_" + e.command + ".png").c_str());
        } else if (e.target.kind == MenuTarget::Kind::Dialog) {
            SCOPED_TRACE(e.command);
            ui.messages.clear();
            bool shown = false;
            // Armed before RunCommand for the same reason as in createAndOpen: the command shows
            // the dialog modally and returns only after it closes.
            whenModal([&](QWidget* w) {
                shown = true;
                // Wholly on the screen, title bar included.
                const QRect area = w->screen()->availableGeometry();
                EXPECT_TRUE(area.contains(w->frameGeometry()))
                    << e.command << ": " << w->frameGeometry().x() << "," << w->frameGeometry().y() << " "
                    << w->frameGeometry().width() << "x" << w->frameGeometry().height();
                test::screenshot(w, ("walk_" + e.command + ".png").c_str());
                // Three ways out: a TForm ends with kResultCancel, a QDialog is rejected, and any
                // other modal widget is closed.
                if (auto* f = dynamic_cast<TForm*>(w)) f->End(kResultCancel);
                else if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
                else w->close();
            });
            ASSERT_TRUE(window->RunCommand(e.command));
            settle();
            if (!shown) {
                // No modal came: stop the pending wait from catching a later one.
                QWidget dummy;
                dummy.setWindowModality(Qt::ApplicationModal);
                dummy.show();
                EXPECT_TRUE(QTest::qWaitFor([&] { return !dummy.isVisible(); }, 30000));
                dummy.close();
                for (const auto& m : ui.messages)
                    if (!pending(m)) ADD_FAILURE() << e.command << " (no dialog): " << m.kind << " " << m.text;
            } else {
                for (const auto& m : ui.messages)
                    if (!pending(m)) ADD_FAILURE() << e.command << ": " << m.kind << " " << m.text;
            }
        }
    }
}

// Closes every modal window that shows while it lives (the user cancels it).
class CancelsModals {
public:
    // Every 20 ms, while some event loop runs (a modal's own loop or settle), the timer looks for
    // the active modal widget and closes a visible one the same three ways the walk does, counting
    // each in closed.
    CancelsModals() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) return;
            ++closed;
            if (auto* f = dynamic_cast<TForm*>(w)) f->End(kResultCancel);
            else if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
        });
        timer_.start(20);
    }
    int closed = 0;

private:
    // The timer is a member, so the polling stops when the object is destroyed; the braces around
    // each action below limit it to that action and its settle.
    QTimer timer_;
};

// Each menu page that is a TFormFolder gets six actions in turn on the empty company with every
// modal they open cancelled; only "stop" messages whose text is not pending fail.
TEST_F(NewUser, EveryPageActionOnANewCompanyIsCancelledOrAnsweredQuietly) {
    createAndOpen(QStringLiteral("Vacia"), 2024);
    ui.messages.clear();
    for (const MenuEntry& e : menuTable()) {
        if (e.kind != MenuEntry::Kind::Item && e.kind != MenuEntry::Kind::Hidden) continue;
        // The same entries as the first walk: Item or Hidden entries whose target is a page that
        // does not close the company.
        if (e.target.kind != MenuTarget::Kind::Page || e.target.closesCompany) continue;
        SCOPED_TRACE(e.command);
        ASSERT_TRUE(window->RunCommand(e.command));
        settle();
        // Pages that are not a TFormFolder are opened but get no actions.
        auto* p = dynamic_cast<TFormFolder*>(window->oFolder->currentWidget());
        if (!p) continue;
        ui.messages.clear();
        // A pointer-to-member table called through p->*accion, so each action also has a name for
        // the failure message.
        const std::pair<const char*, void (TFormFolder::*)()> acciones[] = {
            {"AddRecord", &TFormFolder::AddRecord},         {"EditRecord", &TFormFolder::EditRecord},
            {"DeleteRecord", &TFormFolder::DeleteRecord},   {"PreviewReport", &TFormFolder::PreviewReport},
            {"ExcelReport", &TFormFolder::ExcelReport},     {"SetData", &TFormFolder::SetData}};
        for (const auto& [nombre, accion] : acciones) {
            // Once an action has left another widget current (it opened or closed a page), the
            // remaining actions are not run on p.
            if (window->oFolder->currentWidget() != p) break;
            ui.messages.clear();
            {
                // Made before the action and destroyed after settle, so modals opened by the
                // action or by the events after it are cancelled, and none later.
                CancelsModals cancela;
                (p->*accion)();
                settle();
            }
            // Only messages of kind "stop" fail here; other kinds, and texts starting with
            // "Proceso pendiente", pass.
            for (const auto& m : ui.messages)
                if (m.kind == "stop" && !pending(m)) ADD_FAILURE() << e.command << "." << nombre << ": " << m.text;
        }
        // Closed only while it is still current, so a page an action already replaced is left
        // alone.
        if (window->oFolder->currentWidget() == p) p->close();
        settle();
    }
}

// Helpers of the road: keys on the focused control and the work they start.
void tecla(int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
    // The key goes to whichever widget has focus, as a keyboard would send it, and the events it
    // causes are then settled.
    QTest::keyClick(test::currentFocus(), static_cast<Qt::Key>(key), m);
    settle();
}
// Types into the focused widget; a QLineEdit has its text selected first so the new text replaces
// it. The ASSERT only leaves this helper.
void escribe(const QString& texto) {
    QWidget* w = test::currentFocus();
    ASSERT_NE(w, nullptr);
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    typeText(w, texto);
}

// A first quarter typed as a user does, checked against the books, the reports and the VAT return;
// every amount below follows from a 1000 sale and a 400 purchase at 21 %.
TEST_F(NewUser, ARoadThroughTheBooks) {
    createAndOpen(QStringLiteral("Taller"), 2024);
    // The window is activated and waited for so the key clicks below reach its focused controls.
    window->activateWindow();
    ASSERT_TRUE(test::waitActive(window.get()));
    ui.messages.clear();
    TMyDataSource& db = *OSRV->GetDSEmpresa();
    // A query's value as a string: text as it is, a number through asInteger, anything else, NULL
    // included, as "".
    auto valor = [&](const std::string& sql) {
        Value v = db.QueryValue(sql);
        return v.isText() ? v.asText() : v.isNumber() ? std::to_string(v.asInteger()) : std::string();
    };
    // The lines of one entry in ID order as "account side amount", joined by ", ", for example
    // "7000000000 H 1000.0".
    auto apuntes = [&](int asiento) {
        return valor("SELECT group_concat(Cuenta || ' ' || Tipo || ' ' || Importe, ', ') FROM (SELECT * FROM Apuntes "
                     "WHERE Asiento = " + std::to_string(asiento) + " ORDER BY ID)");
    };

    // A customer and a supplier with the third parties' form: each gets its account.
    ASSERT_TRUE(window->RunCommand("Terceros"));
    auto* terceros = dynamic_cast<TFldTerceros*>(window->oFolder->currentWidget());
    ASSERT_NE(terceros, nullptr);
    // Two passes over the same form: the customer marked with oCliente, the supplier with
    // oProveedor.
    for (auto [nombre, cliente] : {std::pair{"Cliente Uno", true}, std::pair{"Proveedor Uno", false}}) {
        bool visto = false;
        // A C++17 lambda cannot capture structured bindings, so they are copied into
        // init-captures.
        whenModal([&, nombre = nombre, cliente = cliente](QWidget* w) {
            auto* dlg = dynamic_cast<TFrmTerceros*>(w);
            ASSERT_NE(dlg, nullptr);
            visto = true;
            typeText(dlg->oNombre, QString::fromLatin1(nombre));
            (cliente ? dlg->oCliente : dlg->oProveedor)->click();
            dlg->oBtnOk->click();
            // A dialog still visible after OK means the save was refused; ui.last() shows why.
            EXPECT_FALSE(dlg->isVisible()) << ui.last();
        });
        terceros->AddRecord();
        settle();
        EXPECT_TRUE(visto);
    }
    // SQLite's || yields NULL when either side is NULL, so "1 4300000001 " with its trailing space
    // and the double space before 4000000001 show the unused account of each third party stored as
    // empty text.
    EXPECT_EQ(valor("SELECT group_concat(Codigo || ' ' || CuentaCliente || ' ' || CuentaProveedor, ', ') FROM Terceros"),
              "1 4300000001 , 2  4000000001");

    // An issued invoice from the invoice list, with the keyboard: the
    // posting account and the payment method are the user's to choose.
    window->activateWindow();
    ASSERT_TRUE(test::waitActive(window.get()));
    ASSERT_TRUE(window->RunCommand("Facturas"));
    auto* lista = dynamic_cast<TFldFacturas*>(window->oFolder->currentWidget());
    ASSERT_NE(lista, nullptr);
    // The list is set to issued invoices before Insert; the new invoice must open as issued.
    lista->oRadRepercutido->click();
    settle();
    lista->oBrowse->setFocus();
    // Insert on the focused browse opens the invoice page in the folder, which the next line
    // expects to be current.
    tecla(Qt::Key_Insert);
    auto* f = qobject_cast<TFldFactura*>(window->oFolder->currentWidget());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->oRadEmitida->isChecked());
    ASSERT_EQ(test::currentFocus(), f->oDatFecha);
    escribe(QStringLiteral("15-03-2024"));
    tecla(Qt::Key_Tab);
    ASSERT_EQ(test::currentFocus(), f->oEdDocum);
    escribe(QStringLiteral("F-1"));
    f->oEdSujeto->setFocus();
    // Code 1 is the customer made above; the Tab out of the code fills its name, its account and
    // the first VAT combo.
    escribe(QStringLiteral("1"));
    tecla(Qt::Key_Tab);
    EXPECT_EQ(fromQString(f->oLblNomSujeto->text()), "Cliente Uno");
    EXPECT_EQ(fromQString(f->oLblCtaSujeto->text()), "4300000001");
    EXPECT_EQ(f->oCboIva[0]->Codigo(), 1);
    f->oEdTrasCta[0]->setFocus();
    escribe(QStringLiteral("7000"));
    tecla(Qt::Key_Tab);
    f->oCboFPago->setFocus();
    // Key_Down moves the payment-method combo to its next entry.
    tecla(Qt::Key_Down);
    f->oEdBase[0]->setFocus();
    escribe(QStringLiteral("1000"));
    tecla(Qt::Key_Tab);
    // 210 is 21 % of the 1000 base, computed once Tab leaves the base field.
    EXPECT_EQ(f->oEdIva[0]->GetValue(), 210.0);
    ASSERT_TRUE(f->oBtnOk->isEnabled());
    f->oBtnOk->click();
    settle();
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    // The entry balances: the customer's 1210 debit equals the 1000 of sales plus the 210 of VAT
    // credited.
    EXPECT_EQ(apuntes(1), "7000000000 H 1000.0, 4300000001 D 1210.0, 4770000021 H 210.0");

    // A received invoice on the same page, for the supplier.
    f->oRadRecibida->click();
    settle();
    f->oDatFecha->setFocus();
    escribe(QStringLiteral("20-03-2024"));
    tecla(Qt::Key_Tab);
    escribe(QStringLiteral("P-77"));
    f->oEdSujeto->setFocus();
    escribe(QStringLiteral("2"));
    tecla(Qt::Key_Tab);
    EXPECT_EQ(fromQString(f->oLblCtaSujeto->text()), "4000000001");
    f->oEdTrasCta[0]->setFocus();
    escribe(QStringLiteral("6000"));
    tecla(Qt::Key_Tab);
    f->oEdBase[0]->setFocus();
    escribe(QStringLiteral("400"));
    tecla(Qt::Key_Tab);
    ASSERT_TRUE(f->oBtnOk->isEnabled());
    f->oBtnOk->click();
    settle();
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    // The supplier is credited 484 = 400 of purchases plus 84 of VAT (21 % of 400), both debited.
    EXPECT_EQ(apuntes(2), "6000000000 D 400.0, 4000000001 H 484.0, 4720000021 D 84.0");

    // Refused saves put the focus where the fault is.
    f->oRadEmitida->click();
    settle();
    f->oDatFecha->setFocus();
    escribe(QStringLiteral("16-03-2024"));
    tecla(Qt::Key_Tab);
    escribe(QStringLiteral("F-1"));
    f->oEdSujeto->setFocus();
    escribe(QStringLiteral("1"));
    tecla(Qt::Key_Tab);
    f->oEdBase[0]->setFocus();
    escribe(QStringLiteral("50"));
    tecla(Qt::Key_Tab);
    f->oBtnOk->click();
    settle();
    EXPECT_EQ(ui.last(), ansi(u8"Ya existe una factura de ese mismo Cliente con el mismo número de documento"));
    EXPECT_EQ(test::currentFocus(), f->oEdDocum);
    escribe(QStringLiteral("F-2"));
    f->oEdTrasImp[0]->setFocus();
    escribe(QStringLiteral("40"));
    tecla(Qt::Key_Tab);
    f->oBtnOk->click();
    settle();
    EXPECT_EQ(ui.last(), "Error en suma de cuentas de traspaso, no coincide con la base imponible");
    EXPECT_EQ(test::currentFocus(), f->oEdTrasImp[0]);
    // The page is closed on the refused invoice and its messages dropped before the reports.
    f->Close();
    settle();
    ui.messages.clear();

    // The year's result on the profit and loss statement, and in the balance
    // sheet's own line before the close: no difference.
    const std::map<std::string, std::map<std::string, double>> esperado = {
        {"LstPyG", {{"1", 1000}, {"4", -400}, {"A", 600}, {"D", 600}}},
        {"LstBalSit", {{"A.B.II.1", 1210}, {"A", 1294}, {"P.C.IV.1", 484}, {"P", 1294}, {"DIF", 0}}}};
    // Each report is opened by its command and calculated with its button, then its oRSBal rows
    // are walked; only rows whose ID is in the map are compared on IMPACT. Profit and loss: 1000 −
    // 400 = 600; balance sheet: 1210 + 84 = 1294 on both sides, with DIF 0.
    for (const auto& [cmd, filas] : esperado) {
        ASSERT_TRUE(window->RunCommand(cmd));
        settle();
        auto* l = dynamic_cast<TFldLayout*>(window->oFolder->currentWidget());
        ASSERT_NE(l, nullptr);
        l->oBtnCalcular->click();
        settle();
        test::screenshot(window.get(), ("walk_road_" + cmd + ".png").c_str());
        for (l->oRSBal.GoTop(); !l->oRSBal.Eof(); l->oRSBal.Skip()) {
            auto it = filas.find(l->oRSBal.FieldGet("ID").asText());
            if (it != filas.end()) { EXPECT_EQ(l->oRSBal.FieldGet("IMPACT").asNumber(), it->second) << cmd << " " << it->first; }
        }
    }
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    // The quarter's VAT return from the invoice list: the template's model
    // 303 takes both invoices.
    window->oFolder->setCurrentWidget(lista);
    settle();
    std::map<int, double> casillas;
    // The outer handler fills the run dialog; the inner one is armed inside it, before BtnOKClick
    // opens the model form modally.
    whenModal([&](QWidget* w) {
        auto* run = dynamic_cast<TFrmRunAeatLiquid*>(w);
        ASSERT_NE(run, nullptr);
        // findText with MatchStartsWith picks the first model whose text starts with "303"; the
        // period must already be the first quarter, which holds both March invoices.
        run->oModelos->setCurrentIndex(run->oModelos->findText(QStringLiteral("303"), Qt::MatchStartsWith));
        EXPECT_EQ(run->oPeriodo->currentText(), QStringLiteral("1T - Primer trimestre"));
        whenModal([&](QWidget* f) {
            auto* form = qobject_cast<TFrmAeatModelo*>(f);
            ASSERT_NE(form, nullptr);
            // Six boxes are copied out before the form is cancelled with kResultCancel.
            for (int c : {7, 9, 28, 29, 46, 71}) casillas[c] = form->oModelo->Casilla(c).asNumber();
            test::screenshot(form, "walk_road_303.png");
            form->End(kResultCancel);
        });
        run->BtnOKClick();
    });
    // Click answers false when the process panel has no entry of that caption.
    ASSERT_TRUE(window->oExpBar->oOpProcs->Click(ansi(u8"Aeat-Liquidación")));
    settle();
    // The boxes hold 1000 and 210 of the issued invoice, 400 and 84 of the received one, and 126 =
    // 210 − 84 in the last two.
    EXPECT_EQ(casillas, (std::map<int, double>{{7, 1000}, {9, 210}, {28, 400}, {29, 84}, {46, 126}, {71, 126}}));
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
}

}  // namespace
}  // namespace tallyra
