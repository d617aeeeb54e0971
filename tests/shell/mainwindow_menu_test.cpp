// The main window as a new user meets it: a first start on an empty data
// root set up from the delivered template, with the companies entry reached
// from the menu (pending until its page is registered); a data root that
// cannot be written; the menu bar, tool bars and explorer bar built from
// their tables with their images; help opened at a page's section; an error
// escaping a page's action that the user survives; windows kept on the
// screen; Qt's own texts in Spanish; the company selector's whole columns.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <set>

#include "core/interaction.h"
#include "core/runinfo.h"
#include "framework/browse.h"
#include "framework/installation.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "framework/ui_helpers.h"
#include "services/contaservicios.h"
#include "services/mydatasource.h"
#include "shell/contashellservices.h"
#include "shell/frmabout.h"
#include "shell/frmfolder.h"
#include "shell/frmmain.h"
#include "shell/genericdialogs.h"
#include "shell/icons.h"
#include "shell/menutable.h"
#include "shell/shell_test_support.h"
#include "shell/shell_ui_support.h"
#include "shell/shellclasses.h"
#include "shell/shellcompanyui.h"
#include "shell/tabsfolder.h"

namespace tallyra {
namespace {

namespace fs = std::filesystem;
using test::whenModal;

class TFldEmpresas : public TFormFolder {
public:
    using TFormFolder::TFormFolder;
    void CreateForm() override { SetCaption("Empresas"); }
};

// A page whose "add" fails with an error nobody catches.
class TFldFalla : public TFormFolder {
public:
    using TFormFolder::TFormFolder;
    void CreateForm() override { SetCaption("Falla"); }
    void SetOptionLists() override { SetBasicOptionLists(true, true); }
    void AddRecord() override { throw std::runtime_error("disco lleno"); }
};

void save(const QPixmap& shot, const char* name) {
    if (const char* out = std::getenv("TALLYRA_TEST_OUTPUT"))
        shot.save(QString::fromLocal8Bit(out) + QLatin1Char('/') + QLatin1String(name));
}

// The window with its open menus painted where they are on the screen.
QPixmap withMenus(QWidget& w, const std::vector<QMenu*>& menus) {
    QPixmap shot = w.grab();
    QPainter p(&shot);
    for (QMenu* m : menus) p.drawPixmap(w.mapFromGlobal(m->pos()), m->grab());
    return shot;
}

bool inside(const QRect& outer, const QRect& inner) { return outer.contains(inner); }

class MainWindowMenus : public ::testing::Test {
protected:
    void SetUp() override {
        test::app();
        registerShellClasses();
        setDeliveredDir(TALLYRA_BUILD_DATA_ROOT);
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setDeliveredDir({});
        setDataRoot(resolveDataRoot().dir, resolveDataRoot().useAppData);
    }
    TFrmMain& start(MainLifecycle::ServicesFactory factory) {
        window = std::make_unique<TFrmMain>(std::move(factory));
        window->show();
        window->FormInitialize({});
        if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
        QCoreApplication::processEvents();
        return *window;
    }
    TFrmMain& startWithCompany(bool readOnly = false) {
        fs::path file = root.company();
        UserSettings().setEmpresaFilename(pathToAnsi(file));
        return start([readOnly] {
            auto srv = std::make_unique<test::TestServicios>();
            srv->readOnly = readOnly;
            return std::make_unique<ContaShellServices>(std::move(srv));
        });
    }
    int pages(const char* caption) {
        int n = 0;
        for (TTabsFolderPage* p : window->oFolder->Pages())
            if (p->Caption() == caption) ++n;
        return n;
    }

    ScopedRecordingInteraction ui;
    std::unique_ptr<TFrmMain> window;
    test::DataRoot root;
};

TEST_F(MainWindowMenus, AFirstStartOnAnEmptyDataRootEndsWithTheTemplateAndTheCompaniesEntry) {
    unregisterClass("TFldEmpresas");
    TempDir home;
    fs::path fresh = home.path() / "Tallyra";
    setDataRoot(fresh);
    // The program's own data services on the new root.
    TFrmMain& w = start([] { return std::make_unique<ContaShellServices>(); });
    ASSERT_FALSE(w.StartFailed());
    EXPECT_TRUE(ui.messages.empty()) << ui.last();

    // A usable template: the general database connected with the root's password.
    EXPECT_TRUE(fs::exists(fresh / "Data" / "General.db"));
    EXPECT_TRUE(fs::exists(fresh / installation::kSettingsFileName));
    ASSERT_NE(w.oDSGeneral(), nullptr);
    EXPECT_TRUE(w.oDSGeneral()->lConnected());
    EXPECT_EQ(w.oDSGeneral()->QueryValue("SELECT Version FROM Actualizaciones ORDER BY rowid DESC LIMIT 1").asInteger(),
              TContaServicios::kDBVersion);
    EXPECT_TRUE(w.lUserSuper());

    // The note asks for a company; the menu leads to the companies page.
    QMenu* fichero = w.BarMenu("&Fichero");
    ASSERT_NE(fichero, nullptr);
    QAction* empresas = w.MenuAction("Empresas");
    ASSERT_NE(empresas, nullptr);
    EXPECT_TRUE(fichero->actions().contains(empresas));
    EXPECT_EQ(empresas->text(), QStringLiteral("&Empresas"));
    empresas->trigger();
    EXPECT_EQ(ui.last(), msgPendiente());
    EXPECT_EQ(w.oFolder->count(), 0);

    // The screenshot: the window with the file menu and its first sub-menu open.
    w.menuBar()->setActiveAction(fichero->menuAction());
    QCoreApplication::processEvents();
    if (!fichero->isVisible())
        fichero->popup(w.menuBar()->mapToGlobal(w.menuBar()->actionGeometry(fichero->menuAction()).bottomLeft()));
    QAction* tablas = nullptr;
    for (QAction* a : fichero->actions())
        if (a->menu() && a->text() == QStringLiteral("Tablas &principales")) tablas = a;
    ASSERT_NE(tablas, nullptr);
    fichero->setActiveAction(tablas);
    tablas->menu()->popup(fichero->mapToGlobal(fichero->actionGeometry(tablas).topRight()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(fichero->isVisible());
    save(withMenus(w, {fichero, tablas->menu()}), "shell_main_window_menu.png");
    tablas->menu()->hide();
    fichero->hide();

    // Once the page is registered, the same entry opens it.
    registerPage<TFldEmpresas>("TFldEmpresas");
    ui.messages.clear();
    empresas->trigger();
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    EXPECT_EQ(pages("Empresas"), 1);
    EXPECT_FALSE(w.IsEmpresaActiva());
    w.close();
    EXPECT_TRUE(UserSettings().exists());
}

TEST_F(MainWindowMenus, ADataRootThatCannotBeWrittenIsExplainedAndNothingStarts) {
    TempDir home;
    ASSERT_TRUE(writeFileAtomic(home.path() / "fichero", "x"));
    setDataRoot(home.path() / "fichero" / "Tallyra");
    TFrmMain& w = start([] { return std::make_unique<ContaShellServices>(); });
    EXPECT_TRUE(w.StartFailed());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "stop");
    EXPECT_EQ(ui.last().rfind(ansi(u8"No se puede preparar la carpeta de datos de Tallyra:"), 0), 0u) << ui.last();
    EXPECT_EQ(w.services(), nullptr);
    EXPECT_EQ(w.splash(), nullptr);
    w.close();
    EXPECT_FALSE(UserSettings().exists());
}

TEST_F(MainWindowMenus, MenusToolBarsAndTheExplorerBarComeFromTheTablesWithTheirImages) {
    registerPage<TFldFalla>("TFldCuentas");
    TFrmMain& w = startWithCompany();
    for (const MenuEntry& e : menuTable()) {
        if (e.kind != MenuEntry::Kind::Item) continue;
        SCOPED_TRACE(e.command);
        QAction* a = w.MenuAction(e.command);
        ASSERT_NE(a, nullptr);
        QString text = toQString(e.caption);
        if (!e.shortcut.empty()) text += QLatin1Char('\t') + QString::fromLatin1(e.shortcut.c_str());
        EXPECT_EQ(a->text(), text);
        EXPECT_EQ(a->statusTip(), toQString(e.hint));
        EXPECT_TRUE(e.image.empty() || hasProgramIcon(e.image)) << e.image;
        EXPECT_FALSE(a->icon().isNull());
    }
    for (const ToolBarEntry& b : toolBarTable()) {
        SCOPED_TRACE(b.caption);
        QAction* a = w.ToolAction(b.command);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text(), toQString(b.caption));
        EXPECT_EQ(a->toolTip(), b.tooltip.empty() ? a->text() : toQString(b.tooltip));
        EXPECT_TRUE(hasProgramIcon(b.image)) << b.image;
        EXPECT_EQ(a->menu() != nullptr, !b.dropDown.empty() || !b.dropMenu.empty());
    }
    EXPECT_EQ(w.ToolAction("LstBalSit")->menu()->actions().size(), 5);
    EXPECT_EQ(w.oProcMenu->actions().size(), 2);  // its editor and the separator
    EXPECT_FALSE(w.oBtnDebug->isVisible());

    // Entries reach their targets: a registered page, a missing dialog, a command.
    w.MenuAction("Cuentas")->trigger();
    EXPECT_EQ(pages("Falla"), 1);
    ui.messages.clear();
    w.MenuAction("ProcCierre")->trigger();
    EXPECT_EQ(ui.last(), msgPendiente());
    w.MenuAction("ExportMod200")->trigger();
    EXPECT_EQ(ui.messages.back().title, ansi(u8"Exportación a modelo AEAT 200"));
    EXPECT_EQ(ui.last(), ansi(u8"Opción actualmente en desarrollo. Estará probablemente disponible en la siguiente "
                              u8"revisión."));
    w.ToolAction("Facturas")->trigger();
    EXPECT_EQ(ui.last(), msgPendiente());

    // Each action of the explorer bar shows its own picture.
    std::set<std::string> images;
    for (TOptionList* list : {w.oExpBar->oOpManten, w.oExpBar->oOpProcs, w.oExpBar->oOpOther})
        for (int row = 0; row < list->count(); ++row) {
            std::string name = list->ImageName(row);
            if (list->Captions()[static_cast<std::size_t>(row)].empty()) continue;
            EXPECT_TRUE(hasProgramIcon(name)) << name;
            EXPECT_TRUE(images.insert(name).second) << name << " twice";
        }
    EXPECT_EQ(images.size(), 13u);
    w.resize(1000, 700);
    QCoreApplication::processEvents();
    save(w.grab(), "shell_main_window_explorer.png");
    unregisterClass("TFldCuentas");
}

TEST_F(MainWindowMenus, HelpOpensAtTheSectionOfThePageOrDialog) {
    TFrmMain& w = startWithCompany();
    // Every page and dialog with a help id has its section.
    std::string html = slurp(deliveredPath("help/Tallyra.html"));
    ASSERT_FALSE(html.empty());
    std::set<int> ids = {1000};
    for (const std::string& cls : registeredPages())
        if (std::unique_ptr<TTabsFolderPage> p{createPage(cls.substr(4), nullptr)}; p && p->nHelpId) ids.insert(p->nHelpId);
    for (const std::string& cls : registeredDialogs())
        if (std::unique_ptr<TForm> d{createDialog(cls.substr(4), nullptr)}; d && d->nHelpId) ids.insert(d->nHelpId);
    EXPECT_TRUE(ids.count(104060) && ids.count(1050) && ids.count(1020));
    for (int id : ids) EXPECT_NE(html.find("<a name=\"" + std::to_string(id) + "\""), std::string::npos) << id;
    // The menu's own commands with a topic of their own: sending and receiving companies.
    EXPECT_NE(html.find("<a name=\"envio-recepcion\""), std::string::npos);
    EXPECT_NE(html.find("href=\"#envio-recepcion\""), std::string::npos);
    // Each section once: a topic two sections claim opens the first of them.
    std::set<std::string> anchors;
    for (std::size_t at = html.find("<a name=\""); at != std::string::npos; at = html.find("<a name=\"", at + 1)) {
        std::size_t from = at + 9, to = html.find('"', from);
        EXPECT_TRUE(anchors.insert(html.substr(from, to - from)).second) << html.substr(from, to - from);
    }

    // F1 on the users page, then its "Ayuda": the page's section.
    w.RunCommand("Usuarios");
    auto* page = qobject_cast<TFormFolder*>(w.oFolder->currentWidget());
    ASSERT_NE(page, nullptr);
    QApplication::setActiveWindow(&w);
    page->setFocus();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_TRUE(focused && (focused == page || page->isAncestorOf(focused)));
    QTest::keyClick(focused, Qt::Key_F1);
    ASSERT_NE(w.helpWindow(), nullptr);
    EXPECT_TRUE(w.helpWindow()->isVisible());
    EXPECT_EQ(w.helpTopic(), 104060);
    QCoreApplication::processEvents();
    EXPECT_GT(w.helpWindow()->verticalScrollBar()->value(), 0);
    save(w.helpWindow()->grab(), "shell_help_usuarios.png");
    w.ShowHelp();
    EXPECT_EQ(w.helpWindow()->verticalScrollBar()->value(), 0);
    ASSERT_TRUE(w.oExpBar->oOpOther->Click("A&yuda"));
    EXPECT_EQ(w.helpTopic(), 104060);
    EXPECT_TRUE(ui.messages.empty()) << ui.last();

    // F1 in a dialog: its own section.
    whenModal([](QWidget* dlg) {
        QTest::keyClick(dlg, Qt::Key_F1);
        dlg->close();
    });
    w.RunCommand("Config");
    EXPECT_EQ(w.helpTopic(), 1050);
    // Esc closes the help window.
    QPointer<QTextBrowser> help = w.helpWindow();
    ASSERT_TRUE(help && help->isVisible());
    QTest::keyClick(help, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!help || !help->isVisible());
}

// Counts the mouse presses a widget receives.
class Presses : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) ++count;
        return false;
    }
};

// A click as the window system delivers it (a window a modal dialog blocks
// never gets it).
int clickThroughTheSystem(QWidget* target) {
    Presses presses;
    target->installEventFilter(&presses);
    QWindow* window = target->window()->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {}, target->mapTo(target->window(), QPoint(20, 20)));
    QCoreApplication::processEvents();
    target->removeEventFilter(&presses);
    return presses.count;
}

TEST_F(MainWindowMenus, HelpAskedFromAModalDialogIsUsableWhileTheDialogStaysOpen) {
    TFrmMain& w = startWithCompany();
    bool checked = false;
    whenModal([&](QWidget* dlg) {
        QWidget* focused = dlg->focusWidget() ? dlg->focusWidget() : dlg;
        QTest::keyClick(focused, Qt::Key_F1);
        QTextBrowser* help = w.helpWindow();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(w.helpTopic(), 1050);
        // The dialog blocks the main window, not the help.
        EXPECT_EQ(clickThroughTheSystem(w.centralWidget()), 0);
        EXPECT_EQ(clickThroughTheSystem(help->viewport()), 1);
        // Closing the help goes back to the dialog, still open.
        help->close();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == dlg; }, 30000));
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), dlg);
        // Asked again, then the dialog closes: the help stays open, now the main window's.
        QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_F1);
        ASSERT_NE(w.helpWindow(), nullptr);
        checked = true;
        dlg->close();
    });
    w.RunCommand("Config");
    EXPECT_TRUE(checked);
    ASSERT_NE(w.helpWindow(), nullptr);
    EXPECT_TRUE(w.helpWindow()->isVisible());
    EXPECT_EQ(w.helpWindow()->parentWidget(), &w);
    EXPECT_EQ(clickThroughTheSystem(w.helpWindow()->viewport()), 1);
    w.helpWindow()->close();
}

TEST_F(MainWindowMenus, AnErrorEscapingAPageActionLetsTheUserGoOnAndNamesThePlace) {
    registerPage<TFldFalla>("TFldSesion");
    TFrmMain& w = startWithCompany();
    RecordingErrorUi errors;
    errors.answers = {2};  // "&Ignorar"
    setErrorUi(&errors);
    setProgramExitCode(0);
    w.RunCommand("Sesion");
    auto* page = qobject_cast<TFormFolder*>(w.oFolder->currentWidget());
    ASSERT_NE(page, nullptr);
    // Insert on the page runs its AddRecord, which fails.
    QTimer::singleShot(0, page, [page] { QTest::keyClick(page, Qt::Key_Insert); });
    QTimer::singleShot(300, &w, [] { QCoreApplication::exit(7); });  // never outlives the test
    EXPECT_EQ(QApplication::exec(), 7);  // the loop went on
    setErrorUi(nullptr);
    ASSERT_EQ(errors.shown.size(), 1u);
    EXPECT_EQ(errors.shown[0].options, (std::vector<std::string>{"&Salir", "&Ignorar"}));
    EXPECT_EQ(errors.shown[0].message.rfind("TFldFalla:AddRecord(", 0), 0u) << errors.shown[0].message;
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(pages("Falla"), 1);

    // The log: UTF-8 on this platform, the page, its action and the key that ran it.
    std::string log = slurp(errorLogFile());
    EXPECT_EQ(toUtf8(fromUtf8(log)), log);
    EXPECT_NE(log.find("Informaci\xC3\xB3n detallada del error"), std::string::npos);
    std::size_t stack = log.find("Pila de llamadas:\r\n  TFldFalla:AddRecord (");
    ASSERT_NE(stack, std::string::npos) << log;
    EXPECT_NE(log.find("  TFldFalla (KeyPress) (0)", stack), std::string::npos) << log;
    EXPECT_NE(log.find("disco lleno"), std::string::npos);
    setProgramExitCode(0);
    unregisterClass("TFldSesion");
}

TEST_F(MainWindowMenus, WindowsAndDialogsFitTheScreenTheyOpenOn) {
    TFrmMain& w = startWithCompany();
    const QRect area = w.screen()->availableGeometry();
    EXPECT_TRUE(inside(area, w.frameGeometry()));
    // A saved state from a bigger screen (or before scaling up) is brought back on it.
    w.setGeometry(area.left() + 300, area.top() + 200, area.width() + 400, area.height() + 300);
    std::string saved = w.windowState();
    w.restoreWindowState(saved);
    EXPECT_TRUE(inside(area, w.frameGeometry())) << w.frameGeometry().width() << "x" << w.frameGeometry().height();

    // A dialog laid out wider than the screen, and a small one centred once its layout sized it.
    TForm wide(&w);
    auto* v = new QVBoxLayout(&wide);
    auto* big = new QWidget;
    big->setMinimumSize(area.width() + 200, 100);
    v->addWidget(big);
    whenModal([&](QWidget* dlg) {
        QRect f = dlg->frameGeometry();
        EXPECT_TRUE(inside(area, f)) << f.x() << "," << f.y() << " " << f.width() << "x" << f.height() << " in "
                                     << area.width() << "x" << area.height();
        dlg->close();
    });
    wide.ShowModal();

    TForm small(&w);
    auto* sv = new QVBoxLayout(&small);
    sv->addWidget(new QPushButton(QStringLiteral("Aceptar")));
    sv->addWidget(new QPushButton(QStringLiteral("Un botón bastante más ancho que el otro")));
    w.setGeometry(area.left() + 10, area.top() + 10, area.width() - 40, area.height() - 60);
    whenModal([&](QWidget* dlg) {
        QPoint off = dlg->frameGeometry().center() - w.frameGeometry().center();
        EXPECT_LE(std::abs(off.x()), 3);
        EXPECT_LE(std::abs(off.y()), 3);
        EXPECT_GE(dlg->width(), dlg->sizeHint().width());
        dlg->close();
    });
    small.ShowModal();
}

// What the work area paints itself, under the pages: one colour but for the
// product picture.
bool paintsThePicture(QWidget* work) {
    QPixmap own(work->size());
    own.fill(Qt::black);
    work->render(&own, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QImage image = own.toImage();
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != first) return true;
    return false;
}

TEST_F(MainWindowMenus, TheProductPictureShowsOnlyWhileNoPageIsOpen) {
    registerPage<TFldEmpresas>("TFldEmpresas");
    TFrmMain& w = startWithCompany();
    QWidget* work = w.centralWidget();
    EXPECT_TRUE(paintsThePicture(work));
    // A page's groups would show it through.
    w.OpenFolderPage("Empresas", true, false);
    ASSERT_EQ(pages("Empresas"), 1);
    EXPECT_FALSE(paintsThePicture(work));
    w.CloseTabs();
    EXPECT_TRUE(paintsThePicture(work));
    unregisterClass("TFldEmpresas");
}

TEST_F(MainWindowMenus, QtsOwnTextsAreSpanish) {
    test::app();
    EXPECT_TRUE(installSpanishTranslations());
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Cancelar"));
}

TEST_F(MainWindowMenus, TheCompanySelectorShowsItsColumnsWhole) {
    TFrmMain& w = startWithCompany();
    ShellCompanyUi companies(w);
    std::vector<CompanyUi::Column> columns = {{"Nombre de la empresa", false}, {"Ultimo acceso", false}};
    std::vector<std::vector<std::string>> rows = {
        {ansi(u8"Construcciones y Reformas Integrales del Mediterráneo S.L. (ejercicio 2024).db"),
         "2024-03-15 10:20:30"},
        {"Breve.db", "2023-01-02 08:00:00"}};
    bool checked = false;
    whenModal([&](QWidget* dlg) {
        auto* sel = dynamic_cast<TFrmBrwSelect*>(dlg);
        ASSERT_NE(sel, nullptr);
        QFontMetrics fm = sel->oBrowse->fontMetrics();
        for (int c = 0; c < 2; ++c) {
            int needed = 0;
            for (const auto& r : rows) needed = std::max(needed, fm.horizontalAdvance(toQString(r[c])));
            EXPECT_GE(sel->oBrowse->columnWidth(c), needed) << c;
        }
        EXPECT_TRUE(inside(dlg->screen()->availableGeometry(), dlg->frameGeometry()));
        save(dlg->grab(), "shell_company_selector.png");
        checked = true;
        sel->oBtnCancel->click();
    });
    EXPECT_EQ(companies.choose(ansi(u8"Selección de empresa activa"), 1000, columns, rows), -1);
    EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace tallyra
