// Help asked with F1 from a modal dialog (the third parties' "Añadir" and
// the year close) is a window of that dialog, transient for it: the window
// manager stacks it with the dialog, and a click in the dialog no longer
// sends it behind the main window. Help asked from the main window is the
// main window's in the same way. Nested dialogs hand it, where the person
// put it, to the dialog still open when the inner one closes.
#include "app/programa_wm.h"

#include <QPushButton>

#include "scripting/frmprocmenu.h"

namespace tallyra::test {
namespace {

class AyudaWm : public ProgramaWm {
protected:
    // The two dialogs, each opened as the user opens it; `enDialogo` runs
    // while it is the active modal window.
    struct Dialogo {
        const char* nombre;
        int ayuda;  // its help topic
        std::function<void(TFrmMain&)> abre;
    };
    static std::vector<Dialogo> dialogos() {
        return {
            {"Terceros > Insert", 103030, altaDeTercero},
            {"Cierre del ejercicio", 4020, [](TFrmMain& w) { w.RunCommand("ProcCierre"); }},
        };
    }
};

// Each dialog's help is its window: the first made for it, the second the
// main window's help taken over; back to the main window when the dialog goes.
TEST_F(AyudaWm, HelpFromAModalDialogIsAWindowOfThatDialog) {
    for (const Dialogo& d : dialogos()) {
        SCOPED_TRACE(d.nombre);
        bool visto = false;
        whenModal([&](QWidget* dlg) {
            visto = true;
            QTextBrowser* help = ayudaDe(dlg);
            ASSERT_NE(help, nullptr);
            EXPECT_EQ(window->helpTopic(), d.ayuda);
            // A top-level window of its own whose transient parent is the dialog's.
            EXPECT_TRUE(help->isWindow());
            EXPECT_EQ(help->parentWidget(), dlg);
            ASSERT_NE(help->windowHandle(), nullptr);
            EXPECT_EQ(help->windowHandle()->transientParent(), dlg->windowHandle());
            EXPECT_EQ(help->windowType(), Qt::Dialog);
            EXPECT_TRUE(help->windowFlags() & Qt::WindowMinMaxButtonsHint);
            static_cast<QDialog*>(dlg)->done(QDialog::Rejected);
        });
        d.abre(*window);
        EXPECT_TRUE(visto);
        // The dialog gone, the help stays open as the main window's, transient for it.
        QTextBrowser* help = window->helpWindow();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->parentWidget(), window.get());
        EXPECT_EQ(help->windowType(), Qt::Dialog);
        EXPECT_EQ(help->windowHandle()->transientParent(), window->windowHandle());
        // Kept open: the next dialog takes it over.
    }
}

// The window manager's stacking, bottom to top, as a person sees it: the
// help asked from the dialog, a click in the help, a click in the dialog
// (openbox keeps a modal dialog above the other windows of its parent, the
// help among them, where they overlap; the help must stay above the main
// window, where a window of its own went), and F1 again in the dialog.
TEST_F(AyudaWm, AClickInTheDialogLeavesTheHelpOverTheMainWindow) {
    if (!Pantalla::conGestor) {
        if (Pantalla::gestorCaido()) FAIL() << Pantalla::sinGestor;
        GTEST_SKIP() << Pantalla::sinGestor;
    }
    X11 x;
    ASSERT_TRUE(x);
    const auto posicion = [&x](WId w) { return x.posicion(w); };
    const auto activa = [&x](WId w) { return x.clic(w); };
    const WId principal = window->winId();
    for (const Dialogo& d : dialogos()) {
        SCOPED_TRACE(d.nombre);
        bool visto = false;
        whenModal([&](QWidget* dlg) {
            visto = true;
            QTextBrowser* help = ayudaDe(dlg);
            ASSERT_NE(help, nullptr);
            const WId ayuda = help->winId(), dialogo = dlg->winId();
            ASSERT_TRUE(hasta([&] { return posicion(ayuda) >= 0; }));
            // The hint the window manager reads.
            EXPECT_EQ(x.ventanas(ayuda, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{static_cast<std::uint32_t>(dialogo)});
            ASSERT_TRUE(activa(ayuda));
            EXPECT_GT(posicion(ayuda), posicion(dialogo));
            EXPECT_GT(posicion(dialogo), posicion(principal));
            // A click in the dialog: activated and raised by the window manager.
            ASSERT_TRUE(activa(dialogo));
            EXPECT_GT(posicion(ayuda), posicion(principal));
            EXPECT_TRUE(help->isVisible());
            // F1 again brings it to the front.
            QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_F1);
            EXPECT_EQ(window->helpWindow(), help);
            EXPECT_TRUE(hasta([&] { return posicion(ayuda) > posicion(dialogo); }));
            screenshot(help, "app_help_over_dialog.png");
            static_cast<QDialog*>(dlg)->done(QDialog::Rejected);
        });
        d.abre(*window);
        EXPECT_TRUE(visto);
        if (window->helpWindow()) window->helpWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Help asked from the main window is a window of it, transient for it: a
// click in the main window leaves the help above it.
TEST_F(AyudaWm, HelpFromTheMainWindowStaysAboveItAfterAClickInIt) {
    window->activateWindow();
    ASSERT_TRUE(waitActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F1);
    QTextBrowser* help = window->helpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help, 60000));
    EXPECT_EQ(help->parentWidget(), window.get());
    ASSERT_NE(help->windowHandle(), nullptr);
    EXPECT_EQ(help->windowHandle()->transientParent(), window->windowHandle());
    if (!Pantalla::conGestor) {
        if (Pantalla::gestorCaido()) FAIL() << Pantalla::sinGestor;
        GTEST_SKIP() << Pantalla::sinGestor;
    }
    X11 x;
    ASSERT_TRUE(x);
    const WId ayuda = help->winId(), principal = window->winId();
    ASSERT_TRUE(hasta([&] { return x.posicion(ayuda) >= 0; }));
    EXPECT_EQ(x.ventanas(ayuda, "WM_TRANSIENT_FOR"), std::vector<std::uint32_t>{static_cast<std::uint32_t>(principal)});
    ASSERT_TRUE(x.clic(ayuda));
    ASSERT_TRUE(x.clic(principal));
    EXPECT_GT(x.posicion(ayuda), x.posicion(principal));
    EXPECT_TRUE(help->isVisible());
}

// Nested dialogs (the shortcuts editor and its entry): the help the main
// window had, taken over by the inner dialog, goes to the dialog still open
// when the inner one closes, and then back to the main window; wherever the
// person put it, it stays.
TEST_F(AyudaWm, NestedDialogsHandTheHelpToTheDialogStillOpenWhereThePersonPutIt) {
    const auto esta = [](QWidget* help, QPoint donde) {
        return hasta([&] { return help->frameGeometry().topLeft() == donde; }, 10);
    };
    window->activateWindow();
    ASSERT_TRUE(waitActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F1);
    QPointer<QTextBrowser> help = window->helpWindow();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help, 60000));
    // The person drags it away from where it opened.
    const QPoint puesta(97, 61);
    if (X11 x; Pantalla::conGestor && x)
        x.arrastra(help->winId(), puesta.x(), puesta.y());
    else
        help->move(puesta);
    ASSERT_TRUE(esta(help, puesta)) << help->frameGeometry().x() << "," << help->frameGeometry().y();
    const auto donde = [&help] {
        return std::to_string(help->frameGeometry().x()) + "," + std::to_string(help->frameGeometry().y());
    };
    bool visto = false;
    whenModal([&](QWidget* menu) {
        auto* m = dynamic_cast<scripting::TFrmProcMenu*>(menu);
        ASSERT_NE(m, nullptr);
        whenModal([&](QWidget* entrada) {
            visto = true;
            EXPECT_EQ(ayudaDe(entrada), help);
            EXPECT_EQ(help->parentWidget(), entrada);
            EXPECT_TRUE(esta(help, puesta)) << donde();
            static_cast<QDialog*>(entrada)->done(QDialog::Rejected);
        });
        m->oBtnAdd->click();
        ASSERT_TRUE(help);
        EXPECT_TRUE(help->isVisible());
        EXPECT_EQ(help->parentWidget(), menu);
        EXPECT_EQ(help->windowHandle()->transientParent(), menu->windowHandle());
        EXPECT_TRUE(esta(help, puesta)) << donde();
        m->oBtnSave->click();
    });
    window->RunCommand("ProcMenuItem1Click");
    ASSERT_TRUE(visto);
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->parentWidget(), window.get());
    EXPECT_TRUE(esta(help, puesta)) << donde();
}

}  // namespace
}  // namespace tallyra::test
