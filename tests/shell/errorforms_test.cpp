/*
 * Drives the Qt widget error forms on a live application loop. A zero-delay timer acts on the
 * modal form from inside the blocking showError call. The progress window is checked as a child of
 * the main window. The last test shows that an exception thrown out of an event handler ends the
 * event loop with code 1 and leaves an error log.
 */
#include "shell/errorforms.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/platform.h"
#include "shell/errorsys.h"
#include "shell/shell_ui_support.h"
#include "test_support/tempdir.h"

using namespace tallyra;

namespace {

QApplication& app() { return test::app(); }

// Matches the exact button text, mnemonic ampersand included, and returns nullptr when none
// matches so callers can assert before clicking.
QPushButton* button(QWidget* w, const QString& text) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

TEST(ErrorForms, TheErrorFormAnswersTheClickedOption) {
    app();
    WidgetErrorUi ui;
    // showError blocks in its own modal loop, so the form can only be reached from a timer that
    // fires once that loop runs; zero delay means its first pass.
    QTimer::singleShot(0, [] {
        QWidget* form = QApplication::activeModalWidget();
        ASSERT_NE(form, nullptr);
        auto* details = form->findChild<QPlainTextEdit*>("details");
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->toPlainText(), QString::fromUtf8(u8"Versión\nPila"));
        ASSERT_NE(button(form, "&Ignorar"), nullptr);
        button(form, "&Ignorar")->click();
    });
    // The answer is the 1-based position of the clicked option, here the third, so 3. The details
    // go in as single-byte text and the form shows them converted to Unicode.
    EXPECT_EQ(ui.showError("Error BASE/1", {"&Salir", "&Reintentar", "&Ignorar"}, "Versi\xF3n\nPila"), 3);

    // Closed without a choice: the first option.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(ui.showError("Error BASE/1", {"&Salir"}, ""), 1);
}

TEST(ErrorForms, TheProgressWindowAndTheTitle) {
    app();
    WidgetErrorUi ui;
    QWidget main;
    main.setWindowTitle("Tallyra");
    ui.setMainWindow(&main);
    ui.showSendProgress();
    auto* progress = main.findChild<TFrmSendErrorLog*>();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    EXPECT_EQ(progress->windowTitle(), QString::fromUtf8(u8"Envío de errores a PellamSoft"));
    EXPECT_EQ(progress->size(), QSize(450, 110));
    ui.closeSendProgress();
    // The progress window goes away only once posted deferred deletions are processed, so they are
    // flushed before the child lookup.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(main.findChild<TFrmSendErrorLog*>(), nullptr);
    ui.appendMainTitle(" (VERSION CON INFORMACION DE DEPURACION)");
    EXPECT_EQ(main.windowTitle(), "Tallyra (VERSION CON INFORMACION DE DEPURACION)");
}

class Throwing : public QObject {
public:
    // Throws from event dispatch itself, only for the User event type; every other event takes the
    // normal path.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw std::runtime_error("slot failed");
        return QObject::event(e);
    }
};

TEST(ErrorForms, AnExceptionOutOfAnEventHandlerEndsTheLoopWithCodeOne) {
    app();
    TempDir dir;
    // The error log is written under the data root, so it lands in the temporary folder that the
    // last check looks in.
    setDataRoot(dir.path());
    setProgramExitCode(0);
    Throwing target;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    // Bound to the test's own object: left pending, it would end a later
    // test's loops, since an exit asked with no loop running ends every next one.
    QTimer::singleShot(5000, &target, [] { QCoreApplication::exit(2); });
    // The posted event throws as soon as the loop runs, so the loop ends with 1 rather than the
    // timer's 2, and the program exit code becomes 1 as well.
    EXPECT_EQ(QApplication::exec(), 1);
    EXPECT_EQ(programExitCode(), 1);
    EXPECT_TRUE(std::filesystem::exists(errorLogFile()));
}

}  // namespace
