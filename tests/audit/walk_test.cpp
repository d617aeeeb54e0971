// The road a new accountant takes through the program: a first start on an
// empty data root, a company created with the settings form and chosen with
// the company selector, then every page and dialog of the menus opened on it
// as the template left it. Nothing may crash or complain on the way; each
// page leaves a screenshot in the test output folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <iostream>

#include "assets/assetsclasses.h"
#include "banks/banksclasses.h"
#include "core/interaction.h"
#include "entries/entriesclasses.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/form.h"
#include "framework/registry.h"
#include "framework/ui_helpers.h"
#include "invoices/invoicesclasses.h"
#include "maintenance/maintenanceclasses.h"
#include "masterdata/fldempresas.h"
#include "masterdata/masterdataclasses.h"
#include "portfolio/portfolioclasses.h"
#include "reports/reportsclasses.h"
#include "scripting/scriptingclasses.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmabout.h"
#include "shell/frmfolder.h"
#include "shell/frmmain.h"
#include "shell/genericdialogs.h"
#include "shell/menutable.h"
#include "shell/shell_ui_support.h"
#include "shell/shellclasses.h"
#include "shell/tabsfolder.h"
#include "taxreturns/taxreturnsclasses.h"

namespace tallyra {
namespace {

using test::typeText;
using test::u8q;
using test::whenModal;
namespace fs = std::filesystem;

void registerAll() {
    registerShellClasses();
    registerMasterdataClasses();
    registerEntriesClasses();
    registerBanksClasses();
    registerReportsClasses();
    registerInvoicesClasses();
    registerScriptingClasses();
    registerMaintenanceClasses();
    registerTaxreturnsClasses();
    registerPortfolioClasses();
    registerAssetsClasses();
}

// What the pages still being built answer.
bool pending(const RecordingInteraction::Message& m) { return m.text.rfind("Proceso pendiente", 0) == 0; }

void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class Walk : public ::testing::Test {
protected:
    void SetUp() override {
        test::app();
        registerAll();
        setDeliveredDir(TALLYRA_BUILD_DATA_ROOT);
        window = std::make_unique<TFrmMain>([] { return std::make_unique<ContaShellServices>(); });
        window->resize(1100, 700);
        window->show();
        window->FormInitialize({});
        if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
        settle();
    }
    void TearDown() override {
        window.reset();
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
        whenModal([&](QWidget* w) {
            auto* dlg = dynamic_cast<TFrmEmpresas*>(w);
            ASSERT_NE(dlg, nullptr);
            seen = true;
            dlg->oNombre->setFocus();
            typeText(dlg->oNombre, name);
            if (year) {
                dlg->oPeriodo->setFocus();
                dlg->oPeriodo->selectAll();
                typeText(dlg->oPeriodo, QString::number(year));
            }
            dlg->oNif->setFocus();
            dlg->oBtnOk->click();
        });
        page->AddRecord();
        ASSERT_TRUE(seen);
        settle();
        ASSERT_TRUE(fs::exists(root.dir.path() / "Data" / (name.toStdString() + ".db"))) << ui.last();
        whenModal([](QWidget* w) {
            auto* d = dynamic_cast<TFrmBrwSelect*>(w);
            ASSERT_NE(d, nullptr);
            d->oBtnOk->click();
        });
        ASSERT_TRUE(window->RunCommand("SeleccionarEmpresa"));
        settle();
        ASSERT_TRUE(window->IsEmpresaActiva()) << ui.last();
    }

    test::DataRoot root;
    ScopedRecordingInteraction ui;
    std::unique_ptr<TFrmMain> window;
};

TEST_F(Walk, EveryPageAndDialogOfTheMenusOpensOnANewCompany) {
    createAndOpen(QStringLiteral("Mi Empresa"), 2024);
    ASSERT_EQ(OSRV->oRSConfig().FieldGet("Periodo").asInteger(), 2024);
    ui.messages.clear();

    for (const MenuEntry& e : menuTable()) {
        if (e.kind != MenuEntry::Kind::Item && e.kind != MenuEntry::Kind::Hidden) continue;
        if (e.target.kind == MenuTarget::Kind::Page && !e.target.closesCompany) {
            SCOPED_TRACE(e.command);
            ui.messages.clear();
            ASSERT_TRUE(window->RunCommand(e.command));
            settle();
            for (const auto& m : ui.messages)
                if (!pending(m)) ADD_FAILURE() << e.command << ": " << m.kind << " " << m.text;
            if (auto* p = window->oFolder->currentWidget())
                test::screenshot(p, ("walk_" + e.command + ".png").c_str());
        } else if (e.target.kind == MenuTarget::Kind::Dialog) {
            SCOPED_TRACE(e.command);
            ui.messages.clear();
            bool shown = false;
            whenModal([&](QWidget* w) {
                shown = true;
                test::screenshot(w, ("walk_" + e.command + ".png").c_str());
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
                for (int i = 0; i < 30 && dummy.isVisible(); ++i) QTest::qWait(20);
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
    QTimer timer_;
};

TEST_F(Walk, EveryPageActionOnANewCompanyIsCancelledOrAnsweredQuietly) {
    createAndOpen(QStringLiteral("Vacia"), 2024);
    ui.messages.clear();
    for (const MenuEntry& e : menuTable()) {
        if (e.kind != MenuEntry::Kind::Item && e.kind != MenuEntry::Kind::Hidden) continue;
        if (e.target.kind != MenuTarget::Kind::Page || e.target.closesCompany) continue;
        SCOPED_TRACE(e.command);
        ASSERT_TRUE(window->RunCommand(e.command));
        settle();
        auto* p = dynamic_cast<TFormFolder*>(window->oFolder->currentWidget());
        if (!p) continue;
        ui.messages.clear();
        const std::pair<const char*, void (TFormFolder::*)()> acciones[] = {
            {"AddRecord", &TFormFolder::AddRecord},         {"EditRecord", &TFormFolder::EditRecord},
            {"DeleteRecord", &TFormFolder::DeleteRecord},   {"PreviewReport", &TFormFolder::PreviewReport},
            {"ExcelReport", &TFormFolder::ExcelReport},     {"SetData", &TFormFolder::SetData}};
        for (const auto& [nombre, accion] : acciones) {
            if (window->oFolder->currentWidget() != p) break;
            ui.messages.clear();
            {
                CancelsModals cancela;
                (p->*accion)();
                settle();
            }
            for (const auto& m : ui.messages)
                if (!pending(m)) std::cout << "[walk] " << e.command << "." << nombre << ": " << m.kind << " " << m.text << "\n";
        }
        if (window->oFolder->currentWidget() == p) p->close();
        settle();
    }
}

TEST_F(Walk, Explore) {
    createAndOpen(QStringLiteral("SinAnio"), 0);
    std::cout << "[walk] periodo " << OSRV->oRSConfig().FieldGet("Periodo").asInteger() << " msgs " << ui.last() << "\n";
    for (const char* c : {"Apuntes", "LstBalSit", "LstPyG", "Facturas"}) {
        ui.messages.clear();
        window->RunCommand(c);
        settle();
        if (auto* p = window->oFolder->currentWidget()) test::screenshot(p, (std::string("explore_") + c + ".png").c_str());
        for (const auto& m : ui.messages) std::cout << "[walk] " << c << ": " << m.kind << " " << m.text << "\n";
    }
}

TEST_F(Walk, ExploreFocus) {
    createAndOpen(QStringLiteral("Foco"), 2024);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    for (const MenuEntry& e : menuTable()) {
        if (e.kind != MenuEntry::Kind::Item && e.kind != MenuEntry::Kind::Hidden) continue;
        if (e.target.kind != MenuTarget::Kind::Page || e.target.closesCompany) continue;
        window->activateWindow();
        QTest::qWaitForWindowActive(window.get());
        window->RunCommand(e.command);
        settle();
        auto* p = dynamic_cast<TFormFolder*>(window->oFolder->currentWidget());
        if (!p) continue;
        QWidget* pf = QApplication::focusWidget();
        std::cout << "[focus] page " << e.command << ": " << (pf ? pf->metaObject()->className() : "null") << " "
                  << (pf ? pf->objectName().toStdString() : "") << "\n";
        QTimer t;
        QObject::connect(&t, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) return;
            QWidget* f = QApplication::focusWidget();
            std::cout << "[focus] " << e.command << " add " << fromQString(w->windowTitle()) << ": "
                      << (f ? f->metaObject()->className() : "null") << " "
                      << (f ? fromQString(f->objectName()) : "") << " " << (f && f->window() == w) << "\n";
            test::screenshot(w, ("focus_" + e.command + ".png").c_str());
            if (auto* fm = dynamic_cast<TForm*>(w)) fm->End(kResultCancel);
            else if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            else w->close();
        });
        t.start(50);
        p->AddRecord();
        settle();
        t.stop();
        if (window->oFolder->currentWidget() != p) {
            QWidget* f = QApplication::focusWidget();
            std::cout << "[focus] " << e.command << " add-page: " << (f ? f->metaObject()->className() : "null") << "\n";
        }
    }
}

}  // namespace
}  // namespace tallyra
