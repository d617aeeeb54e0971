/*
 * Implements the core's ask/tell calls over Qt. Every message call goes through showBox, which
 * builds a QMessageBox with Spanish captions over the window dialogParent picks, runs it modally
 * and answers whether the affirmative button was clicked. The wait cursor is a depth counter over
 * Qt's override-cursor stack, so only the outermost on/off pair pushes and pops a cursor.
 */
#include "framework/qtinteraction.h"

#include <QApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>

#include "core/text.h"
#include "framework/qtext.h"

namespace tallyra {

// An open modal dialog comes first, so a box raised from inside a dialog stacks above it. With no
// window at all the result is null and the box has no parent.
QWidget* dialogParent() {
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    if (QWidget* w = QApplication::activeWindow()) return w;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow()) return w;
    return nullptr;
}

namespace {
// A box with the program's button captions; the normal cursor shows over it
// even while the program is busy. Answers 1 when the first (affirmative)
// button was pressed.
enum class Buttons { Ok, YesNo, NoYes, RetryCancel };
// Ok boxes never set `yes`, so they always answer 0; the other kinds answer 1 only when the
// clicked button is `yes`.
int showBox(QMessageBox::Icon icon, std::string_view text, std::string_view title, Buttons buttons) {
    QMessageBox box(icon, title.empty() ? QString::fromLatin1(QtInteraction::kDefaultTitle) : toQString(title),
                    toQString(text), QMessageBox::NoButton, dialogParent());
    QPushButton* yes = nullptr;
    if (buttons == Buttons::Ok) {
        box.setDefaultButton(box.addButton(QStringLiteral("&Aceptar"), QMessageBox::AcceptRole));
    } else {
        QPushButton* no = nullptr;
        if (buttons == Buttons::RetryCancel) {
            yes = box.addButton(QStringLiteral("&Reintentar"), QMessageBox::AcceptRole);
            no = box.addButton(QStringLiteral("&Cancelar"), QMessageBox::RejectRole);
        } else {
            yes = box.addButton(QString::fromUtf8(reinterpret_cast<const char*>(u8"&S\u00ed")), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
        }
        // NoYes differs from YesNo only in the default, so Enter picks No. Escape maps to the
        // negative button, so closing the box answers 0.
        box.setDefaultButton(buttons == Buttons::NoYes ? no : yes);
        box.setEscapeButton(no);
    }
    // Over a busy cursor an arrow is pushed for the box and popped afterwards. waitDepth_ is left
    // alone, so the caller's wait-cursor nesting is the same after the box.
    bool busy = QApplication::overrideCursor() != nullptr;
    if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
    {
        UserWait espera;
        box.exec();
    }
    if (busy) QApplication::restoreOverrideCursor();
    return yes && box.clickedButton() == yes ? 1 : 0;
}
}  // namespace

void QtInteraction::info(std::string_view text, std::string_view title) {
    showBox(QMessageBox::Information, text, title, Buttons::Ok);
}

void QtInteraction::stop(std::string_view text, std::string_view title) {
    showBox(QMessageBox::Critical, text, title, Buttons::Ok);
}

void QtInteraction::warning(std::string_view text, std::string_view title) {
    showBox(QMessageBox::Warning, text, title, Buttons::Ok);
}

bool QtInteraction::yesNo(std::string_view text, std::string_view title) {
    return showBox(QMessageBox::Question, text, title, Buttons::YesNo) == 1;
}

bool QtInteraction::noYes(std::string_view text, std::string_view title) {
    return showBox(QMessageBox::Question, text, title, Buttons::NoYes) == 1;
}

bool QtInteraction::retryCancel(std::string_view text, std::string_view title) {
    return showBox(QMessageBox::Warning, text, title, Buttons::RetryCancel) == 1;
}

// An "off" at depth 0 is ignored, so an unmatched off cannot pop a cursor pushed elsewhere. For
// example, on, on, off keeps the wait cursor, and the second off restores the normal one.
void QtInteraction::setWaitCursor(bool on) {
    if (on) {
        if (waitDepth_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (waitDepth_ > 0) {
        if (--waitDepth_ == 0) QApplication::restoreOverrideCursor();
    }
}

void QtInteraction::processEvents() { QCoreApplication::processEvents(); }

// Paint and timer events run, but keyboard and mouse input stay queued, so the user cannot act in
// the middle of the work.
void QtInteraction::repaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

void QtInteraction::beep() { QApplication::beep(); }

}  // namespace tallyra
