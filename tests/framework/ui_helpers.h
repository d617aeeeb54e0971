// Small helpers for the offscreen GUI tests: acting on the modal window a
// call is about to open, and text literals as Qt sees them.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/interaction.h"
#include "framework/qtext.h"

namespace tallyra::test {

// Records what the program shows, and lets window messages really run while a
// process runs (so a click on "Parar proceso" arrives).
class PumpingRecorder : public ScopedRecordingInteraction {
public:
    void processEvents() override {
        ++eventsProcessed;
        QCoreApplication::processEvents();
    }
};

// The focus as a person sees it, asked of the window rather than of the
// application: the application answers only for the active window, and on a
// loaded machine the window manager may not have activated a window that is
// already shown and taking keys. The window a person works in is the open
// modal dialog, else the active window, else the one shown (a popup such as
// a completer's list keeps the focus where it was, as for the application).
inline QWidget* currentFocus() {
    QWidget* top = QApplication::activeModalWidget();
    if (!top) top = QApplication::activeWindow();
    if (!top) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            const Qt::WindowType t = w->windowType();
            if (w->isVisible() && t != Qt::ToolTip && t != Qt::Popup && t != Qt::SplashScreen) top = w;
        }
    }
    return top ? top->focusWidget() : nullptr;
}

// Whether `w` (or the widget it hands its focus to) is its window's focus.
inline bool hasFocusIn(const QWidget* w) {
    while (w->focusProxy()) w = w->focusProxy();
    return w->window()->focusWidget() == w;
}

// Waits, bounded, until the window of `w` is active: focus-in and focus-out
// events (and so the checks that run on leaving a field) reach only the
// active window, which a loaded machine may activate late.
inline bool waitActive(QWidget* w, int ms = 60000) {
    QWidget* win = w->window();
    if (win->isActiveWindow()) return true;
    win->activateWindow();
    return QTest::qWaitFor([win] { return win->isActiveWindow(); }, ms);
}

// Hooks of `whenModal` still waiting. One a test left waiting (its dialog
// never came) is dropped when the test ends, so it cannot act on a dialog of
// the next test in the same program.
inline std::vector<QPointer<QTimer>>& pendingModalHooks() {
    static std::vector<QPointer<QTimer>> hooks;
    return hooks;
}
class DropPendingModalHooks : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const QPointer<QTimer>& t : pendingModalHooks())
            if (t) {
                t->stop();
                t->deleteLater();
            }
        pendingModalHooks().clear();
    }
};
inline const bool droppingPendingModalHooks = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DropPendingModalHooks);
    return true;
}();

// Runs `act` on the next modal window (a message box, a dialog) once it shows.
// The wait is long: on a loaded machine a dialog may take seconds to appear,
// and giving up early left the modal loop waiting for ever. A modal that `act`
// leaves open (a failed assertion returned early) is closed after a while and
// counted as a failure, so a broken test fails instead of hanging the run.
//
// Called while a modal window is open (from inside another `act`), it waits for
// a newer one: the open window is still the active modal until the next shows,
// and a call that lets events run before opening it must not hand it the old one.
//
// A progress box that a slow operation shows (under the sanitizers most do)
// is passed by: the window waited for is what follows it. A test that answers
// the box itself says so with `anyModal`.
enum class ModalKind { NotProgress, Any };
inline constexpr ModalKind anyModal = ModalKind::Any;
inline void whenModal(std::function<void(QWidget*)> act, ModalKind kind = ModalKind::NotProgress) {
    auto* timer = new QTimer();
    pendingModalHooks().emplace_back(timer);
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    auto activating = std::make_shared<QElapsedTimer>();
    QPointer<QWidget> before(QApplication::activeModalWidget());
    QObject::connect(timer, &QTimer::timeout, [timer, act, started, activating, before, kind] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && before && w == before.data()) w = nullptr;
        if (w && kind == ModalKind::NotProgress && qobject_cast<QProgressDialog*>(w)) w = nullptr;
        if (!w && started->elapsed() < 120000) return;
        // Acted on once active, so its focus and keys behave as a person's
        // would; a window that never activates is acted on after a while.
        if (w && !w->isActiveWindow()) {
            if (!activating->isValid()) {
                activating->start();
                w->activateWindow();
            }
            if (activating->elapsed() < 15000) return;
        }
        timer->stop();
        timer->deleteLater();
        if (!w) return;
        QPointer<QWidget> shown(w);
        act(w);
        if (!shown || !shown->isVisible()) return;
        auto* watchdog = new QTimer();
        auto waited = std::make_shared<QElapsedTimer>();
        waited->start();
        QObject::connect(watchdog, &QTimer::timeout, [watchdog, shown, waited] {
            if (shown && shown->isVisible() && waited->elapsed() < 30000) return;
            watchdog->stop();
            watchdog->deleteLater();
            if (!shown || !shown->isVisible()) return;
            ADD_FAILURE() << "a modal window was left open by the test";
            // done(), not reject(): a form with typed work would ask and stay.
            if (auto* d = qobject_cast<QDialog*>(shown.data())) d->done(QDialog::Rejected);
            else shown->close();
        });
        watchdog->start(50);
    });
    timer->start(10);
}

// Answers the next save dialog with `path`, typed whole into its name box as
// a user does, after recording its title (Windows-1252) and the file it proposed.
inline void answerSaveDialog(const std::filesystem::path& path, std::string* title = nullptr,
                             std::string* proposed = nullptr) {
    whenModal([path, title, proposed](QWidget* w) {
        auto* fd = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(fd, nullptr);
        if (title) *title = fromQString(fd->windowTitle());
        if (proposed) *proposed = fd->selectedFiles().value(0).toStdString();
        auto* name = fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QString::fromStdString(path.string()));
        static_cast<QDialog*>(fd)->accept();
    });
}

inline QString u8q(const char8_t* s) { return QString::fromUtf8(reinterpret_cast<const char*>(s)); }

// Types text into a widget as key presses carrying the characters (the test
// library's own typing knows only ASCII).
inline void typeText(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// Types text key by key into whatever has the focus, letting the program's
// deferred work run between keys as it does between a person's keystrokes.
inline void typeIntoFocus(const QString& text) {
    for (QChar c : text) {
        if (QWidget* w = currentFocus()) QTest::keyClick(w, c.toLatin1());
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
}

}  // namespace tallyra::test
