// The main window offscreen on a data root of its own: the first start and
// one with a company, the splash, the pages opened by name with their rules
// (one instance, a new instance each time, no company), the keys, the note
// box, the grid layout kept per user, and the settings written at exit.
#include <gtest/gtest.h>

#include <QScreen>
#include <QSplitter>
#include <QTest>

#include "core/interaction.h"
#include "framework/browse.h"
#include "framework/dataset.h"
#include "framework/registry.h"
#include "shell/contashellservices.h"
#include "shell/frmabout.h"
#include "shell/frmfolder.h"
#include "shell/frmmain.h"
#include "shell/shell_ui_support.h"
#include "shell/shellclasses.h"
#include "shell/tabsfolder.h"
#include "framework/ui_helpers.h"

namespace tallyra {
namespace {

// Pages standing in for the program's own, registered under their names.
class TFldApuntes : public TFormFolder {
public:
    using TFormFolder::TFormFolder;
    void CreateForm() override { SetCaption("Diario"); }
};

class TFldCuentas : public TFormFolder {
public:
    using TFormFolder::TFormFolder;
    void CreateForm() override {
        SetCaption("Conceptos contables");
        oRSMain = &ds;
        cRSMainTable = "Conceptos";
        oBrowse = new TDBBrowse(this);
        oBrowse->SetDataSet(&ds);
        BrowseColumn codigo, nombre;
        codigo.cHeading = "C\xF3" "digo";
        codigo.cField = "Codigo";
        nombre.cHeading = "Nombre";
        nombre.cField = "Nombre";
        oBrowse->SetColumns({codigo, nombre});
    }
    void SetOptionLists() override { SetBasicOptionLists(true, true); }
    void AddRecord() override { ++added; }
    int added = 0;
    DataSet ds;
};

class TFldEmpresas : public TFormFolder {
public:
    using TFormFolder::TFormFolder;
    void CreateForm() override { SetCaption("Empresas"); }
};

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::app();
        registerShellClasses();
        registerPage<TFldApuntes>("TFldApuntes");
        registerPage<TFldCuentas>("TFldCuentas");
        registerPage<TFldEmpresas>("TFldEmpresas");
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Starts the program's main window; the splash is closed by its timer.
    TFrmMain& start(std::vector<std::string> args = {}) {
        window = std::make_unique<TFrmMain>([this] {
            auto srv = std::make_unique<test::TestServicios>();
            srv->readOnly = readOnly;
            return std::make_unique<ContaShellServices>(std::move(srv));
        });
        window->show();
        window->FormInitialize(args);
        return *window;
    }
    void closeSplash() {
        if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
        QCoreApplication::processEvents();
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* target = test::currentFocus() && test::currentFocus()->window() == window.get()
                              ? test::currentFocus()
                              : window.get();
        QTest::keyClick(target, static_cast<Qt::Key>(k), m);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int pages(const char* caption) {
        int n = 0;
        for (TTabsFolderPage* p : window->oFolder->Pages())
            if (p->Caption() == caption) ++n;
        return n;
    }

    test::DataRoot root;
    ScopedRecordingInteraction ui;
    std::unique_ptr<TFrmMain> window;
    bool readOnly = false;
};

TEST_F(MainWindow, FirstStartShowsTheSplashAndTheNoteAndExitWritesTheSettings) {
    TFrmMain& w = start();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tallyra - Ninguna empresa activa"));
    // The test screen is 1366 x 768: the window takes all of it, its frame
    // inside; restored, it is 1024 x 768 at most, centred with its frame.
    const QRect area = w.screen()->availableGeometry();
    EXPECT_TRUE(w.isMaximized());
    QCoreApplication::processEvents();  // the platform's answer
    EXPECT_TRUE(area.contains(w.frameGeometry()));
    EXPECT_GE(w.width(), area.width() - 10);
    w.setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    EXPECT_TRUE(area.contains(w.frameGeometry()));
    EXPECT_LE(w.width(), 1024);
    EXPECT_LE(w.height(), 768);
    EXPECT_LE(std::abs(w.frameGeometry().center().x() - area.center().x()), 2);
    ASSERT_NE(w.splash(), nullptr);
    EXPECT_TRUE(w.splash()->isVisible());
    EXPECT_FALSE(w.isEnabled());
    closeSplash();
    EXPECT_TRUE(w.isEnabled());
    EXPECT_TRUE(w.oGbNota->isVisible());
    EXPECT_FALSE(w.oSplBar->isVisible());
    EXPECT_FALSE(w.oBtnDebug->isVisible());
    EXPECT_FALSE(w.IsEmpresaActiva());
    EXPECT_NE(OSRV, nullptr);
    // The data services' files, as the settings read them.
    EXPECT_EQ(w.cUserFile(), pathToAnsi(userSettingsFile()));
    EXPECT_EQ(w.cIniFile(), pathToAnsi(programSettingsFile()));

    // Pages that need a company are refused; the companies page is not.
    key(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(ui.last(), "Debe seleccionar primero una empresa");
    EXPECT_EQ(w.oFolder->count(), 0);
    EXPECT_NE(w.OpenFolderPage("Empresas", true, false), nullptr);
    EXPECT_TRUE(w.oSplBar->isVisible());

    // A page this build does not have.
    ui.messages.clear();
    EXPECT_EQ(w.OpenFolderPage("Graficos", false, false), nullptr);
    EXPECT_EQ(ui.last(), "Proceso pendiente de realizaci\xF3n, disculpe las molestias.");

    w.CloseTabs();
    EXPECT_TRUE(w.oGbNota->isVisible());

    // Help without its file: the warning, each time it is asked for.
    key(Qt::Key_F1);
    EXPECT_EQ(ui.last().rfind("No se encontr\xF3 el fichero de ayuda:\r\n\r\n", 0), 0u) << ui.last();
    EXPECT_NE(ui.last().find("Tallyra.html"), std::string::npos);
    if (const char* out = std::getenv("TALLYRA_TEST_OUTPUT"))
        w.grab().save(QString::fromLocal8Bit(out) + QStringLiteral("/shell_main_window.png"));

    w.close();
    EXPECT_EQ(OSRV, nullptr);  // the data services ended with the window
    UserSettings s;
    ASSERT_TRUE(s.exists());
    EXPECT_FALSE(s.frmCoors().empty());
    EXPECT_EQ(s.escalado(), 100);
    EXPECT_EQ(s.empresaFilename(), "");
}

TEST_F(MainWindow, PagesOpenByNameWithTheirRulesAndKeys) {
    std::filesystem::path file = root.company();
    UserSettings().setEmpresaFilename(pathToAnsi(file));
    TFrmMain& w = start({"/internal"});
    closeSplash();
    EXPECT_TRUE(w.IsEmpresaActiva());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tallyra Local - Empresa.db (2024)"));
    EXPECT_TRUE(w.oBtnDebug->isVisible());

    // Ctrl+D twice: two journal pages; Ctrl+U twice: the one page selected.
    key(Qt::Key_D, Qt::ControlModifier);
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(pages("Diario"), 2);
    key(Qt::Key_U, Qt::ControlModifier);
    auto* cuentas = dynamic_cast<TFldCuentas*>(w.oFolder->currentWidget());
    ASSERT_NE(cuentas, nullptr);
    EXPECT_TRUE(cuentas->ds.IsOpen());  // opened on the company connection
    key(Qt::Key_D, Qt::ControlModifier);
    key(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(pages("Conceptos contables"), 1);
    EXPECT_EQ(w.oFolder->currentWidget(), cuentas);
    EXPECT_EQ(w.oFolder->count(), 4);

    // Its explorer-bar lists; Insert on its grid is its AddRecord.
    std::vector<std::string> other = w.oExpBar->oOpOther->Captions();
    EXPECT_EQ(other.front(), "Establecer como defecto");
    EXPECT_EQ(other.back(), "&Cerrar pesta\xF1" "a");
    EXPECT_EQ(w.oExpBar->oOpManten->Captions().size(), 6u);
    QTest::keyClick(cuentas->oBrowse, Qt::Key_Insert);
    EXPECT_EQ(cuentas->added, 1);
    w.resize(1024, 700);
    QCoreApplication::processEvents();
    if (const char* out = std::getenv("TALLYRA_TEST_OUTPUT"))
        w.grab().save(QString::fromLocal8Bit(out) + QStringLiteral("/shell_main_window_pages.png"));

    // Ctrl+I does nothing; Alt+Right on the last tab goes to the first, Alt+Left back.
    key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(w.oFolder->count(), 4);
    EXPECT_EQ(w.oFolder->currentIndex(), 2);
    w.oFolder->setCurrentIndex(3);
    key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(w.oFolder->currentIndex(), 0);
    key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(w.oFolder->currentIndex(), 3);

    // A closed reusable page is made anew; its grid layout was kept.
    cuentas->oBrowse->setColumnWidth(0, 77);
    w.oFolder->setCurrentWidget(cuentas);
    ASSERT_TRUE(w.oExpBar->oOpOther->Click("&Cerrar pesta\xF1" "a"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pages("Conceptos contables"), 0);
    EXPECT_FALSE(UserSettings().brwCoors("Conceptos contables").empty());
    key(Qt::Key_U, Qt::ControlModifier);
    auto* again = dynamic_cast<TFldCuentas*>(w.oFolder->currentWidget());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->cBrwIniTag, "Brw_Conceptoscontables");
    EXPECT_EQ(again->oBrowse->columnWidth(0), 77);
    // Asked for again while the closed page is still on its way out: a new one.
    ASSERT_TRUE(again->Close());
    TTabsFolderPage* third = w.OpenFolderPage("Cuentas");
    EXPECT_NE(third, again);
    EXPECT_EQ(w.oFolder->currentWidget(), third);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pages("Conceptos contables"), 1);

    // Escape closes the page shown; the last one closed shows the note box again.
    while (w.oFolder->count() > 0) key(Qt::Key_Escape);
    EXPECT_FALSE(w.oSplBar->isVisible());
    EXPECT_TRUE(w.oGbNota->isVisible());
    key(Qt::Key_Escape);  // nothing to close: the key goes on

    w.close();
    EXPECT_EQ(UserSettings().empresaFilename(), pathToAnsi(file));
}

TEST_F(MainWindow, AStoredPlaceThatDoesNotRestoreOrFitIsNotUsed) {
    // A damaged window state places the window as for none (maximized on this
    // screen); an explorer bar wider than half the screen is dropped, and
    // neither is written back.
    UserSettings u;
    ASSERT_TRUE(u.setFrmCoors("no-es-un-estado"));
    ASSERT_TRUE(u.setSplCoors(1300));
    TFrmMain& w = start();
    closeSplash();
    EXPECT_TRUE(w.isMaximized());
    ASSERT_NE(w.OpenFolderPage("Empresas", true, false), nullptr);
    QCoreApplication::processEvents();
    EXPECT_LT(w.oSplBar->sizes().value(0), w.oSplBar->width() / 2);
    w.close();
    EXPECT_NE(u.frmCoors(), "no-es-un-estado");
    EXPECT_NE(u.splCoors(), 1300);
    EXPECT_GT(u.splCoors(), 0);
}

TEST_F(MainWindow, ShutdownWritesTheSettingsOfTheRun) {
    TFrmMain& w = start();
    closeSplash();
    w.lAutoRefresh = true;
    w.lReportPijama = true;
    w.nAutoScale = 125;
    w.close();
    UserSettings s;
    EXPECT_TRUE(s.autoRefresh());
    EXPECT_TRUE(s.pijama());
    EXPECT_EQ(s.escalado(), 125);
}

}  // namespace
}  // namespace tallyra
