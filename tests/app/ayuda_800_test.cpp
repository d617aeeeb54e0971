// On a screen of 800 x 600 the help asked over a dialog goes beside it where
// the screen has room, and else above the dialog's buttons: its "Aceptar"
// and "Cancelar" stay in view, and the help stays on the screen.
#include "app/programa_wm.h"

#include <QPushButton>
#include <QScreen>


namespace tallyra::test {
namespace {

using Ayuda800 = ProgramaWm;

TEST_F(Ayuda800, HelpOverADialogLeavesItsButtonsInView) {
    const struct {
        const char* nombre;
        std::function<void(TFrmMain&)> abre;
    } dialogos[] = {
        {"Rango de trabajo", [](TFrmMain& w) { w.RunCommand("RangoTrabajo"); }},
        {"Terceros > Insert", altaDeTercero},
        {"Cierre del ejercicio", [](TFrmMain& w) { w.RunCommand("ProcCierre"); }},
    };
    ASSERT_EQ(window->screen()->geometry().size(), QSize(800, 600));
    for (const auto& d : dialogos) {
        SCOPED_TRACE(d.nombre);
        bool visto = false;
        whenModal([&](QWidget* dlg) {
            visto = true;
            QTextBrowser* help = ayudaDe(dlg);
            ASSERT_NE(help, nullptr);
            // Framed by the window manager where there is one.
            hasta([&] { return help->frameGeometry() != help->geometry(); }, Pantalla::conGestor ? 10 : 0);
            const QRect ayuda = help->frameGeometry();
            const QRect pantalla = dlg->screen()->availableGeometry();
            EXPECT_TRUE(pantalla.contains(ayuda)) << ayuda.x() << "," << ayuda.y() << " " << ayuda.width() << "x"
                                                 << ayuda.height();
            int botones = 0;
            for (const QPushButton* b : dlg->findChildren<QPushButton*>()) {
                const QString t = b->text().remove(QLatin1Char('&'));
                if (!b->isVisible() || (t != QStringLiteral("Aceptar") && t != QStringLiteral("Cancelar"))) continue;
                ++botones;
                const QRect boton(b->mapToGlobal(QPoint(0, 0)), b->size());
                EXPECT_FALSE(ayuda.intersects(boton)) << fromQString(t);
            }
            EXPECT_GT(botones, 0);
            // The whole screen, as a person sees it.
            if (const char* out = std::getenv("TALLYRA_TEST_OUTPUT"))
                dlg->screen()->grabWindow(0).save(QString::fromLocal8Bit(out) + QStringLiteral("/app_help_800.png"));
            static_cast<QDialog*>(dlg)->done(QDialog::Rejected);
        });
        d.abre(*window);
        EXPECT_TRUE(visto);
        if (window->helpWindow()) window->helpWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
}  // namespace tallyra::test
