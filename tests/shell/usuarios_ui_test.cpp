// Users and login offscreen, with the program's own data services on real
// company files: a company without users opens with full rights; with users
// the start-up shows the login dialog (three wrong attempts then the right
// one open the company, four close it), and opening it again in the same run
// logs in silently; the users page (the first user a full administrator
// under the system's login name, passwords kept as the digest the login
// compares, accented ones too, editing without a password keeps it, nobody
// may take away the last full administrator, the deletion rules, the list
// report); a read-only user refused before every change with edit dialogs
// opened with "Aceptar" disabled; the administrators-only menu item; and the
// company selector.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/dataset.h"
#include "framework/platform.h"
#include "framework/treport.h"
#include "framework/ui_helpers.h"
#include "services/login.h"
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

class Users : public ::testing::Test {
protected:
    void SetUp() override {
        test::app();
        registerShellClasses();
        file = pathToAnsi(root.company());
        me = userName();
        ASSERT_FALSE(me.empty());
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Starts the program on the company file, with the program's data services.
    void start() {
        UserSettings().setEmpresaFilename(file);
        window = std::make_unique<TFrmMain>([] { return std::make_unique<ContaShellServices>(); });
        window->show();
        window->FormInitialize({});
        if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
    }
    // A connection of the test's own on the company file.
    std::unique_ptr<TMyDataSource> connect() {
        TSqliteContaServicios srv;
        auto ds = srv.NuevaConexion(file);
        EXPECT_TRUE(ds->Connect());
        return ds;
    }
    void addUser(const char* codigo, const std::string& nombre, const std::string& clave, bool esAdmin,
                 bool soloLectura = false, bool noExport = false) {
        connect()->Execute("INSERT INTO Usuarios (Codigo, Nombre, Clave, EsAdmin, SoloLectura, Exportacion) "
                           "VALUES (?, ?, ?, ?, ?, ?)",
                           {Value::text(codigo), Value::text(nombre), Value::text(passwordDigest(nombre, clave)),
                            Value::logical(esAdmin), Value::logical(soloLectura), Value::logical(noExport)});
    }
    // Codigo|Nombre|Clave|EsAdmin|SoloLectura|Exportacion of each user, in code order.
    std::vector<std::string> users() {
        std::vector<std::string> out;
        for (const Row& r : connect()->QueryArray(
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
    // The login dialog, when it shows: each attempt types a name (empty:
    // the one proposed is kept) and a password, then "Aceptar".
    void login(std::vector<std::pair<QString, QString>> typed) {
        whenModal([this, typed](QWidget* w) {
            auto* dlg = dynamic_cast<TFrmLogin*>(w);
            ASSERT_NE(dlg, nullptr);
            ++dialogs;
            company = dlg->oEmpresa->text();
            proposed = dlg->oNombre->GetText();
            EXPECT_EQ(dlg->oClave->echoMode(), QLineEdit::Password);
            screenshot(dlg, "shell_login.png");
            for (auto& [name, pass] : typed) {
                if (!dlg->isVisible()) return;
                if (!name.isEmpty()) {
                    dlg->oNombre->clear();
                    typeText(dlg->oNombre, name);
                }
                typeText(dlg->oClave, pass);
                dlg->oBtnOk->click();
                // The password never stays in its field.
                EXPECT_TRUE(dlg->oClave->text().isEmpty());
            }
            if (dlg->isVisible()) dlg->oBtnCancel->click();
        });
    }
    static void screenshot(QWidget* w, const char* name) {
        if (const char* out = std::getenv("TALLYRA_TEST_OUTPUT"))
            w->grab().save(QString::fromLocal8Bit(out) + QLatin1Char('/') + QLatin1String(name));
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
    ShellServices& srv() { return *window->services(); }

    test::DataRoot root;
    ScopedRecordingInteraction ui;
    std::unique_ptr<TFrmMain> window;
    std::string file, me;
    int dialogs = 0;
    QString company;
    std::string proposed;
};

TEST_F(Users, ACompanyWithoutUsersOpensWithFullRights) {
    start();
    ASSERT_TRUE(window->IsEmpresaActiva());
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(srv().lUserAdmin());
    EXPECT_TRUE(srv().lUserSuper());
    EXPECT_FALSE(srv().lUserReadOnly());
    EXPECT_FALSE(srv().lUserNoExport());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tallyra Local - Empresa.db (2024)"));
}

TEST_F(Users, ThreeWrongPasswordsThenTheRightOneOpenTheCompany) {
    connect()->Execute("UPDATE Config SET Nombre = 'ACME, S.A.'");
    const std::string clave = ansi(u8"contraseña€");
    addUser("1", me, clave, false, true, true);
    login({{"", "x"}, {"Otro", u8q(u8"contraseña€")}, {QString::fromStdString(me), ""},
           {QString::fromStdString(me), u8q(u8"contraseña€")}});
    start();
    ASSERT_TRUE(window->IsEmpresaActiva());
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(company, QStringLiteral("ACME, S.A."));
    EXPECT_EQ(proposed, me);
    EXPECT_EQ(shown(ansi(u8"Usuario y/o clave incorrectos. Inténtelo de nuevo.")), 3);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tallyra Local - Empresa.db (2024)"));
    // The user's row gives the rights.
    EXPECT_FALSE(srv().lUserAdmin());
    EXPECT_TRUE(srv().lUserReadOnly());
    EXPECT_TRUE(srv().lUserNoExport());

    // Opened again in this run, the company logs in without a dialog.
    ASSERT_TRUE(srv().CerrarEmpresa());
    ASSERT_TRUE(srv().AbrirEmpresa(file));
    EXPECT_EQ(dialogs, 1);
}

TEST_F(Users, FourWrongPasswordsCloseTheCompany) {
    addUser("1", me, "secreto", true);
    login({{"", "1"}, {"", "2"}, {"", "3"}, {"", "4"}, {"", "secreto"}});
    start();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(window->IsEmpresaActiva());
    EXPECT_EQ(shown(ansi(u8"Usuario y/o clave incorrectos. Inténtelo de nuevo.")), 3);
    EXPECT_EQ(ui.messages.back().kind, "stop");
    EXPECT_EQ(ui.last(), ansi(u8"Usuario y/o clave incorrectos. Ha excedido el máximo número de intentos."));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tallyra - Ninguna empresa activa"));
    // Nobody logged in: no rights.
    EXPECT_FALSE(srv().lUserAdmin());
    EXPECT_TRUE(srv().lUserReadOnly());
    window->RunCommand("Usuarios");
    EXPECT_EQ(ui.last(), ansi(u8"Sólo los administradores pueden acceder a esta opción"));
    EXPECT_EQ(window->oFolder->count(), 0);

    // "Cancelar" refuses too.
    login({});
    EXPECT_FALSE(srv().AbrirEmpresa(file));
    EXPECT_EQ(dialogs, 2);
}

TEST_F(Users, TheUsersPageKeepsPasswordsAsTheDigestTheLoginCompares) {
    start();
    TFldUsuarios& p = page();
    ASSERT_EQ(p.oRSUsuarios.RecCount(), 0);

    // The first user: the system's login name, a full administrator who may export.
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
        // The dialog's own focus: the window may not be the active one yet on a busy machine.
        EXPECT_EQ(dlg->focusWidget(), dlg->oClave);
        typeText(dlg->oClave, u8q(u8"año€1"));
        screenshot(dlg, "shell_usuarios.png");
        checked = true;
        dlg->oBtnOk->click();
    });
    p.AddRecord();
    EXPECT_TRUE(checked);
    EXPECT_EQ(shown(msgClaveVacia()), 1);
    const std::string digest = passwordDigest(me, ansi(u8"año€1"));
    ASSERT_EQ(users(), std::vector<std::string>{"1|" + me + "|" + digest + "|1|0|0"});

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
    const std::string anaDigest = passwordDigest(ana, ansi(u8"contraseña"));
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

    // The only full administrator can neither step down nor become read-only.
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

    // The accented user logs in with what was typed on the page.
    ASSERT_TRUE(srv().CerrarEmpresa());
    login({{u8q(u8"Ana María"), u8q(u8"contraseña")}});
    ASSERT_TRUE(srv().AbrirEmpresa(file));
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(srv().lUserReadOnly());
    EXPECT_FALSE(srv().lUserAdmin());
}

TEST_F(Users, HandEditedRightsShowAndStayAsTheLoginEnforcesThem) {
    addUser("1", me, "b", true);
    addUser("2", "ANA", "c", false);
    // Rights written by hand: 'X' is no plain yes (no administrator); 'S' and
    // 'true' are no plain no (read-only, no export).
    connect()->Execute("UPDATE Usuarios SET EsAdmin = 'X', SoloLectura = 'S', Exportacion = 'true' WHERE Codigo = '2'");
    login({{"", "b"}});
    start();
    ASSERT_TRUE(window->IsEmpresaActiva());
    TFldUsuarios& p = page();
    QAbstractItemModel* m = p.oBrowse->model();
    ASSERT_EQ(m->rowCount(), 2);
    auto ticked = [&](int row, int col) { return m->data(m->index(row, col), DataSetModel::CheckRole).toBool(); };
    EXPECT_FALSE(ticked(1, 2));
    EXPECT_TRUE(ticked(1, 3));
    EXPECT_TRUE(ticked(1, 4));
    EXPECT_TRUE(ticked(0, 2));
    EXPECT_FALSE(ticked(0, 3));
    // Edited and accepted with Enter as it shows, the user keeps exactly what was enforced.
    p.oRSUsuarios.GoTo(2);
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmUsuarios*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->oEsAdmin->isChecked());
        EXPECT_TRUE(dlg->oSoloLectura->isChecked());
        EXPECT_TRUE(dlg->oExportacion->isChecked());
        dlg->oBtnOk->setFocus();
        QTest::keyClick(dlg->oBtnOk, Qt::Key_Return);
    });
    p.EditRecord();
    EXPECT_EQ(users().at(1), "2|ANA|" + passwordDigest("ANA", "c") + "|0|1|1");
}

TEST_F(Users, DeletingKeepsTheFirstUserAndTheLastFullAdministrator) {
    addUser("1", "JEFE", "a", false);
    addUser("2", me, "b", true);
    addUser("3", "ANA", "c", false);
    login({{"", "b"}});
    start();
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

    // With one user left it may go, and the company opens again without login.
    connect()->Execute("DELETE FROM Usuarios WHERE Codigo = '2'");
    connect()->Execute("UPDATE Usuarios SET EsAdmin = 1");
    p.SetData();
    ASSERT_EQ(p.oRSUsuarios.RecCount(), 1);
    ui.answers = {true};
    p.DeleteRecord();
    EXPECT_TRUE(users().empty());
    EXPECT_EQ(p.oRSUsuarios.RecCount(), 0);
    ui.messages.clear();
    p.DeleteRecord();
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_TRUE(srv().CerrarEmpresa());
    ASSERT_TRUE(srv().AbrirEmpresa(file));
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(srv().lUserReadOnly());
}

TEST_F(Users, AReadOnlyUserIsRefusedBeforeEveryChange) {
    addUser("1", me, "x", true, true);
    login({{"", "x"}});
    start();
    ASSERT_TRUE(window->IsEmpresaActiva());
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

TEST_F(Users, OnlyAdministratorsReachThePage) {
    addUser("1", me, "x", false);
    login({{"", "x"}});
    start();
    ASSERT_TRUE(window->IsEmpresaActiva());
    window->RunCommand("Usuarios");
    EXPECT_EQ(ui.messages.back().kind, "stop");
    EXPECT_EQ(ui.last(), ansi(u8"Sólo los administradores pueden acceder a esta opción"));
    EXPECT_EQ(window->oFolder->count(), 0);
}

TEST_F(Users, TheListReportShowsCodeNameAndRights) {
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

TEST_F(Users, TheCompanySelectorOpensTheChosenFile) {
    root.company("Otra.db", 2025);
    start();
    bool seen = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmBrwSelect*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        EXPECT_EQ(dlg->windowTitle(), u8q(u8"Selección de empresa activa"));
        EXPECT_EQ(dlg->nHelpId, 1000);
        EXPECT_EQ(dlg->oBrowse->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nombre del fichero"));
        ASSERT_TRUE(dlg->oMemDataset.Locate("C1", Value::text("Otra.db")));
        dlg->oBtnOk->click();
    });
    window->SeleccionarEmpresa();
    EXPECT_TRUE(seen);
    ASSERT_TRUE(window->IsEmpresaActiva());
    EXPECT_EQ(srv().Periodo(), 2025);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tallyra Local - Otra.db (2025)"));
}

}  // namespace
}  // namespace tallyra
