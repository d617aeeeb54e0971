// The login against a company's users: the password digest over the Windows
// bytes, full rights without users, the silent re-login with the password
// accepted earlier in the run, the dialog's four attempts and the rights a
// user row gives.
#include <gtest/gtest.h>

#include <deque>

#include "company_fixture.h"
#include "core/secrets.h"
#include "framework/platform.h"

using namespace tallyra;
using test::CompanyTest;

namespace {

using LoginTest = CompanyTest;

TEST(PasswordDigest, IsTheMd5OfNameSemicolonPasswordOverWindowsBytes) {
    struct Case {
        std::u8string nombre, clave;
        const char* digest;
    } cases[] = {
        {u8"ADMIN", u8"secreto", "b0ba716105f879cd9216b6a9e4b0b81b"},
        {u8"José", u8"año", "4895bc7d5972bd2437b30fc23a62b762"},
        {u8"Ana", u8"", "a19868ca04e041180d0dc866f5ee17e2"},
        {u8"ÑOÑO", u8"Pérez€", "c195f6fcb6df9f3d279e41bdff7ecc11"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digest);
        EXPECT_EQ(passwordDigest(ansi(c.nombre), ansi(c.clave)), c.digest);
    }
}

TEST_F(LoginTest, ACompanyWithoutUsersOpensWithFullRights) {
    std::string acme = crea("Acme");
    srv->setUserAdmin(false);
    srv->setUserNoExport(true);
    ASSERT_TRUE(srv->AbrirEmpresa(acme));
    EXPECT_EQ(ui.dialogs, 0);
    EXPECT_TRUE(srv->lUserAdmin());
    EXPECT_FALSE(srv->lUserReadOnly());
    EXPECT_FALSE(srv->lUserNoExport());
}

TEST_F(LoginTest, TheDialogAllowsFourAttemptsAndTheRowGivesTheRights) {
    std::string acme = crea("Acme");
    conecta(acme)->Execute("UPDATE Config SET Nombre = 'ACME, S.A.'");
    const std::string ana = ansi(u8"Ana María");
    addUser(acme, "1", ana, ansi(u8"contraseña"), false, true, true);

    // Three wrong tries, then the right one.
    ui.typed = {{ana, "x"}, {"Otro", ansi(u8"contraseña")}, {ana, ""}, {ana, ansi(u8"contraseña")}};
    ASSERT_TRUE(srv->AbrirEmpresa(acme));
    EXPECT_EQ(ui.dialogs, 1);
    EXPECT_EQ(ui.dialogCompany, "ACME, S.A.");
    EXPECT_EQ(ui.dialogUser, userName());
    EXPECT_EQ(shown(ansi(u8"Usuario y/o clave incorrectos. Inténtelo de nuevo.")), 3);
    EXPECT_EQ(srv->cLoginName(), ana);
    EXPECT_FALSE(srv->lUserAdmin());
    EXPECT_TRUE(srv->lUserReadOnly());
    EXPECT_TRUE(srv->lUserNoExport());
    // The accepted password is a secret from now on (the word before it is
    // whatever the run made of it: an earlier test may hold it as a password).
    EXPECT_EQ(redactSecrets(ansi(u8"clave contraseña")), redactSecrets("clave") + " *****");

    // A user who may not export opens the company but cannot send it.
    EXPECT_EQ(srv->EnvioEmpresa(), "");
    EXPECT_EQ(recorder.last(), ansi(u8"No tiene suficientes derechos para realizar esta acción"));

    // In a new run (no login accepted yet), four wrong tries end the dialog,
    // and the company stays closed.
    srv = std::make_unique<TSqliteContaServicios>();
    srv->SetCompanyUi(&ui);
    ASSERT_TRUE(srv->Conectar());
    ui.typed = {{ana, "1"}, {ana, "2"}, {ana, "3"}, {ana, "4"}, {ana, ansi(u8"contraseña")}};
    EXPECT_FALSE(srv->AbrirEmpresa(acme));
    EXPECT_FALSE(srv->HayEmpresaActiva());
    EXPECT_EQ(recorder.messages.back().kind, "stop");
    EXPECT_EQ(recorder.last(), ansi(u8"Usuario y/o clave incorrectos. Ha excedido el máximo número de intentos."));
    EXPECT_EQ(ui.typed.size(), 1u);

    // Cancelling the dialog refuses too.
    ui.typed.clear();
    EXPECT_FALSE(srv->AbrirEmpresa(acme));
    EXPECT_FALSE(srv->HayEmpresaActiva());
}

TEST_F(LoginTest, AnotherCompanyWithTheSameUserAndPasswordOpensSilently) {
    const std::string yo = userName();
    std::string acme = crea("Acme"), beta = crea("Beta"), gamma = crea("Gamma");
    addUser(acme, "1", yo, "clave1", true, false, false);
    addUser(beta, "1", "Otro", "x", false, false, false);
    addUser(beta, "2", yo, "clave1", false, false, true);
    addUser(gamma, "1", yo, "otra", true, false, false);

    // The first login of the run needs the dialog (no password accepted yet).
    ui.typed = {{yo, "clave1"}};
    ASSERT_TRUE(srv->AbrirEmpresa(acme));
    EXPECT_EQ(ui.dialogs, 1);
    EXPECT_TRUE(srv->lUserAdmin());

    // Reopening, and another company with the same name and password: silent,
    // with that company's rights.
    ASSERT_TRUE(srv->AbrirEmpresa(acme));
    ASSERT_TRUE(srv->AbrirEmpresa(beta));
    EXPECT_EQ(ui.dialogs, 1);
    EXPECT_FALSE(srv->lUserAdmin());
    EXPECT_TRUE(srv->lUserNoExport());

    // A company where the password differs asks again.
    ui.typed = {{yo, "otra"}};
    ASSERT_TRUE(srv->AbrirEmpresa(gamma));
    EXPECT_EQ(ui.dialogs, 2);
    EXPECT_EQ(srv->cLoginPassword(), "otra");

    // Without a dialog to ask, a company whose silent login fails stays closed.
    srv->SetCompanyUi(nullptr);
    EXPECT_FALSE(srv->AbrirEmpresa(acme));
    EXPECT_FALSE(srv->HayEmpresaActiva());
}

TEST_F(LoginTest, ALoginUnderAnotherNameThanTheSystemsIsAskedOnce) {
    const std::string ana = "ANA" + userName();  // never the system's name
    std::string acme = crea("Acme"), beta = crea("Beta");
    addUser(acme, "1", ana, "clave", true, false, false);
    addUser(beta, "1", ana, "clave", false, true, false);
    ui.typed = {{ana, "clave"}};
    ASSERT_TRUE(srv->AbrirEmpresa(acme, false));
    srv->CerrarEmpresa(false);
    // Opened again (as the companies page opens a company to test and then to
    // edit it), and another company with that user: silent.
    ASSERT_TRUE(srv->AbrirEmpresa(acme, false));
    ASSERT_TRUE(srv->AbrirEmpresa(beta));
    EXPECT_EQ(ui.dialogs, 1);
    EXPECT_EQ(srv->cLoginName(), ana);
    EXPECT_TRUE(srv->lUserReadOnly());
}

TEST_F(LoginTest, HandEditedRightsGiveNothingThatIsNotPlainlyStored) {
    std::string acme = crea("Acme");
    addUser(acme, "1", "ANA", "clave", false, false, false);
    struct Case {
        const char* stored;  // an SQL literal written into the three rights
        bool granted;        // EsAdmin: only a plain yes
        bool restricted;     // SoloLectura, Exportacion: all but a plain no
    } cases[] = {
        {"'true'", true, true},  {"'S'", true, true},      {"' si '", true, true}, {"1", true, true},
        {"2", true, true},       {"'X'", false, true},     {"''", false, true},    {"'0.5x'", false, true},
        {"'false'", false, false}, {"'N'", false, false},  {"' no '", false, false}, {"'F'", false, false},
        {"0", false, false},     {"'.F.'", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        conecta(acme)->Execute(std::string("UPDATE Usuarios SET EsAdmin = ") + c.stored + ", SoloLectura = " +
                               c.stored + ", Exportacion = " + c.stored);
        ui.typed = {{"ANA", "clave"}};
        ASSERT_TRUE(srv->AbrirEmpresa(acme));
        EXPECT_EQ(srv->lUserAdmin(), c.granted);
        EXPECT_EQ(srv->lUserReadOnly(), c.restricted);
        EXPECT_EQ(srv->lUserNoExport(), c.restricted);
        // What the users page shows is what is enforced.
        Row fila = srv->GetDSEmpresa()->QueryRow("SELECT EsAdmin, SoloLectura, Exportacion FROM Usuarios");
        EXPECT_EQ(derechoUsuario("EsAdmin", fila[0]), c.granted);
        EXPECT_EQ(derechoUsuario("SoloLectura", fila[1]), c.restricted);
        EXPECT_EQ(derechoUsuario("Exportacion", fila[2]), c.restricted);
        srv->CerrarEmpresa();
    }
}

TEST_F(LoginTest, ReplacingACompanyNeedsItsLoginAsAWriterAndLeavesTheSessionAlone) {
    const std::string yo = userName();
    std::string acme = crea("Acme"), beta = crea("Beta");
    addUser(acme, "1", yo, "clave", false, true, true);  // the session: a read-only user of Acme
    addUser(beta, "1", yo, "clave", true, false, false);
    addUser(beta, "2", "LECTOR", "ver", false, true, false);
    ui.typed = {{yo, "clave"}};
    ASSERT_TRUE(srv->AbrirEmpresa(acme));
    ASSERT_EQ(ui.dialogs, 1);
    auto sesionIntacta = [&] {
        EXPECT_TRUE(srv->HayEmpresaActiva());
        EXPECT_EQ(srv->Fichero(), acme);
        EXPECT_TRUE(srv->lUserReadOnly());
        EXPECT_FALSE(srv->lUserAdmin());
        EXPECT_EQ(srv->cLoginName(), yo);
    };

    // Nothing there: nothing to confirm.
    EXPECT_TRUE(srv->AutorizaSustitucion("Nada.db", "?", false));
    EXPECT_EQ(ui.dialogs, 1);

    struct Case {
        const char* what;
        bool silencioso;
        std::deque<std::pair<std::string, std::string>> typed;
        std::deque<bool> answers;
        bool ok;
        int dialogs;  // login dialogs shown
        int questions;
    } cases[] = {
        // The session's login opens Beta silently: the question decides.
        {"silent, yes", true, {}, {true}, true, 0, 1},
        {"silent, no", true, {}, {false}, false, 0, 1},
        // A process: the dialog always shows, whatever the session could open.
        {"dialog, writer", false, {{yo, "clave"}}, {true}, true, 1, 1},
        {"dialog, read-only user", false, {{"LECTOR", "ver"}}, {true}, false, 1, 0},
        {"dialog, cancelled", false, {}, {true}, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        recorder.messages.clear();
        ui.dialogs = 0;
        ui.typed = c.typed;
        recorder.answers = c.answers;
        EXPECT_EQ(srv->AutorizaSustitucion(beta, "Reemplazar?", c.silencioso), c.ok);
        EXPECT_EQ(ui.dialogs, c.dialogs);
        int questions = 0;
        for (const auto& m : recorder.messages) questions += m.kind == "yesno";
        EXPECT_EQ(questions, c.questions);
        if (std::string(c.what).find("read-only") != std::string::npos) {
            EXPECT_EQ(recorder.last(), msgSinDerechoEscritura());
        }
        sesionIntacta();
    }
}

}  // namespace
