// Small helpers for the offscreen GUI tests: acting on the modal window a
// call is about to open, and text literals as Qt sees them.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace tallyra::test {

// Runs `act` on the next modal window (a message box, a dialog) once it shows.
inline void whenModal(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer();
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, act, started] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w && started->elapsed() < 5000) return;
        timer->stop();
        timer->deleteLater();
        if (w) act(w);
    });
    timer->start(10);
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

}  // namespace tallyra::test
