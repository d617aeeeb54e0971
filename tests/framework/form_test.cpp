// Forms and the desktop: pages and dialogs found by class name, the deferred
// message, centring over the parent, message boxes and the wait cursor, file
// dialogs with the program's filters, opening with the desktop.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "core/interaction.h"
#include "framework/dialogs.h"
#include "framework/form.h"
#include "framework/progressbar.h"
#include "framework/qtext.h"
#include "framework/qtinteraction.h"
#include "framework/registry.h"
#include "framework/ui_helpers.h"

namespace tallyra {
namespace {

using test::whenModal;

class TFldPrueba : public TTabsFolderPage {
public:
    using TTabsFolderPage::TTabsFolderPage;
    void CreateForm() override { built = true; }
    void WMFenwix(long value) override { received.push_back(value); }
    bool built = false;
    std::vector<long> received;
};

class TFrmPrueba : public TForm {
public:
    using TForm::TForm;
};

TEST(Forms, ProgramDefaultsKeepTheDecimalPointOnASpanishDesktop) {
    // The application object adopts the desktop's locale; numbers in scripts,
    // SQL text and tax files must still use a point.
    if (!std::setlocale(LC_ALL, "es_ES.UTF-8")) GTEST_SKIP() << "no es_ES.UTF-8 locale";
    tallyra::applyProgramDefaults();
    EXPECT_EQ(std::strtod("1.5", nullptr), 1.5);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.2f", 12.34);
    EXPECT_STREQ(buf, "12.34");
    std::setlocale(LC_ALL, "C");
}

TEST(Registry, FindsPagesAndDialogsByClassName) {
    registerPage<TFldPrueba>("TFldPrueba");
    registerDialog<TFrmPrueba>("TFrmPrueba");
    QWidget parent;
    TTabsFolderPage* page = createPage("prueba", &parent);
    ASSERT_NE(dynamic_cast<TFldPrueba*>(page), nullptr);
    EXPECT_EQ(page->parentWidget(), &parent);
    EXPECT_TRUE(isPageRegistered("PRUEBA"));
    EXPECT_NE(dynamic_cast<TFrmPrueba*>(createDialog("Prueba", &parent)), nullptr);
    EXPECT_EQ(createPage("NoExiste", &parent), nullptr);
    EXPECT_EQ(createDialog("TFrmPrueba", &parent), nullptr);  // the prefix is added once
}

TEST(Forms, DeferredMessageArrivesAfterTheCurrentEvent) {
    TFldPrueba page;
    int initialized = 0;
    page.OnInitialize = [&](TTabsFolderPage&) { ++initialized; };
    page.EnsureCreated();
    page.EnsureCreated();
    EXPECT_TRUE(page.built);
    EXPECT_EQ(initialized, 1);
    postDeferred(&page, 1);
    postDeferred(&page);
    EXPECT_TRUE(page.received.empty());
    QApplication::processEvents();
    EXPECT_EQ(page.received, (std::vector<long>{1, 0}));

    // A page's close handler may keep it.
    bool allow = false;
    page.OnClose = [&](TTabsFolderPage&) { return allow; };
    EXPECT_FALSE(page.Close());
}

TEST(Forms, CentresOverItsParentNeverToANegativeOffset) {
    QWidget parent;
    parent.setGeometry(100, 120, 400, 300);
    parent.show();
    QRect p = parent.frameGeometry();
    // A smaller dialog is centred.
    TForm small(&parent);
    small.resize(200, 100);
    small.Centre();
    EXPECT_LE((small.frameGeometry().center() - p.center()).manhattanLength(), 2);
    // A larger one sits at the parent's left and top edges.
    TForm large(&parent);
    large.resize(600, 500);
    large.Centre();
    EXPECT_EQ(large.frameGeometry().topLeft(), p.topLeft());
    // Wider only: centred down, at the left edge across.
    TForm wide(&parent);
    wide.resize(600, 100);
    wide.Centre();
    EXPECT_EQ(wide.frameGeometry().left(), p.left());
    EXPECT_LE(std::abs(wide.frameGeometry().center().y() - p.center().y()), 1);
}

// A window as tall as the screen, placed before any window manager framed
// it, keeps room for its title bar: the title is never above the screen.
TEST(Forms, AnUnframedWindowKeepsRoomForItsTitleBar) {
    QWidget w;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    w.setGeometry(area.left(), area.top(), 1024, area.height());
    fitToScreen(&w);
    const QSize decoration = windowDecoration(&w);
    EXPECT_GE(decoration.height(), 30);
    EXPECT_LE(w.height() + decoration.height(), area.height());
    EXPECT_GE(w.frameGeometry().top(), area.top());
}

// The first window's place, against the free area of screens with panels and
// the frames of real window managers (the offscreen platform has none): the
// frame, title bar included, is wholly on the screen.
TEST(Forms, TheFirstWindowIsPlacedWithItsFrameInsideTheFreeArea) {
    struct Case {
        QRect area;
        QMargins frame;
        bool fullSize;  // room for 1024 x 768 and its frame
    };
    const std::vector<Case> cases = {
        {{0, 0, 1366, 768}, {1, 20, 1, 1}, false},     // a title bar of 20 on the smallest screen
        {{0, 28, 1366, 740}, {4, 34, 4, 4}, false},    // a panel at the top, the estimated frame
        {{0, 0, 1280, 1024}, {1, 20, 1, 1}, true},
        {{0, 0, 1920, 1050}, {5, 30, 5, 5}, true},
        {{1920, 0, 1600, 870}, {0, 0, 0, 0}, true},    // a second screen, no frame
        {{0, 0, 800, 600}, {4, 34, 4, 4}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4").arg(c.area.x()).arg(c.area.y()).arg(c.area.width())
                         .arg(c.area.height()).toStdString());
        const QRect client = firstWindowGeometry(c.area, QSize(1024, 768), c.frame);
        const QRect outer = client.marginsAdded(c.frame);
        EXPECT_TRUE(c.area.contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width() << "x"
                                            << outer.height();
        EXPECT_GE(client.top() - c.frame.top(), c.area.top());  // the title bar is on the screen
        EXPECT_LE(client.width(), 1024);
        EXPECT_LE(client.height(), 768);
        EXPECT_EQ(client.size() == QSize(1024, 768), c.fullSize);
        // Centred: the free room on either side differs by a pixel at most.
        EXPECT_LE(std::abs((outer.left() - c.area.left()) - (c.area.right() - outer.right())), 1);
        EXPECT_LE(std::abs((outer.top() - c.area.top()) - (c.area.bottom() - outer.bottom())), 1);
    }
    // Screens of 1366 x 768 or smaller in either direction start it maximized.
    const std::vector<std::pair<QSize, bool>> screens = {
        {{1366, 768}, true}, {{1280, 800}, true}, {{1024, 768}, true}, {{1920, 768}, true},
        {{1440, 900}, false}, {{1920, 1080}, false}, {{1600, 900}, false}};
    for (const auto& [size, maximized] : screens)
        EXPECT_EQ(startsMaximized(size), maximized) << size.width() << "x" << size.height();
}

// A window that must not cover another (the help over a dialog) goes beside
// it on the side with the most room, narrowed to it down to a readable size;
// without room on any side it stays above the other's buttons; with none
// there either, nowhere in particular.
TEST(Forms, AWindowIsPlacedBesideAnotherWhereTheScreenAllows) {
    const QRect pantalla(0, 0, 800, 600);
    const QSize ayuda(808, 638);
    const struct {
        const char* caso;
        QRect dialogo;
        int botones;
        QRect sitio;  // null: no place found
    } casos[] = {
        {"room on the right", {100, 100, 300, 200}, 260, {400, 0, 400, 600}},
        {"more room on the left", {450, 100, 300, 200}, 260, {0, 0, 450, 600}},
        {"a narrow room", {250, 150, 300, 200}, 310, {550, 0, 250, 600}},
        {"room only below", {50, 20, 700, 300}, 280, {0, 320, 800, 280}},
        {"room only above", {50, 300, 700, 300}, 560, {0, 0, 800, 300}},
        {"above the buttons", {40, 30, 720, 540}, 530, {0, 0, 800, 530}},
        {"no room at all", {10, 10, 780, 580}, 100, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QRect sitio = placeBeside(pantalla, c.dialogo, ayuda, c.botones);
        EXPECT_EQ(sitio, c.sitio) << sitio.x() << "," << sitio.y() << " " << sitio.width() << "x" << sitio.height();
        if (sitio.isNull()) continue;
        EXPECT_TRUE(pantalla.contains(sitio));
        // Beside the dialog, or above its buttons.
        EXPECT_TRUE(!sitio.intersects(c.dialogo) || sitio.bottom() < c.botones);
    }
}

// A progress box shows only when the operation asks it after a while: never
// by a timer of its own over the window that follows the operation.
TEST(Forms, AProgressBoxShowsOnlyWhenAsked) {
    QWidget ventana;
    ventana.show();
    TProgressBox caja(&ventana, QStringLiteral("Calculando..."));
    for (const QTimer* t : caja.dialog().findChildren<QTimer*>()) EXPECT_FALSE(t->isActive());
    EXPECT_FALSE(caja.cancelled());
    EXPECT_FALSE(caja.dialog().isVisible());
    caja.done();
    for (const QTimer* t : caja.dialog().findChildren<QTimer*>()) EXPECT_FALSE(t->isActive());
    EXPECT_FALSE(caja.dialog().isVisible());
}

// A form asked to show modally while it is open already (one click that
// asked twice) answers at once; the open one goes on.
TEST(Forms, AFormOpenModallyIsNotOpenedAgainInsideItself) {
    TForm form;
    int otra = -1;
    QTimer::singleShot(0, &form, [&] {
        otra = form.ShowModal();
        EXPECT_TRUE(form.isVisible());
        form.End(kResultOk);
    });
    EXPECT_EQ(form.ShowModal(), kResultOk);
    EXPECT_EQ(otra, 0);
}

// A dialog narrower than its caption is widened so the title bar shows it whole.
TEST(Forms, ADialogIsAsWideAsItsCaption) {
    for (const char8_t* caption : {u8"Previsualización de diarios", u8"Impresión de Pérdidas y ganancias", u8"Aviso"}) {
        TForm small;
        small.setWindowTitle(test::u8q(caption));
        auto* v = new QVBoxLayout(&small);
        v->addWidget(new QPushButton(QStringLiteral("Aceptar")));
        small.Centre();
        EXPECT_GE(small.width(), captionWidth(&small)) << small.windowTitle().toStdString();
        // Wider than the words alone in the title bar's own type.
        QFont f = QApplication::font();
        f.setBold(true);
        EXPECT_GT(small.width(), QFontMetrics(f).horizontalAdvance(small.windowTitle()) + 60);
    }
}

TEST(Messages, BoxesWithTheProgramsTitlesAndButtons) {
    QtInteraction gui;
    QString title, text;
    whenModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        title = box->windowTitle();
        text = box->text();
        for (auto* b : box->buttons())
            if (b->text() == test::u8q(u8"&Sí")) b->click();
    });
    EXPECT_TRUE(gui.yesNo("\xBF" "Desea continuar?", ""));
    EXPECT_EQ(title, QStringLiteral("Tallyra"));
    EXPECT_EQ(text, test::u8q(u8"¿Desea continuar?"));

    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(gui.yesNo("Seguro?", "Borrado"));

    whenModal([&](QWidget* w) {
        title = w->windowTitle();
        static_cast<QMessageBox*>(w)->buttons().first()->click();
    });
    gui.stop("No tiene derechos suficientes para realizar esa acci\xF3n", "Derechos");
    EXPECT_EQ(title, QStringLiteral("Derechos"));
}

TEST(Messages, WaitCursorNests) {
    QtInteraction gui;
    Interaction* previous = setInteraction(&gui);
    {
        WaitCursor outer;
        {
            WaitCursor inner;
            EXPECT_EQ(gui.waitDepth(), 2);
        }
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    gui.setWaitCursor(false);  // an unmatched "off" changes nothing
    EXPECT_EQ(gui.waitDepth(), 0);
    setInteraction(previous);
}

TEST(Messages, RepaintRunsPendingWork) {
    // A long operation inside a transaction lets the windows redraw (queued
    // work runs) while what the user types waits.
    QtInteraction gui;
    bool ran = false;
    QMetaObject::invokeMethod(qApp, [&] { ran = true; }, Qt::QueuedConnection);
    gui.repaint();
    EXPECT_TRUE(ran);
}

TEST(Desktop, FileFiltersOfTheProgram) {
    struct Case {
        const char* program;
        const char* qt;
    } cases[] = {
        {"Base de datos (*.db)|*.db", "Base de datos (*.db)"},
        {"Archivos bancarios norma 43 (*.cmf)|*.cmf|Archivos de texto (*.txt)|*.txt|Cualquier archivo (*.*)|*.*",
         "Archivos bancarios norma 43 (*.cmf);;Archivos de texto (*.txt);;Cualquier archivo (*)"},
        // "*.*" takes files without an extension too.
        {"Documentos ( *.pdf)|*.pdf|Cualquier archivo (*.*) |*.*", "Documentos ( *.pdf);;Cualquier archivo (*)"},
        {"Todos|*.*;*.x.*", "Todos (* *.x.*)"},
        {"Hojas|*.xls;*.xlsx", "Hojas (*.xls *.xlsx)"},
        {"", ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(qtFileFilter(c.program), QString::fromLatin1(c.qt));
    }
}

// Chooses in a file dialog and accepts, again until it closes: the dialog
// reads its folder in the background and may clear a choice made too early.
// A name is typed into the name box, as a user does.
void typeName(QFileDialog* d, const QString& folder, const QString& name) {
    d->setDirectory(folder);
    if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setText(name);
}

void chooseAndAccept(QWidget* w, std::function<void(QFileDialog*)> choose) {
    auto* d = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(d, nullptr);
    auto* timer = new QTimer(d);
    QObject::connect(timer, &QTimer::timeout, d, [d, choose] {
        choose(d);
        static_cast<QDialog*>(d)->accept();
    });
    timer->start(50);
}

TEST(Desktop, FileDialogsAnswerThePathOrNothing) {
    QTemporaryDir dir;
    QFile existing(dir.filePath(QStringLiteral("empresa.db")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    std::string folder = pathFromQString(dir.path());

    QString title, filter;
    whenModal([&](QWidget* w) {
        title = w->windowTitle();
        chooseAndAccept(w, [&](QFileDialog* d) {
            filter = d->nameFilters().first();
            typeName(d, dir.path(), QStringLiteral("empresa.db"));
        });
    });
    EXPECT_EQ(GetOpenFileName({"Abrir", "Base de datos (*.db)|*.db", "db", folder, ""}),
              pathFromQString(existing.fileName()));
    EXPECT_EQ(title, QStringLiteral("Abrir"));
    EXPECT_EQ(filter, QStringLiteral("Base de datos (*.db)"));

    // A name typed without extension gets the default one.
    whenModal([&](QWidget* w) {
        chooseAndAccept(w, [&](QFileDialog* d) { typeName(d, dir.path(), QStringLiteral("copia")); });
    });
    EXPECT_EQ(GetSaveFileName({"Guardar", "Base de datos (*.db)|*.db", "db", folder, ""}),
              pathFromQString(dir.filePath(QStringLiteral("copia.db"))));

    // Opening, a name without extension is taken as it is, and a name the
    // program's text cannot hold comes back as the system names it.
    QFile cyrillic(dir.filePath(QStringLiteral(u"Привет")));
    ASSERT_TRUE(cyrillic.open(QIODevice::WriteOnly));
    cyrillic.close();
    whenModal([&](QWidget* w) {
        chooseAndAccept(w, [&](QFileDialog* d) { typeName(d, dir.path(), QStringLiteral(u"Привет")); });
    });
    EXPECT_EQ(GetOpenFilePath({"Abrir", "Documentos (*.pdf)|*.pdf|Cualquier archivo (*.*)|*.*", "pdf", folder, ""}),
              std::filesystem::path(QFile::encodeName(cyrillic.fileName()).toStdString()));

    whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_EQ(GetOpenFileName({"Abrir", "", "", folder, ""}), "");
    whenModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_TRUE(GetOpenFilePath({"Abrir", "", "", folder, ""}).empty());

    bool directories = false;
    whenModal([&](QWidget* w) {
        chooseAndAccept(w, [&](QFileDialog* d) {
            directories = d->fileMode() == QFileDialog::Directory;
            typeName(d, dir.path(), QString());
        });
    });
    EXPECT_EQ(BrowseForFolder("Carpeta", folder), folder);
    EXPECT_TRUE(directories);
}

// Receives what the desktop would open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls.push_back(url); }
};

TEST(Desktop, OpensFilesAndAddressesAsUrls) {
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    EXPECT_TRUE(OpenWithDesktop("https://example.org/ayuda?tema=1&x=2"));
    ASSERT_EQ(catcher.urls.size(), 1u);
    EXPECT_EQ(catcher.urls[0].toString(), QStringLiteral("https://example.org/ayuda?tema=1&x=2"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));

    // Missing files and empty targets are not handed on; nothing is ever run through a shell.
    EXPECT_FALSE(OpenWithDesktop(""));
    EXPECT_FALSE(OpenWithDesktop("/no/existe/$(touch /tmp/x).pdf"));
}

}  // namespace
}  // namespace tallyra

#include "form_test.moc"
