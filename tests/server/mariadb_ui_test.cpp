// The server variant's dialogs offscreen, on the test program's server: the
// super user's dialog refusing a short password, storing the first
// credentials, checking them on a later connection and shutting after too
// many wrong attempts; the upgrade wizard from its note to its result; and
// the progress window while a company is received.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>

#include "core/text.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "framework/ui_helpers.h"
#include "mariadb_fixture.h"
#include "server/frmactualizamariadb.h"
#include "server/frmprogress.h"
#include "server/frmsuperuser.h"
#include "server/mariadbactualiza.h"
#include "server/mariadbclasses.h"
#include "server/superusuario.h"
#include "shell/shell_ui_support.h"

namespace tallyra {
namespace {

using test::MariaDbTest;

// Resets the super user attempt counter before and after each test, because it is reached through
// a static accessor and outlives every dialog; without the reset, one test's wrong passwords would
// carry into the next and make the dialog refuse at once.
class DialogosServidor : public MariaDbTest {
protected:
    void SetUp() override {
        test::app();
        MariaDbTest::SetUp();
        SuperUsuario::nIntentos() = 0;
    }
    void TearDown() override {
        SuperUsuario::nIntentos() = 0;
        MariaDbTest::TearDown();
    }
    // Converts the label's text to std::string so it compares directly with the narrow literals
    // and with ansi() results used in the expectations.
    static std::string mensaje(const TFrmSuperUser& d) { return fromQString(d.oMensaje->text()); }
    // Clears first, because the same fields are retyped within one test (the password goes from
    // "12345" to "secreto1"); then types key by key so the edit receives real key events.
    static void escribe(TEdit* e, const char* texto) {
        e->clear();
        QTest::keyClicks(e, QString::fromLatin1(texto));
    }
};

TEST_F(DialogosServidor, SuperUserDialog) {
    ASSERT_TRUE(conecta(*srv));
    // The fixture's connection already counts as super user while the server stores none, which is
    // why the first dialog asks for new credentials and shows the repeat field.
    ASSERT_TRUE(srv->lUserSuper());
    {
        // A server without super users: the credentials typed become the super user's.
        TFrmSuperUser d(*srv);
        d.Show(true);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Mantenimiento de Super usuario"));
        EXPECT_EQ(mensaje(d), ansi(u8"Introduzca por favor las nuevas credenciales para el super usuario y pulse el "
                                   u8"botón Aceptar"));
        EXPECT_TRUE(d.oRepetir->isVisible());
        escribe(d.oNombre, "admin");
        // Five characters, one short of the six the dialog requires, so it stays open and only the
        // message changes.
        escribe(d.oClave, "12345");
        escribe(d.oRepetir, "12345");
        QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
        EXPECT_EQ(mensaje(d), "La clave ha de tener al menos seis caracteres");
        EXPECT_TRUE(d.isVisible());
        test::screenshot(&d, "services_superuser_clave_corta.png");
        // Eight characters pass the length rule, so the next refusal comes from the mismatch with
        // "secreto2" instead.
        escribe(d.oClave, "secreto1");
        escribe(d.oRepetir, "secreto2");
        QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
        EXPECT_EQ(mensaje(d), ansi(u8"La repetición de la clave no es idéntica"));
        escribe(d.oRepetir, "secreto1");
        QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
        // Only when both the length and the repeat checks pass does the dialog hide itself with an
        // OK result.
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.nModalResult, kResultOk);
    }
    // Checked on the server after the dialog is gone, proving the credentials were stored and not
    // just held by the widget.
    EXPECT_TRUE(srv->IsSuperUsuario("admin", "secreto1"));
    EXPECT_EQ(srv->cLoginName(), "admin");

    // Another connection is nobody until it types the super user's credentials.
    auto otro = nuevo();
    ASSERT_TRUE(conecta(*otro));
    ASSERT_FALSE(otro->lUserSuper());
    {
        TFrmSuperUser d(*otro);
        d.Show(true);
        EXPECT_EQ(mensaje(d), ansi(u8"Introduzca sus credenciales de Super usuario y pulsar el botón Aceptar"));
        // An existing super user only logs in, so the repeat field stays hidden until the login
        // succeeds.
        EXPECT_FALSE(d.oRepetir->isVisible());
        escribe(d.oNombre, "admin");
        escribe(d.oClave, "secreto1");
        QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
        EXPECT_TRUE(otro->lUserSuper());
        EXPECT_TRUE(d.oRepetir->isVisible());
        // Searched as a substring because the message carries more text; the accent is written as
        // a byte escape to match the narrow encoding the label text is converted to.
        EXPECT_NE(mensaje(d).find("Ya est\xE1 registrado como Super usuario"), std::string::npos);
        test::screenshot(&d, "services_superuser_registrado.png");
    }
    // Opened again by a super user: the right is taken away until the credentials are typed.
    {
        TFrmSuperUser d(*otro);
        d.Show(true);
        // Simply showing the dialog removes the right from this connection, before anything is
        // typed.
        EXPECT_FALSE(otro->lUserSuper());
        EXPECT_EQ(mensaje(d), "Ya estaba registrado como super usario, pero ha sido deshabilitado.");
        // Four wrong attempts close it; the next opening refuses at once.
        escribe(d.oNombre, "admin");
        // Four wrong passwords are enough to close the dialog; the label keeps the last refusal
        // after it hides.
        for (int i = 0; i < 4; ++i) {
            escribe(d.oClave, "incorrecta");
            QTest::mouseClick(d.oBtnOk, Qt::LeftButton);
        }
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(mensaje(d), "Credenciales incorrectas. Vuelva a intentarlo.");
    }
    // A fresh dialog still sees the shared counter left at its limit, so it disables OK right
    // away.
    TFrmSuperUser d(*otro);
    d.Show(true);
    EXPECT_FALSE(d.oBtnOk->isEnabled());
    EXPECT_EQ(mensaje(d), "Demasiados intentos. Imposible continuar");
}

TEST_F(DialogosServidor, UpgradeWizard) {
    ASSERT_TRUE(conecta(*srv));
    // The copy is opened directly, and its update list is replaced by one statement at the current
    // version that creates a table.
    std::filesystem::path defecto = dataDir() / "Defecto.db";
    std::filesystem::copy_file(general(), defecto);
    {
        auto f = srv->NuevaConexion(pathToAnsi(defecto));
        ASSERT_TRUE(f->Connect());
        f->Execute("DELETE FROM Actualizaciones");
        f->Execute("INSERT INTO Actualizaciones (Version, MySQL) VALUES (?, 'CREATE TABLE PruebaAsistente (x INT)')",
                   {Value::integer(TContaServicios::kDBVersion)});
        f->Disconnect();
    }
    // Lowering the stored version gives the wizard something to upgrade from.
    admin->Execute("UPDATE emp_Config SET Version = 12");
    TFrmActualizaMariaDB w(*srv);
    w.Show(true);
    EXPECT_EQ(w.oBtnAnterior->text(), QStringLiteral("Abortar"));
    QTest::mouseClick(w.oBtnSiguiente, Qt::LeftButton);
    EXPECT_EQ(w.Pagina(), 1);
    EXPECT_EQ(w.oEstado->text(), QStringLiteral("Proceso terminado"));
    // On failure, the logic's error text is printed beside the expectation.
    EXPECT_TRUE(w.lExito) << w.logica().cError;
    QTest::mouseClick(w.oBtnSiguiente, Qt::LeftButton);
    EXPECT_EQ(w.Pagina(), 2);
    EXPECT_EQ(w.oBtnSiguiente->text(), QStringLiteral("Finalizar"));
    EXPECT_TRUE(w.oResultado->toPlainText().contains(toQString(ansi(u8"¡Enhorabuena!"))));
    test::screenshot(&w, "services_actualizamariadb.png");
    QTest::mouseClick(w.oBtnSiguiente, Qt::LeftButton);
    EXPECT_EQ(w.nModalResult, kResultOk);
    // MIN covers every company row, so a single row left behind would fail the check.
    EXPECT_EQ(admin->QueryValue("SELECT MIN(Version) FROM emp_Config").asInteger(), TContaServicios::kDBVersion);
    // Drops the table the update statement created, leaving the server as it was found.
    admin->Execute("DROP TABLE PruebaAsistente");
}

TEST_F(DialogosServidor, TheProgressWindowShowsWhileACompanyTravels) {
    registerServicesMariaDbClasses();
    EXPECT_TRUE(isDialogRegistered("SuperUser"));
    EXPECT_TRUE(isDialogRegistered("ActualizaMariaDB"));
    EXPECT_TRUE(isDialogRegistered("Progress"));
    // The program's window, watched as the transfers ask for it.
    std::vector<std::string> textos;
    // Each transfer asks this factory for a window and passes its text, so textos records the
    // order of requests; only the first window is captured on screen.
    TMariaDbContaServicios::SetVentanaProgreso([&](const std::string& texto) -> std::unique_ptr<VentanaProgreso> {
        auto w = std::make_unique<TFrmProgress>();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("FrmProgress"));
        // Before setText the window shows its own default text, which happens to equal the import
        // label.
        EXPECT_EQ(w->oTexto->text(), QStringLiteral("Importando ..."));
        w->setText(texto);
        w->Show(true);
        if (textos.empty()) test::screenshot(w.get(), "services_frmprogress.png");
        textos.push_back(texto);
        return w;
    });
    empresaAbierta(*srv);
    srv->GetDSEmpresa()->Execute("UPDATE Config SET Nombre = 'Viajera'");
    ASSERT_TRUE(srv->oRSConfig().Refresh());
    // An empty result means the export failed, with the reason left in cErrorMsg.
    const std::string dbz = srv->EnviaEmpresa(pathToAnsi(root.path()));
    ASSERT_FALSE(dbz.empty()) << srv->cErrorMsg;
    ASSERT_TRUE(srv->RecepcionEmpresa(dbz)) << srv->cErrorMsg;
    EXPECT_EQ(textos, (std::vector<std::string>{"Exportando ...", "Importando ..."}));
    // Two rows: the original company and the received copy both carry the changed name.
    EXPECT_EQ(admin->QueryValue("SELECT COUNT(*) FROM emp_Config WHERE Nombre = 'Viajera'").asInteger(), 2);
    // Clears the factory so later code cannot call a lambda that refers to this test's destroyed
    // vector.
    TMariaDbContaServicios::SetVentanaProgreso(nullptr);
    // Removes the classes registered at the start, so later tests see the registry as it was.
    unregisterClass("TFrmSuperUser");
    unregisterClass("TFrmActualizaMariaDB");
    unregisterClass("TFrmProgress");
}

}  // namespace
}  // namespace tallyra
