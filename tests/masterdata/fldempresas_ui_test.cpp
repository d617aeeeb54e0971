// The companies page offscreen on a fresh data root, with the program's own
// data services: the page opened by name creates a company through the
// settings form (the save checks keep it open, the FTP test reaches a real
// server on loopback), edits it (renamed with its name), copies it through
// the save dialog and deletes the copy; screenshots of the page and of every
// tab of the form.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTest>
#include <functional>
#include <tuple>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/platform.h"
#include "framework/radiomenu.h"
#include "framework/registry.h"
#include "framework/treport.h"
#include "framework/ui_helpers.h"
#include "masterdata/busquedas.h"
#include "masterdata/empresas.h"
#include "masterdata/fldempresas.h"
#include "masterdata/ftpempresa.h"
#include "masterdata/masterdataclasses.h"
#include "services/login.h"
#include "shell/contashellservices.h"
#include "shell/derechos.h"
#include "shell/frmlogin.h"
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "shell/shell_ui_support.h"
#include "shell/shellclasses.h"
#include "shell/tabsfolder.h"
#include "test_support/ftpserver.h"

namespace tallyra {
namespace {

using test::typeText;
using test::u8q;
using test::whenModal;
namespace fs = std::filesystem;

// The account selector as a test answers it: records what it was asked and
// picks the account given.
class SelectorCuentas : public Selectores {
public:
    // Records the code filter it was asked with and returns a fixed account, so the test can see
    // both directions of the lookup.
    std::optional<std::pair<std::string, std::string>> SelCuenta(TContaServicios&, const SelCuentaPeticion& p) override {
        pedido = p.filtroCodigo;
        return std::pair<std::string, std::string>{"5720000001", "Banco"};
    }
    // Third-party lookups are not used here and return an empty record.
    Record SelTercero(TContaServicios&, const SelTerceroPeticion&) override { return {}; }
    std::string pedido;
};

// Each test starts the main window on a fresh data root, with recorded messages and queued answers
// in place of real dialogs.
class CompaniesPage : public ::testing::Test {
protected:
    void SetUp() override {
        test::app();
        // The shell and masterdata classes are registered before the window is built, so pages and
        // forms can be opened by their registered names.
        registerShellClasses();
        registerMasterdataClasses();
        setDeliveredDir(TALLYRA_BUILD_DATA_ROOT);  // the help beside the built program
        window = std::make_unique<TFrmMain>([] { return std::make_unique<ContaShellServices>(); });
        window->show();
        window->FormInitialize({});
        // The about splash is closed so it does not sit over the page.
        if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
    }
    void TearDown() override {
        // Flushing deferred deletes right after the window is destroyed removes its widgets before
        // the next test or the next SetUp.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setDeliveredDir({});
    }
    static void screenshot(QWidget* w, const QString& name) {
        // Screenshots are written only when TALLYRA_TEST_OUTPUT names a folder.
        if (const char* out = std::getenv("TALLYRA_TEST_OUTPUT"))
            w->grab().save(QString::fromLocal8Bit(out) + QLatin1Char('/') + name);
    }
    fs::path data(const std::string& name) const { return root.dir.path() / "Data" / name; }
    std::unique_ptr<TMyDataSource> connect(const fs::path& file) {
        TSqliteContaServicios srv;
        // Each call opens a fresh connection to the given file.
        auto ds = srv.NuevaConexion(pathToAnsi(file));
        EXPECT_TRUE(ds->Connect());
        return ds;
    }
    std::string config(const fs::path& file, const std::string& field) {
        Value v = connect(file)->QueryValue("SELECT " + field + " FROM Config");
        // Integers come back as decimal strings, so radio choices compare as "1" or "3".
        return v.isText() ? v.asText() : std::to_string(v.asInteger());
    }
    std::vector<std::string> listed(TFldEmpresas& p) {
        std::vector<std::string> out;
        // KeepPosition returns the list to its current row after the walk, so the selection checks
        // after a listing still hold.
        KeepPosition keep(p.oRSEmpresas);
        for (p.oRSEmpresas.GoTop(); !p.oRSEmpresas.Eof(); p.oRSEmpresas.Skip())
            out.push_back(p.oRSEmpresas.FieldGet("NOMBRE").asText());
        return out;
    }
    // Focus, clearing and key typing go through the edit as a user's input would, so its own key
    // handling runs.
    static void retype(TEdit* e, const QString& text) {
        e->setFocus();
        e->clear();
        typeText(e, text);
    }

    test::DataRoot root;
    ScopedRecordingInteraction ui;
    std::unique_ptr<TFrmMain> window;
};

TEST_F(CompaniesPage, CreatesEditsCopiesAndDeletesCompanies) {
    ASSERT_FALSE(window->IsEmpresaActiva());
    // The menu's command opens the page by its registered name.
    ASSERT_TRUE(window->RunCommand("Empresas"));
    auto* page = dynamic_cast<TFldEmpresas*>(window->oFolder->currentWidget());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Caption(), "Empresas");
    EXPECT_EQ(page->nHelpId, 1010);
    EXPECT_EQ(page->oRSEmpresas.RecCount(), 0);
    EXPECT_EQ(page->oBrowse->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nombre de la empresa"));
    EXPECT_EQ(page->oBrowse->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ultimo acceso"));
    EXPECT_EQ(window->oExpBar->oOpOther->Captions(),
              (std::vector<std::string>{"Copiar empresa", "", "&Refrescar datos", "A&yuda", ansi(u8"&Cerrar pestaña")}));
    // Its help section.
    ASSERT_TRUE(window->oExpBar->oOpOther->Click("A&yuda"));
    ASSERT_NE(window->helpWindow(), nullptr);
    EXPECT_EQ(window->helpTopic(), 1010);
    window->helpWindow()->close();
    // Nothing to edit, delete or copy yet.
    page->EditRecord();
    page->DeleteRecord();
    page->CopiaEmpresa();
    EXPECT_TRUE(ui.messages.empty());

    test::FtpServer ftp;
    ASSERT_TRUE(ftp.running());

    // Creating: the form opens on "Básico" with the defaults of a new company.
    bool seen = false;
    // The handler runs inside the modal loop that AddRecord starts below, and it must end by
    // closing the form.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmEmpresas*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Alta de empresa"));
        ASSERT_EQ(dlg->oFld->count(), 9);
        const char8_t* tabs[] = {u8"Básico",  u8"Fiscal",  u8"Representantes", u8"Facturas", u8"Informes",
                                 u8"Cuentas", u8"Cartera", u8"Registro",       u8"Nube"};
        for (int i = 0; i < 9; ++i) EXPECT_EQ(dlg->oFld->tabText(i), u8q(tabs[i]));
        EXPECT_EQ(dlg->oFld->currentIndex(), 0);
        EXPECT_EQ(dlg->aCuentas.at("CtaRetenRec")->GetText(), "4751000000");
        EXPECT_EQ(dlg->aCuentas.at("CtaDeuEfeDes")->GetText(), "5208000000");
        EXPECT_EQ(dlg->oTipBalSit->GetOption(), 3);
        EXPECT_EQ(dlg->oTipPyG->GetOption(), 3);
        EXPECT_EQ(dlg->oFTPPassword->echoMode(), QLineEdit::Password);

        // An empty name keeps the form open, the focus on the name.
        dlg->oBtnOk->click();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(ui.last(), "No puede dejar el nombre de la empresa en blanco");
        EXPECT_EQ(dlg->focusWidget(), dlg->oNombre);
        retype(dlg->oNombre, u8q(u8"Pérez & Hijos, S.L."));

        // Only the prefix of the bank account: refused, focus on the bank.
        dlg->oFld->setCurrentIndex(5);
        typeText(dlg->oBancoIban, QStringLiteral("es12"));
        EXPECT_EQ(dlg->oBancoIban->GetText(), "ES12");
        dlg->oBtnOk->click();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(ui.last(), ansi(u8"Banco en blanco no válido"));
        // After the bank rejection, the form is on tab 0 with the focus on the IBAN edit.
        EXPECT_EQ(dlg->oFld->currentIndex(), 0);
        EXPECT_EQ(dlg->focusWidget(), dlg->oBancoIban);
        dlg->oBancoIban->clear();
        // StoreToField writes the cleared IBAN back to the record, so the next Ok no longer sees
        // "ES12".
        dlg->oBancoIban->StoreToField();

        // An account typed short is widened when the field is left.
        QApplication::setActiveWindow(dlg);
        TEdit* pyg = dlg->aCuentas.at("CtaPyG");
        retype(pyg, QStringLiteral("129"));
        dlg->oNombre->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(pyg->GetText(), "1290000000");

        // "..." beside an account: the account lookup with its selector forced.
        SelectorCuentas selector;
        // The test selector is installed only for the click and the previous one is put back right
        // away.
        Selectores* antes = setSelectores(&selector);
        dlg->aBtnCuentas.at("CtaCobPag")->click();
        setSelectores(antes);
        // The lookup filter is the field's value followed by "%".
        EXPECT_EQ(selector.pedido, "5720000000%");
        EXPECT_EQ(dlg->aCuentas.at("CtaCobPag")->GetText(), "5720000001");

        // The FTP connection, tested against the loopback server.
        dlg->oFld->setCurrentIndex(8);
        typeText(dlg->oFTPServer, QString::fromStdString(ftp.address()));
        typeText(dlg->oFTPUser, QString::fromStdString(ftp.user()));
        // The folder is still empty, but the password is the first missing field reported, with
        // the focus sent there.
        dlg->oBtnTestFTP->click();
        EXPECT_EQ(ui.last(), "Debe de introducir la clave del usuario");
        EXPECT_EQ(dlg->focusWidget(), dlg->oFTPPassword);
        typeText(dlg->oFTPPassword, QString::fromStdString(ftp.password()));
        typeText(dlg->oFTPFolder, QStringLiteral("docs"));
        dlg->oBtnTestFTP->click();
        EXPECT_EQ(ui.last(), msgConexionFTPCorrecta());
        EXPECT_EQ(dlg->oFTPFolder->GetText(), "/docs");

        for (int i = 0; i < 9; ++i) {
            dlg->oFld->setCurrentIndex(i);
            screenshot(dlg, QStringLiteral("masterdata_empresa_%1.png").arg(i + 1));
        }
        dlg->oBtnOk->click();
    });
    page->AddRecord();
    ASSERT_TRUE(seen);
    // The file name comes from the typed name in the same way VALIDDBNAME turns it into "Perez
    // Hijos SL.db".
    fs::path perez = data(ansi(u8"Perez  Hijos SL.db"));
    ASSERT_TRUE(fs::exists(perez));
    // No temporary file is left in the data folder after the creation.
    EXPECT_FALSE(fs::exists(data("_temp_.dat")));
    EXPECT_EQ(listed(*page), (std::vector<std::string>{ansi(u8"Perez  Hijos SL.db")}));
    EXPECT_EQ(page->Seleccionada(), ansi(u8"Perez  Hijos SL.db"));
    EXPECT_EQ(config(perez, "Nombre"), ansi(u8"Pérez & Hijos, S.L."));
    EXPECT_EQ(config(perez, "CtaPyG"), "1290000000");
    EXPECT_EQ(config(perez, "CtaCobPag"), "5720000001");
    EXPECT_EQ(config(perez, "FTPServer"), ftp.address());
    EXPECT_EQ(config(perez, "FTPFolder"), "/docs");
    std::string stored = config(perez, "FTPPassword");
    EXPECT_NE(stored, ftp.password());
    EXPECT_EQ(leeClaveFTP(stored), ftp.password());
    // Creating a company does not open it, so the window title does not carry its name.
    EXPECT_FALSE(window->IsEmpresaActiva());
    EXPECT_EQ(window->windowTitle().contains(QStringLiteral("Perez")), false);

    // Editing: the stored password shows (masked), the choices are kept, a new name renames the file.
    seen = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmEmpresas*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        EXPECT_EQ(dlg->oFTPPassword->GetText(), ftp.password());
        EXPECT_EQ(dlg->oNombre->GetText(), ansi(u8"Pérez & Hijos, S.L."));
        retype(dlg->oNombre, QStringLiteral("Acme"));
        // Tab 4 is "Informes", 3 "Facturas" and 7 "Registro"; each change is read back from Config
        // after the save.
        dlg->oFld->setCurrentIndex(4);
        dlg->oTipBalSit->Button(1)->click();
        dlg->oFld->setCurrentIndex(3);
        QTest::keyClicks(dlg->oDiarioFacEmi, QStringLiteral("A"));
        EXPECT_EQ(dlg->oDiarioFacEmi->GetText(), "A");
        dlg->oFld->setCurrentIndex(7);
        dlg->oRegistroSolicitante->Button(2)->click();
        dlg->oBtnOk->click();
    });
    page->EditRecord();
    ASSERT_TRUE(seen);
    fs::path acme = data("Acme.db");
    ASSERT_TRUE(fs::exists(acme));
    EXPECT_FALSE(fs::exists(perez));
    EXPECT_EQ(config(acme, "Nombre"), "Acme");
    EXPECT_EQ(config(acme, "TipBalSit"), "1");
    // TipPyG was not touched and keeps its default of 3.
    EXPECT_EQ(config(acme, "TipPyG"), "3");
    EXPECT_EQ(config(acme, "DiarioFacEmi"), "A");
    EXPECT_EQ(config(acme, "RegistroSolicitante"), "2");
    EXPECT_EQ(leeClaveFTP(config(acme, "FTPPassword")), ftp.password());
    EXPECT_EQ(page->Seleccionada(), "Acme.db");

    // Cancelling an edit changes nothing.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmEmpresas*>(w);
        ASSERT_NE(dlg, nullptr);
        retype(dlg->oNombre, QStringLiteral("Otra"));
        dlg->oBtnCancel->click();
    });
    page->EditRecord();
    EXPECT_EQ(config(acme, "Nombre"), "Acme");

    // Copying to the file chosen in the save dialog, which starts in the data folder.
    ui.answers = {true};
    seen = false;
    // bDlgGuardar stands in for the save dialog; it checks the options it gets and returns the
    // target path.
    page->bDlgGuardar = [&](const FileDialogOptions& o) {
        seen = true;
        EXPECT_EQ(o.cTitle, "Nuevo nombre de la base de datos");
        EXPECT_EQ(o.cFilter, "Base de datos (*.db)|*.db");
        EXPECT_EQ(ansiToPath(o.cFolder), root.dir.path() / "Data" / "");
        return pathToAnsi(data("Copia.db"));
    };
    page->CopiaEmpresa();
    ASSERT_TRUE(seen);
    // The confirmation question comes second to last, and the outcome message last.
    EXPECT_EQ(ui.messages.at(ui.messages.size() - 2).text, msgCopiarEmpresa());
    EXPECT_EQ(ui.last(), "Empresa copiada correctamente");
    ASSERT_TRUE(fs::exists(data("Copia.db")));
    EXPECT_EQ(listed(*page), (std::vector<std::string>{"Acme.db", "Copia.db"}));
    screenshot(page, QStringLiteral("masterdata_empresas.png"));

    // The list report.
    auto rep = page->Informe();
    std::string all;
    // All item texts of all pages are joined with newlines, so a whole line such as "Acme.db\n"
    // can be searched for.
    for (const ReportPage& pg : rep->layout().pages)
        for (const ReportItem& it : pg.items) all += it.text + "\n";
    EXPECT_NE(all.find("Listado de empresas"), std::string::npos);
    EXPECT_NE(all.find(ansi(u8"Último acceso")), std::string::npos);
    EXPECT_NE(all.find("Acme.db\n"), std::string::npos) << all;

    // Deleting the copy, after the question.
    ASSERT_TRUE(page->Selecciona("Copia.db"));
    // No keeps the copy; the Yes that follows deletes it.
    ui.answers = {false};
    page->DeleteRecord();
    EXPECT_EQ(ui.last(), msgSuprimirEmpresa());
    EXPECT_TRUE(fs::exists(data("Copia.db")));
    ui.answers = {true};
    page->DeleteRecord();
    EXPECT_FALSE(fs::exists(data("Copia.db")));
    EXPECT_EQ(listed(*page), (std::vector<std::string>{"Acme.db"}));
    EXPECT_TRUE(fs::exists(acme));
}

TEST_F(CompaniesPage, ACancelledCreationLeavesNoFileAndTheFormOpensByName) {
    auto* page = dynamic_cast<TFldEmpresas*>(window->OpenFolderPage("Empresas", true, false));
    ASSERT_NE(page, nullptr);
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmEmpresas*>(w);
        ASSERT_NE(dlg, nullptr);
        typeText(dlg->oNombre, QStringLiteral("Nada"));
        // Enter moves on; it does not accept the form.
        QTest::keyClick(dlg->oNombre, Qt::Key_Return);
        EXPECT_TRUE(dlg->isVisible());
        // Escape asks before the typed name goes: No keeps the form, Yes closes it.
        ui.messages.clear();
        ui.answers = {false};
        QTest::keyClick(dlg, Qt::Key_Escape);
        EXPECT_TRUE(dlg->isVisible());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, "yesno");
        EXPECT_EQ(dlg->oNombre->GetText(), "Nada");
        ui.answers = {true};
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    page->AddRecord();
    EXPECT_EQ(page->oRSEmpresas.RecCount(), 0);
    std::vector<std::string> files;
    // Only the program's own General.db remains in the data folder.
    for (const auto& e : fs::directory_iterator(root.dir.path() / "Data")) files.push_back(e.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"General.db"});

    // The form registered by name creates a company when shown by itself.
    std::unique_ptr<TForm> form(createDialog("Empresas", window.get()));
    ASSERT_NE(dynamic_cast<TFrmEmpresas*>(form.get()), nullptr);
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmEmpresas*>(w);
        ASSERT_NE(dlg, nullptr);
        typeText(dlg->oNombre, QStringLiteral("Por nombre"));
        dlg->oBtnOk->click();
    });
    // Ok on the form gives kResultOk from ShowModal.
    EXPECT_EQ(form->ShowModal(), kResultOk);
    EXPECT_TRUE(fs::exists(root.dir.path() / "Data" / "Por nombre.db"));
}

TEST_F(CompaniesPage, AReaderGetsNoFurtherThanTheLoginAndTheYearIsAYear) {
    // Acme, with a reader and its owner.
    auto* page = dynamic_cast<TFldEmpresas*>(window->OpenFolderPage("Empresas", true, false));
    ASSERT_NE(page, nullptr);
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmEmpresas*>(w);
        ASSERT_NE(dlg, nullptr);
        typeText(dlg->oNombre, QStringLiteral("Acme"));
        dlg->oBtnOk->click();
    });
    page->AddRecord();
    const fs::path acme = data("Acme.db");
    ASSERT_TRUE(fs::exists(acme));
    // The users are inserted straight into the file, each password stored as passwordDigest of
    // name and password; the non-reader is the admin.
    for (auto [codigo, nombre, clave, lector] :
         {std::tuple{"1", "JEFE", "jefe", false}, std::tuple{"2", "LECTOR", "ver", true}})
        connect(acme)->Execute("INSERT INTO Usuarios (Codigo, Nombre, Clave, EsAdmin, SoloLectura, Exportacion) "
                               "VALUES (?, ?, ?, ?, ?, 0)",
                               {Value::text(codigo), Value::text(nombre), Value::text(passwordDigest(nombre, clave)),
                                Value::logical(!lector), Value::logical(lector)});
    // The login dialog, answered with the keyboard.
    int logins = 0;
    // `despues` waits for the window that follows the login's.
    auto login = [&](const QString& usuario, const QString& clave, std::function<void()> despues = {}) {
        // The handler captures the arguments by value because it runs after login has returned.
        whenModal([&, usuario, clave, despues](QWidget* w) {
            auto* dlg = dynamic_cast<TFrmLogin*>(w);
            ASSERT_NE(dlg, nullptr);
            ++logins;
            dlg->oNombre->clear();
            typeText(dlg->oNombre, usuario);
            typeText(dlg->oClave, clave);
            QTest::keyClick(dlg->oClave, Qt::Key_Return);
            // A refused login leaves the dialog open, and Cancel then closes it so the test does
            // not hang.
            if (dlg->isVisible()) dlg->oBtnCancel->click();
            // despues can register the handler for the window that opens after the login.
            if (despues) despues();
        });
    };
    ASSERT_TRUE(page->Selecciona("Acme.db"));
    page->oBrowse->setFocus();

    // Enter (edit the settings): the reader logs in and is refused; the form never shows.
    login(QStringLiteral("LECTOR"), QStringLiteral("ver"));
    ui.messages.clear();
    // Enter on the list edits the selected company.
    QTest::keyClick(page->oBrowse, Qt::Key_Return);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(ui.last(), msgDerecho(Derecho::Escritura));
    // Delete: the same login is taken silently, and refused before the question.
    ui.messages.clear();
    ui.answers = {true};
    // Delete reuses the reader's accepted login without asking again, and is refused before any
    // question.
    QTest::keyClick(page->oBrowse, Qt::Key_Delete);
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(ui.last(), msgDerecho(Derecho::Escritura));
    for (const auto& m : ui.messages) EXPECT_NE(m.kind, "yesno");
    EXPECT_TRUE(fs::exists(acme));
    EXPECT_EQ(config(acme, "Nombre"), "Acme");

    // In a new run, its owner edits (asked for the login once); year 0 is
    // refused with the focus on it.
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetUp();
    page = dynamic_cast<TFldEmpresas*>(window->OpenFolderPage("Empresas", true, false));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->Selecciona("Acme.db"));
    page->oBrowse->setFocus();
    bool seen = false;
    login(QStringLiteral("JEFE"), QStringLiteral("jefe"), [&] {
        whenModal([&](QWidget* w) {
            auto* dlg = dynamic_cast<TFrmEmpresas*>(w);
            ASSERT_NE(dlg, nullptr);
            seen = true;
            retype(dlg->oPeriodo, QStringLiteral("0"));
            ui.messages.clear();
            dlg->oBtnOk->click();
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(ui.last(), msgPeriodoNoValido());
            EXPECT_EQ(dlg->focusWidget(), dlg->oPeriodo);
            retype(dlg->oPeriodo, QStringLiteral("2025"));
            dlg->oBtnOk->click();
        });
    });
    QTest::keyClick(page->oBrowse, Qt::Key_Return);
    // Both runs together asked for the login twice, once each.
    EXPECT_EQ(logins, 2);
    ASSERT_TRUE(seen);
    EXPECT_EQ(config(acme, "Periodo"), "2025");
}

TEST_F(CompaniesPage, ACompanyNamedAsTheProgramsOwnFilesIsMadeAndALongStoredFtpPasswordIsKeptWhole) {
    auto* page = dynamic_cast<TFldEmpresas*>(window->OpenFolderPage("Empresas", true, false));
    ASSERT_NE(page, nullptr);
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmEmpresas*>(w);
        ASSERT_NE(dlg, nullptr);
        typeText(dlg->oNombre, QStringLiteral("GENERAL DE OBRAS SL"));
        dlg->oBtnOk->click();
    });
    ui.messages.clear();
    page->AddRecord();
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    // Its file keeps clear of the program's own names.
    const fs::path larga = data("Empresa GENERAL DE OBRAS SL.db");
    ASSERT_TRUE(fs::exists(larga));
    EXPECT_EQ(config(larga, "Nombre"), "GENERAL DE OBRAS SL");
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(root.dir.path() / "Data")) files.push_back(e.path().filename());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Empresa GENERAL DE OBRAS SL.db", "General.db"}));

    // A password stored in clear before it was enciphered, longer than a typed one may be.
    const std::string clave(70, 'k');
    connect(larga)->Execute("UPDATE Config SET FTPPassword = '" + clave + "'");
    bool seen = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmEmpresas*>(w);
        ASSERT_NE(dlg, nullptr);
        seen = true;
        EXPECT_EQ(dlg->oFTPPassword->GetText(), clave);
        dlg->oBtnOk->click();
    });
    page->SetData();
    page->EditRecord();
    ASSERT_TRUE(seen);
    // After the save protects it, the whole 70-character value reads back.
    EXPECT_EQ(leeClaveFTP(config(larga, "FTPPassword")), clave);
}

}  // namespace
}  // namespace tallyra
