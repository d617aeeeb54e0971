// The program under a window manager, for the tests of what only one shows
// (stacking, transient windows, placing): a display of its own under Xvfb
// with openbox (scripts/setup installs them) of the size the test program is
// built for (TALLYRA_WM_ANCHO x TALLYRA_WM_ALTO); without them an offscreen
// screen of that size, where only what the program itself decides is seen
// and the stacking tests are skipped.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/programclasses.h"
#include "core/text.h"
#include "framework/platform.h"
#include "framework/ui_helpers.h"
#include "masterdata/fldterceros.h"
#include "shell/shell_ui_support.h"
#include "shell/tabsfolder.h"
#include "test_support/offscreen.h"

namespace tallyra::test {

// The display: Xvfb and openbox of this run, or offscreen when either is missing.
class Pantalla : public ::testing::Environment {
public:
    static inline bool conGestor = false;  // Xvfb and openbox are running
    static inline std::string sinGestor;   // why not

    void SetUp() override {
        const std::string xvfb = enRuta("Xvfb"), openbox = enRuta("openbox");
        if (xvfb.empty() || openbox.empty()) {
            sinGestor = "Xvfb or openbox is not installed (scripts/setup installs them)";
            useOffscreenScreen(TALLYRA_WM_ANCHO, TALLYRA_WM_ALTO);
        } else {
            arrancaX(xvfb, openbox);
        }
        static int argc = 1;
        static char name[] = "test_program_wm";
        static char* argv[] = {name, nullptr};
        app_ = new GuardedApplication(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Tallyra"));
        Interaction* testsOwn = setInteraction(nullptr);
        applyProgramDefaults();
        setInteraction(testsOwn);
        if (conGestor && !esperaGestor()) {
            conGestor = false;
            sinGestor = "openbox did not take the display";
            gestorCaido_ = true;
        }
    }
    void TearDown() override {
        // The connection to the display goes before the display.
        delete app_;
        app_ = nullptr;
        para(openbox_);
        para(xvfb_);
    }
    static bool gestorCaido() { return gestorCaido_; }

private:
    static std::string enRuta(const std::string& programa) {
        const char* ruta = std::getenv("PATH");
        std::string todo = ruta ? ruta : "/usr/bin:/bin";
        for (std::size_t desde = 0; desde <= todo.size();) {
            std::size_t fin = todo.find(':', desde);
            if (fin == std::string::npos) fin = todo.size();
            const std::string f = todo.substr(desde, fin - desde) + "/" + programa;
            if (fin > desde && ::access(f.c_str(), X_OK) == 0) return f;
            desde = fin + 1;
        }
        return {};
    }
    // Started with this process's end as its own: a test that dies leaves no display behind.
    static pid_t lanza(const std::vector<std::string>& args, int cierra = -1) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const pid_t padre = ::getpid();
        const pid_t pid = ::fork();
        if (pid != 0) return pid;
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != padre) ::_exit(1);
        const int nulo = ::open("/dev/null", O_WRONLY);
        ::dup2(nulo, 1);
        ::dup2(nulo, 2);
        if (cierra >= 0) ::close(cierra);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    static void para(pid_t& pid) {
        if (pid <= 0) return;
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    // Xvfb picks a free display and writes its number once it accepts
    // clients; openbox is started on it.
    void arrancaX(const std::string& xvfb, const std::string& openbox) {
        int fd[2];
        if (::pipe(fd) != 0) {
            sinGestor = "no pipe for Xvfb";
            useOffscreenScreen(TALLYRA_WM_ANCHO, TALLYRA_WM_ALTO);
            return;
        }
        xvfb_ = lanza({xvfb, "-displayfd", std::to_string(fd[1]), "-screen", "0",
                       std::to_string(TALLYRA_WM_ANCHO) + "x" + std::to_string(TALLYRA_WM_ALTO) + "x24", "-nolisten", "tcp",
                       "-noreset"},
                      fd[0]);
        ::close(fd[1]);
        std::string numero;
        if (xvfb_ > 0) {
            pollfd p{fd[0], POLLIN, 0};
            char c = 0;
            // Bounded: a loaded machine may take long, a broken server never answers.
            while (::poll(&p, 1, 120000) > 0 && ::read(fd[0], &c, 1) == 1 && c != '\n') numero += c;
        }
        ::close(fd[0]);
        if (numero.empty()) {
            para(xvfb_);
            sinGestor = "Xvfb did not start";
            gestorCaido_ = true;
            useOffscreenScreen(TALLYRA_WM_ANCHO, TALLYRA_WM_ALTO);
            return;
        }
        ::setenv("DISPLAY", (":" + numero).c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        qputenv("QT_QPA_PLATFORM", "xcb");
        openbox_ = lanza({openbox, "--sm-disable"});
        conGestor = openbox_ > 0;
        if (!conGestor) gestorCaido_ = true;
    }
    // openbox manages the display once it names itself on the root window.
    static bool esperaGestor();

    QApplication* app_ = nullptr;
    pid_t xvfb_ = -1, openbox_ = -1;
    static inline bool gestorCaido_ = false;
};

inline const auto* registrada = ::testing::AddGlobalTestEnvironment(new Pantalla);

// The window manager's view of the display, read from the X server.
class X11 {
public:
    X11() {
        if (auto* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) c_ = x->connection();
        if (c_) raiz_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    explicit operator bool() const { return c_ != nullptr; }
    xcb_atom_t atomo(const char* nombre) const {
        xcb_intern_atom_reply_t* r =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(nombre)), nombre), nullptr);
        const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    // A property that holds windows (WM_TRANSIENT_FOR, the stacking list, the active window).
    std::vector<std::uint32_t> ventanas(xcb_window_t w, const char* propiedad) const {
        std::vector<std::uint32_t> out;
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, atomo(propiedad), XCB_ATOM_WINDOW, 0, 4096), nullptr);
        if (r && r->format == 32) {
            const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
            out.assign(v, v + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
        return out;
    }
    std::vector<std::uint32_t> raiz(const char* propiedad) const { return ventanas(raiz_, propiedad); }
    // A window's place in the window manager's stacking, bottom first (-1: not there).
    int posicion(WId w) const {
        const std::vector<std::uint32_t> pila = raiz("_NET_CLIENT_LIST_STACKING");
        for (std::size_t i = 0; i < pila.size(); ++i)
            if (pila[i] == w) return static_cast<int>(i);
        return -1;
    }
    // A click in the window, once the window manager has made it the active one.
    bool clic(WId w) const;
    // What the window manager does when the person drags a window by its
    // title bar: its frame's top left corner goes to x, y.
    void arrastra(WId w, int x, int y) const {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = static_cast<xcb_window_t>(w);
        ev.type = atomo("_NET_MOVERESIZE_WINDOW");
        // North-west gravity, x and y given, asked by the person.
        ev.data.data32[0] = 1 | (1 << 8) | (1 << 9) | (2 << 12);
        ev.data.data32[1] = static_cast<std::uint32_t>(x);
        ev.data.data32[2] = static_cast<std::uint32_t>(y);
        xcb_send_event(c_, 0, raiz_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(c_);
    }
    // What the window manager does on a click in a window: it activates and raises it.
    void activa(xcb_window_t w) const {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = w;
        ev.type = atomo("_NET_ACTIVE_WINDOW");
        ev.data.data32[0] = 2;  // as the user asks it
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c_, 0, raiz_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        xcb_flush(c_);
    }

private:
    xcb_connection_t* c_ = nullptr;
    xcb_window_t raiz_ = 0;
};

// Waits, bounded, until `hecho` holds, letting the program's events run.
inline bool hasta(const std::function<bool()>& hecho, int segundos = 60) {
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(segundos);
    while (!hecho()) {
        if (std::chrono::steady_clock::now() > fin) return false;
        QTest::qWait(20);
    }
    return true;
}

inline bool X11::clic(WId w) const {
    activa(static_cast<xcb_window_t>(w));
    return hasta([&] { return raiz("_NET_ACTIVE_WINDOW") == std::vector<std::uint32_t>{static_cast<std::uint32_t>(w)}; });
}

inline bool Pantalla::esperaGestor() {
    X11 x;
    return x && hasta([&x] { return !x.raiz("_NET_SUPPORTING_WM_CHECK").empty(); }, 120);
}

// The program with a company open, its main window maximized.
class ProgramaWm : public ::testing::Test {
protected:
    void SetUp() override {
        setDeliveredDir(TALLYRA_BUILD_DATA_ROOT);
        registerProgramClasses();
        file = pathToAnsi(root.company("Empresa.db", 2023));
        window = startProgram(file);
        ASSERT_TRUE(window->IsEmpresaActiva());
        window->showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), 60000));
    }
    void TearDown() override {
        if (window && window->helpWindow()) window->helpWindow()->close();
        setDeliveredDir({});
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The third parties' "Añadir": Ctrl+T, then Insert in its grid.
    static void altaDeTercero(TFrmMain& w) {
        QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier);
        auto* p = qobject_cast<TFldTerceros*>(w.oFolder->currentWidget());
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->oBrowse, nullptr);
        p->oBrowse->setFocus();
        QTest::keyClick(p->oBrowse, Qt::Key_Insert);
    }
    // F1 on the dialog's focused control, the help shown.
    QTextBrowser* ayudaDe(QWidget* dlg) {
        EXPECT_TRUE(QTest::qWaitForWindowActive(dlg, 60000));
        QWidget* foco = dlg->focusWidget() ? dlg->focusWidget() : dlg;
        QTest::keyClick(foco, Qt::Key_F1);
        QTextBrowser* help = window->helpWindow();
        if (help) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(help, 60000));
        }
        return help;
    }

    DataRoot root;
    ScopedRecordingInteraction ui;
    std::string file;
    std::unique_ptr<TFrmMain> window;
};

}  // namespace tallyra::test
