// The users page and its dialog offscreen on a company file: the first user
// forced to be a full administrator under the system's login name, the
// password stored only as its digest (an accented one too), editing without
// a password keeps it, nobody may take away the last full administrator,
// the deletion rules, a read-only user refused before every change (edit
// dialogs open with "Aceptar" disabled), the administrators-only menu item,
// the list report, and the login dialog's four attempts.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/dataset.h"
#include "framework/platform.h"
#include "framework/treport.h"
#include "framework/ui_helpers.h"
#include "shell/contashellservices.h"
#include "shell/fldusuarios.h"
#include "shell/frmabout.h"
#include "shell/frmlogin.h"
#include "shell/frmmain.h"
#include "shell/genericdialogs.h"
#include "shell/shell_ui_support.h"
#include "shell/shellclasses.h"
#include "shell/tabsfolder.h"
#include "shell/usuarios.h"

namespace tallyra {
namespace {

using test::typeText;
using test::u8q;
using test::whenModal;

class UsersPage : public ::testing::Test {
protected:
    void SetUp() override { test::app(); registerShellClasses(); }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void start() {
        UserSettings().setEmpresaFilename(pathToAnsi(root.company()));
        window = std::make_unique<TFrmMain>([this] {
            auto srv = std::make_unique<test::TestServicios>();
            srv->readOnly = readOnly;
            srv->admin = admin;
            return std::make_unique<ContaShellServices>(std::move(srv));
        });
        window->show();
        window->FormInitialize({});
        if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
        ASSERT_TRUE(window->IsEmpresaActiva());
    }
    TMyDataSource& company() { return *OSRV->GetDSEmpresa(); }
    void addUser(const char* codigo, const std::string& nombre, const std::string& clave, bool esAdmin,
                 bool soloLectura = false, bool noExport = false) {
        company().Execute("INSERT INTO Usuarios (Codigo, Nombre, Clave, EsAdmin, SoloLectura, Exportacion) "
                          "VALUES (?, ?, ?, ?, ?, ?)",
                          {Value::text(codigo), Value::text(nombre), Value::text(claveUsuario(nombre, clave)),
                           Value::logical(esAdmin), Value::logical(soloLectura), Value::logical(noExport)});
    }
    // Codigo|Nombre|Clave|EsAdmin|SoloLectura|Exportacion of each user, in code order.
    std::vector<std::string> users() {
        std::vector<std::string> out;
        for (const Row& r : company().QueryArray(
                 "SELECT Codigo, Nombre, Clave, EsAdmin, SoloLectura, Exportacion FROM Usuarios ORDER BY Codigo")) {
            std::string line;
            for (const Value& v : r) {
                if (!line.empty()) line += "|";
                line += v.isText() ? v.asText() : std::to_string(v.isLogical() ? v.asLogical() : v.asInteger());
            }
            out.push_back(line);
        }
        return out;
    }
    TFldUsuarios& page() {
        window->RunCommand("Usuarios");
        auto* p = dynamic_cast<TFldUsuarios*>(window->oFolder->currentWidget());
        EXPECT_NE(p, nullptr);
        return *p;
    }
    int shown(const std::string& text) {
        return static_cast<int>(std::count_if(ui.messages.begin(), ui.messages.end(),
                                              [&](auto& m) { return m.text == text; }));
    }

    test::DataRoot root;
    ScopedRecordingInteraction ui;
    std::unique_ptr<TFrmMain> window;
    bool readOnly = false;
    bool admin = true;
};

TEST_F(UsersPage, TheFirstUserIsAFullAdministratorAndPasswordsAreKeptAsDigests) {
    start();
    TFldUsuarios& p = page();
    ASSERT_EQ(p.oRSUsuarios.RecCount(), 0);
    const std::string me = userName();
    ASSERT_FALSE(me.empty());

    // The first user: the system's login name, the options fixed.
    bool checked = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmUsuarios*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Altas de Usuarios"));
        EXPECT_EQ(dlg->oNombre->GetText(), me);
        EXPECT_FALSE(dlg->oCodigo->isEnabled());
        EXPECT_TRUE(dlg->oEsAdmin->isChecked());
        for (QCheckBox* c : {static_cast<QCheckBox*>(dlg->oEsAdmin), static_cast<QCheckBox*>(dlg->oSoloLectura),
                             static_cast<QCheckBox*>(dlg->oExportacion)})
            EXPECT_FALSE(c->isEnabled());
        EXPECT_EQ(dlg->oClave->echoMode(), QLineEdit::Password);
        // Without a password the dialog stays open.
        dlg->oBtnOk->click();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(dlg->oClave->hasFocus() || QApplication::focusWidget() == dlg->oClave);
        typeText(dlg->oClave, u8q(u8"año€1"));
        checked = true;
        dlg->oBtnOk->click();
    });
    p.AddRecord();
    EXPECT_TRUE(checked);
    EXPECT_EQ(shown(msgClaveVacia()), 1);
    const std::string digest = claveUsuario(me, ansi(u8"año€1"));
    ASSERT_EQ(users(), std::vector<std::string>{"1|" + me + "|" + digest + "|1|0|0"});
    EXPECT_EQ(digest.size(), 32u);

    // A second user with an accented name: read-only, no export.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmUsuarios*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->oSoloLectura->isEnabled());
        dlg->oNombre->clear();
        typeText(dlg->oNombre, u8q(u8"  Ana María "));
        typeText(dlg->oClave, u8q(u8"contraseña"));
        dlg->oEsAdmin->setChecked(false);
        dlg->oSoloLectura->setChecked(true);
        dlg->oExportacion->setChecked(true);
        dlg->oBtnOk->click();
    });
    p.AddRecord();
    const std::string ana = ansi(u8"Ana María");
    const std::string anaDigest = claveUsuario(ana, ansi(u8"contraseña"));
    EXPECT_EQ(users().at(1), "2|" + ana + "|" + anaDigest + "|0|1|1");
    EXPECT_EQ(p.oRSUsuarios.RecCount(), 2);

    // Editing without a password keeps it; the name cannot change.
    p.oRSUsuarios.GoTo(2);
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmUsuarios*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->oNombre->isEnabled());
        EXPECT_TRUE(dlg->oClave->GetText().empty());
        EXPECT_TRUE(dlg->oBtnOk->isEnabled());
        dlg->oExportacion->setChecked(false);
        dlg->oBtnOk->click();
    });
    p.EditRecord();
    EXPECT_EQ(users().at(1), "2|" + ana + "|" + anaDigest + "|0|1|0");

    // A new password replaces the digest.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmUsuarios*>(w);
        ASSERT_NE(dlg, nullptr);
        typeText(dlg->oClave, QStringLiteral("nueva"));
        dlg->oBtnOk->click();
    });
    p.EditRecord();
    EXPECT_EQ(users().at(1), "2|" + ana + "|" + claveUsuario(ana, "nueva") + "|0|1|0");

    // The only full administrator cannot step down nor become read-only.
    p.oRSUsuarios.GoTo(1);
    for (int option = 0; option < 2; ++option) {
        ui.messages.clear();
        whenModal([&](QWidget* w) {
            auto* dlg = dynamic_cast<TFrmUsuarios*>(w);
            ASSERT_NE(dlg, nullptr);
            (option == 0 ? dlg->oEsAdmin : dlg->oSoloLectura)->setChecked(option == 1);
            dlg->oBtnOk->click();
            EXPECT_TRUE(dlg->isVisible());
            dlg->End(kResultCancel);
        });
        p.EditRecord();
        EXPECT_EQ(shown(msgSinAdminCompleto()), 1);
        EXPECT_EQ(users().at(0), "1|" + me + "|" + digest + "|1|0|0");
    }
}

TEST_F(UsersPage, DeletingKeepsTheFirstUserAndTheLastFullAdministrator) {
    start();
    addUser("1", "JEFE", "a", false);
    addUser("2", "ADMIN", "b", true);
    addUser("3", "ANA", "c", false);
    TFldUsuarios& p = page();
    ASSERT_EQ(p.oRSUsuarios.RecCount(), 3);

    p.oRSUsuarios.GoTo(1);
    p.DeleteRecord();
    EXPECT_EQ(ui.last(), msgPrimerUsuario());
    p.oRSUsuarios.GoTo(2);
    p.DeleteRecord();
    EXPECT_EQ(ui.last(), msgSinAdminCompleto());
    EXPECT_EQ(users().size(), 3u);

    // The question comes first; "no" keeps the user.
    p.oRSUsuarios.GoTo(3);
    p.DeleteRecord();
    EXPECT_EQ(ui.messages.back().kind, "yesno");
    EXPECT_EQ(ui.last(), ansi(u8"¿Desea suprimir el usuario seleccionado?"));
    EXPECT_EQ(users().size(), 3u);
    ui.answers = {true};
    p.DeleteRecord();
    EXPECT_EQ(users().size(), 2u);

    // With one user left it may go, and the company is again without login.
    company().Execute("DELETE FROM Usuarios WHERE Codigo = '2'");
    company().Execute("UPDATE Usuarios SET EsAdmin = 1");
    p.SetData();
    ASSERT_EQ(p.oRSUsuarios.RecCount(), 1);
    ui.answers = {true};
    p.DeleteRecord();
    EXPECT_TRUE(users().empty());
    EXPECT_EQ(p.oRSUsuarios.RecCount(), 0);
    // An empty page deletes nothing and asks nothing.
    ui.messages.clear();
    p.DeleteRecord();
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(UsersPage, AReadOnlyUserIsRefusedBeforeEveryChange) {
    readOnly = true;
    start();
    addUser("1", "ADMIN", "a", true);
    TFldUsuarios& p = page();
    const std::string refused = ansi(u8"No tiene derechos suficientes para realizar esa acción");

    ui.messages.clear();
    p.AddRecord();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "stop");
    EXPECT_EQ(ui.last(), refused);
    p.DeleteRecord();
    EXPECT_EQ(shown(refused), 2);
    EXPECT_EQ(users().size(), 1u);

    // Edit dialogs open with "Aceptar" disabled.
    bool seen = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmUsuarios*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        EXPECT_FALSE(dlg->oBtnOk->isEnabled());
        dlg->End(kResultCancel);
    });
    p.EditRecord();
    EXPECT_TRUE(seen);

    // The working range too.
    TFrmEmpFecRango rango(window.get());
    rango.EnsureCreated();
    EXPECT_FALSE(rango.oBtnOk->isEnabled());
    rango.Aceptar();
    EXPECT_EQ(shown(refused), 3);
}

TEST_F(UsersPage, OnlyAdministratorsReachThePage) {
    admin = false;
    start();
    window->RunCommand("Usuarios");
    EXPECT_EQ(ui.messages.back().kind, "stop");
    EXPECT_EQ(ui.last(), ansi(u8"Sólo los administradores pueden acceder a esta opción"));
    EXPECT_EQ(window->oFolder->count(), 0);
}

TEST_F(UsersPage, TheListReportShowsCodeNameAndRights) {
    start();
    addUser("1", "ADMIN", "a", true);
    addUser("2", ansi(u8"Ana María"), "b", false, true);
    TFldUsuarios& p = page();
    auto rep = p.Informe();
    const ReportDocument& doc = rep->layout();
    std::string all;
    for (const ReportPage& pg : doc.pages)
        for (const ReportItem& it : pg.items) all += it.text + "\n";
    EXPECT_NE(all.find("Listado de usuarios"), std::string::npos);
    EXPECT_NE(all.find(ansi(u8"Sólo lectura")), std::string::npos);
    EXPECT_NE(all.find(ansi(u8"Ana María\nNo\nSi")), std::string::npos) << all;
    EXPECT_NE(all.find("ADMIN\nSi\nNo"), std::string::npos);
    EXPECT_NE(all.find("* CIF: "), std::string::npos);
}

// The login dialog on its own, with a check that accepts one name and password.
class LoginDialog : public ::testing::Test {
protected:
    void SetUp() override { test::app(); }
    ScopedRecordingInteraction ui;
    std::vector<std::pair<std::string, std::string>> checked;
    std::function<bool(const std::string&, const std::string&)> check = [this](const std::string& n,
                                                                                const std::string& c) {
        checked.emplace_back(n, c);
        return n == ansi(u8"José") && c == ansi(u8"año");
    };
    // Types the attempts one after another in the open dialog.
    void attempts(TFrmLogin& dlg, std::vector<std::pair<QString, QString>> typed) {
        whenModal([&dlg, typed](QWidget* w) {
            ASSERT_EQ(w, &dlg);
            for (auto& [name, pass] : typed) {
                if (!dlg.isVisible()) return;
                dlg.oNombre->clear();
                typeText(dlg.oNombre, name);
                typeText(dlg.oClave, pass);
                dlg.oBtnOk->click();
                // The password never stays in its field.
                EXPECT_TRUE(dlg.oClave->text().isEmpty());
            }
        });
    }
};

TEST_F(LoginDialog, ThreeWrongAttemptsThenTheRightOne) {
    TFrmLogin dlg;
    dlg.bCheckLogin = check;
    dlg.SetEmpresa("ACME, S.A.");
    dlg.SetUsuario(ansi(u8"José"));
    dlg.EnsureCreated();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Acceso a Tallyra"));
    EXPECT_EQ(dlg.oEmpresa->text(), QStringLiteral("ACME, S.A."));
    EXPECT_TRUE(dlg.oEmpresa->font().bold());
    EXPECT_EQ(dlg.oNombre->GetText(), ansi(u8"José"));
    EXPECT_EQ(dlg.oClave->echoMode(), QLineEdit::Password);
    attempts(dlg, {{u8q(u8"José"), "x"}, {"Otro", u8q(u8"año")}, {u8q(u8"José"), ""}, {u8q(u8"José"), u8q(u8"año")}});
    dlg.ShowModal();
    EXPECT_TRUE(dlg.lOk);
    EXPECT_EQ(dlg.nIntento, 4);
    EXPECT_EQ(checked.size(), 4u);
    ASSERT_EQ(ui.messages.size(), 3u);
    for (auto& m : ui.messages) {
        EXPECT_EQ(m.kind, "info");
        EXPECT_EQ(m.text, ansi(u8"Usuario y/o clave incorrectos. Inténtelo de nuevo."));
    }
}

TEST_F(LoginDialog, FourWrongAttemptsEndItRefused) {
    TFrmLogin dlg;
    dlg.bCheckLogin = check;
    attempts(dlg, {{"a", "1"}, {"a", "2"}, {"a", "3"}, {"a", "4"}, {u8q(u8"José"), u8q(u8"año")}});
    dlg.ShowModal();
    EXPECT_FALSE(dlg.lOk);
    EXPECT_EQ(checked.size(), 4u);
    EXPECT_EQ(ui.messages.back().kind, "stop");
    EXPECT_EQ(ui.last(), ansi(u8"Usuario y/o clave incorrectos. Ha excedido el máximo número de intentos."));

    // "Cancelar" refuses without a check.
    TFrmLogin other;
    other.bCheckLogin = check;
    whenModal([&other](QWidget*) { other.oBtnCancel->click(); });
    other.ShowModal();
    EXPECT_FALSE(other.lOk);
    EXPECT_EQ(checked.size(), 4u);
}

}  // namespace
}  // namespace tallyra
