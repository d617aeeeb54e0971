// The maintenance dialogs offscreen, on the program's own data services and
// real company files: the upgrade wizard at start-up (driven page by page,
// and aborted), the verification dialog from its menu entry (steps, log,
// "Salir"), and the backups dialog (a local save, its fields from the
// company's configuration, closing while a copy runs asks to cancel it, a
// damaged copy and the company's own folder refused).
// Each writes a screenshot into the test output folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/platform.h"
#include "framework/progressbar.h"
#include "framework/ui_helpers.h"
#include "maintenance/copias.h"
#include "maintenance/frmactualiza.h"
#include "maintenance/frmcopiasseg.h"
#include "maintenance/frmrepara.h"
#include "maintenance/maintenanceclasses.h"
#include "maintenance/repara.h"
#include "shell/contashellservices.h"
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "shell/settings.h"
#include "shell/shell_ui_support.h"
#include "shell/shellclasses.h"
#include "test_support/files.h"

namespace tallyra {
namespace {

namespace fs = std::filesystem;
using test::whenModal;

// Base fixture for the maintenance dialog tests. Each test gets a fresh data root in `root`, a
// recording interaction in `ui` that keeps the messages shown and hands out queued answers, and
// the main window in `window`, which lives until TearDown.
class MaintenanceUi : public ::testing::Test {
protected:
    // `test::app()` comes first so that an application exists before any widget is built. Both
    // class registrations run before the window is created, because the tests reach the
    // maintenance dialogs only through the window's commands.
    void SetUp() override {
        test::app();
        registerShellClasses();
        registerMaintenanceClasses();
        // The help delivered with the program.
        setDeliveredDir(TALLYRA_BUILD_DATA_ROOT);
    }
    // The delivered folder is reset so the next test does not inherit it. The window is destroyed
    // before posted DeferredDelete events are flushed, so widgets it scheduled for deletion are
    // freed inside this test and not in the next one.
    void TearDown() override {
        setDeliveredDir({});
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Starts the program with the company used last.
    void start(const std::string& file) {
        // The window opens the company named in the user settings during FormInitialize, so the
        // setting has to be written before the window exists.
        UserSettings().setEmpresaFilename(file);
        window = std::make_unique<TFrmMain>([] { return std::make_unique<ContaShellServices>(); });
        window->show();
        // Start-up modal dialogs, such as the upgrade wizard, open inside this call. For that
        // reason a handler must be registered with whenModal before `start` is called.
        window->FormInitialize({});
        // Only a splash that is a TFrmAbout is closed; any other splash is left as it is.
        if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
    }
    // Opens a connection of its own, separate from the window's, for checks and fixture edits. It
    // uses EXPECT rather than ASSERT, so the connection is returned even when Connect fails.
    std::unique_ptr<TMyDataSource> connect(const std::string& file) {
        TSqliteContaServicios srv;
        auto ds = srv.NuevaConexion(file);
        EXPECT_TRUE(ds->Connect());
        return ds;
    }
    // Screenshots are written only when TALLYRA_TEST_OUTPUT is set. The file name is appended to
    // that folder after a '/'.
    static void screenshot(QWidget* w, const char* name) {
        if (const char* out = std::getenv("TALLYRA_TEST_OUTPUT"))
            w->grab().save(QString::fromLocal8Bit(out) + QLatin1Char('/') + QLatin1String(name));
    }
    fs::path data() const { return root.dir.path() / "Data"; }

    // Declaration order matters: `window` is destroyed first and `root` last, so the window never
    // outlives the files it opened.
    test::DataRoot root;
    ScopedRecordingInteraction ui;
    std::unique_ptr<TFrmMain> window;
};

// A template of the next version and a company of the version before.
class Wizard : public MaintenanceUi {
protected:
    // Builds Defecto.db from General.db with exactly two update rows: one at version 12 that adds
    // a column, and one at the program's own version. Vieja.db is then set to version 11, so it is
    // older than both rows.
    void SetUp() override {
        MaintenanceUi::SetUp();
        fs::copy_file(data() / "General.db", data() / "Defecto.db");
        auto t = connect(pathToAnsi(data() / "Defecto.db"));
        // Existing rows are deleted first so that only the two rows inserted below are applied.
        t->Execute("DELETE FROM Actualizaciones");
        t->Execute("INSERT INTO Actualizaciones (Version, Sustituir, SQL) VALUES "
                   "(12, '', 'ALTER TABLE Terceros ADD COLUMN Web VARCHAR(40)'), (?, 'EstadoEfectos', '')",
                   {Value::integer(TContaServicios::kDBVersion)});
        t->Disconnect();
        file = pathToAnsi(root.company("Vieja.db"));
        auto c = connect(file);
        c->Execute("UPDATE Config SET Version = 11, Nombre = 'Vieja, S.L.'");
        c->Disconnect();
    }
    std::string file;
};

// Walks the wizard's four pages: the note (0), the list of companies (1), the run (2) and the end
// (3). On each page the test checks which buttons are offered.
TEST_F(Wizard, UpgradesTheCompaniesAtStartUpPageByPage) {
    bool driven = false;
    // The handler runs when the wizard opens modally inside `start`. An ASSERT in it returns only
    // from the lambda, so `driven` shows that the handler really ran.
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmActualiza*>(w);
        ASSERT_NE(dlg, nullptr);
        driven = true;
        EXPECT_EQ(dlg->windowTitle(), test::u8q(u8"Actualización de Tallyra"));
        EXPECT_EQ(dlg->Pagina(), 0);
        // On the first page the back button reads "Abortar"; on later pages it reads "Anterior".
        EXPECT_EQ(dlg->oBtnAnterior->text(), QStringLiteral("Abortar"));
        screenshot(dlg, "maintenance_actualiza_nota.png");
        dlg->oBtnSiguiente->click();
        EXPECT_EQ(dlg->Pagina(), 1);
        EXPECT_EQ(dlg->oBtnAnterior->text(), QStringLiteral("Anterior"));
        ASSERT_EQ(dlg->oLista->topLevelItemCount(), 1);
        EXPECT_EQ(dlg->oLista->topLevelItem(0)->text(0), QStringLiteral("Vieja.db"));
        EXPECT_EQ(dlg->oEstado->text(), QStringLiteral("Empresas actualizables. Puede continuar."));
        EXPECT_TRUE(dlg->oBtnSiguiente->isEnabled());
        screenshot(dlg, "maintenance_actualiza_empresas.png");
        dlg->oBtnSiguiente->click();
        EXPECT_EQ(dlg->Pagina(), 2);
        EXPECT_EQ(dlg->nEmpresas, 1);
        EXPECT_EQ(dlg->oProceso->text(), test::u8q(u8"Proceso terminado con éxito."));
        // One company was upgraded, so the progress bar ends at 1.
        EXPECT_EQ(dlg->oBarra->value(), 1);
        EXPECT_EQ(dlg->oTrabajo->topLevelItem(0)->text(1), QStringLiteral("Vieja, S.L."));
        EXPECT_TRUE(dlg->oBtnSiguiente->isEnabled());
        // After the run the back button is disabled, so the wizard cannot go back over an upgrade
        // that is already done.
        EXPECT_FALSE(dlg->oBtnAnterior->isEnabled());
        screenshot(dlg, "maintenance_actualiza.png");
        dlg->oBtnSiguiente->click();
        EXPECT_EQ(dlg->Pagina(), 3);
        EXPECT_EQ(dlg->oBtnSiguiente->text(), QStringLiteral("Salir"));
        dlg->oBtnSiguiente->click();
    });
    start(file);
    EXPECT_TRUE(driven);
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    // The company opens at the program's version, and the template is the general database.
    ASSERT_TRUE(window->IsEmpresaActiva());
    EXPECT_EQ(window->services()->oDSEmp() != nullptr, true);
    EXPECT_EQ(connect(file)->QueryValue("SELECT Version FROM Config").asInteger(), TContaServicios::kDBVersion);
    // A successful upgrade removes Defecto.db; the aborted test below checks that it is kept
    // instead.
    EXPECT_FALSE(fs::exists(data() / "Defecto.db"));
}

// On page 0, the back button is "Abortar", so this click aborts the upgrade before any company is
// touched.
TEST_F(Wizard, AbortingTellsWhyAndLeavesEverything) {
    std::string general = slurp(data() / "General.db");
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmActualiza*>(w);
        ASSERT_NE(dlg, nullptr);
        dlg->oBtnAnterior->click();
    });
    start(file);
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.front().text,
              "Error de instalaci\xF3n/actualizaci\xF3n: \r\n\r\nProceso interrumpido por el usuario");
    // General.db is compared byte for byte with the copy read before `start`.
    EXPECT_TRUE(slurp(data() / "General.db") == general);
    EXPECT_TRUE(fs::exists(data() / "Defecto.db"));
    // The company of the old version is refused by the version check.
    EXPECT_FALSE(window->IsEmpresaActiva());
}

// Opens Acme.db holding one balanced entry that is inserted straight with SQL on an account absent
// from the chart. The verification then reports that account once per line, which gives two log
// lines.
class Dialogs : public MaintenanceUi {
protected:
    void SetUp() override {
        MaintenanceUi::SetUp();
        file = pathToAnsi(root.company("Acme.db"));
        auto c = connect(file);
        // Because the insert bypasses the program, no balances are updated. The verification's
        // final step rebuilds them.
        c->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe) VALUES "
                   "(1, '1', '2024-03-01', '4309999999', 'D', 10), (1, '1', '2024-03-01', '4309999999', 'H', 10)");
        c->Disconnect();
        start(file);
        ASSERT_TRUE(window->IsEmpresaActiva());
    }
    std::string file;
};

// Step 0 runs only when "Forzar" is checked. Here it ends in Aviso because of the warnings, and
// steps 1 to 4 end in Correcto.
TEST_F(Dialogs, TheVerificationRunsItsStepsAndOffersTheLog) {
    // An amortization row of an entry deleted before such rows were unposted.
    auto c = connect(file);
    c->Execute("INSERT INTO Activos (Id, Nombre, ValorCompra) VALUES (7, 'Nave', 9000)");
    // Entry 99 does not exist. After the verification the row keeps its amount of 300 and its
    // Asiento is 0, as checked after the dialog closes.
    c->Execute("INSERT INTO ActivosApuntes (Activo, Periodo, Importe, Dias, Asiento) VALUES (7, 2023, 300, 365, 99)");
    c->Disconnect();
    bool driven = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmRepara*>(w);
        ASSERT_NE(dlg, nullptr);
        driven = true;
        EXPECT_EQ(dlg->nHelpId, 5040);
        // F1: the dialog's section of the help.
        QTest::keyClick(dlg->oForzar, Qt::Key_F1);
        EXPECT_EQ(window->helpTopic(), 5040);
        EXPECT_NE(slurp(deliveredPath("help/Tallyra.html")).find("<a name=\"5040\""), std::string::npos);
        EXPECT_FALSE(dlg->oBtnErrores->isVisible());
        EXPECT_EQ(dlg->EstadoPaso(0), TFrmRepara::Estado::Oculto);
        dlg->oForzar->setChecked(true);
        // After the run, the start button becomes "Salir". The second click on it below therefore
        // closes the dialog.
        dlg->oBtnIniciar->click();
        EXPECT_FALSE(dlg->oForzar->isVisible());
        EXPECT_EQ(dlg->EstadoPaso(0), TFrmRepara::Estado::Aviso);
        for (int i = 1; i < 5; ++i) EXPECT_EQ(dlg->EstadoPaso(i), TFrmRepara::Estado::Correcto) << i;
        EXPECT_TRUE(dlg->oBtnErrores->isVisible());
        EXPECT_EQ(dlg->oBtnIniciar->text(), QStringLiteral("Salir"));
        screenshot(dlg, "maintenance_repara.png");
        dlg->oBtnErrores->click();
        dlg->oBtnIniciar->click();
    });
    window->RunCommand("VerificarDatos");
    EXPECT_TRUE(driven);
    // Repara.log is written in the data folder with CRLF line ends. Problems come first, in the
    // order the steps found them, and the step summaries follow.
    std::string log = slurp(data() / "Repara.log");
    EXPECT_EQ(log, "No se encontr\xC3\xB3 la cuenta auxiliar 4309999999\r\nNo se encontr\xC3\xB3 la cuenta auxiliar "
                   "4309999999\r\nNo se encontr\xC3\xB3 el asiento 99 de la cuota de 2023 del activo 7, Nave\r\n"
                   "Se han dejado como no amortizadas, con su importe, las cuotas de activos cuyo asiento no existe.\r\n"
                   "Se han regenerado completamente los saldos de todas las cuentas con \xC3\xA9xito.\r\n");
    c = connect(file);
    EXPECT_EQ(c->QueryValue("SELECT Asiento FROM ActivosApuntes WHERE Activo = 7").asInteger(), 0);
    EXPECT_EQ(c->QueryValue("SELECT Importe FROM ActivosApuntes WHERE Activo = 7").asNumber(), 300);
    c->Disconnect();
    EXPECT_TRUE(window->IsEmpresaActiva());
}

// Tests the local backup path, and checks that closing during a running copy only asks the copy to
// stop.
TEST_F(Dialogs, TheBackupsDialogSavesLocallyAndWillNotCloseInTheMiddle) {
    TempDir copias;
    auto c = connect(file);
    // The company is closed and reopened after the FTP settings change, so the services read the
    // new configuration before the dialog fills its fields from it.
    c->Execute("UPDATE Config SET FTPServer = 'ftp.ejemplo.es', FTPUser = 'acme', FTPFolder = '/copias'");
    c->Disconnect();
    window->services()->CerrarEmpresa();
    ASSERT_TRUE(window->services()->AbrirEmpresa(file));

    bool driven = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmCopiasSeg*>(w);
        ASSERT_NE(dlg, nullptr);
        driven = true;
        EXPECT_EQ(dlg->nHelpId, 5020);
        EXPECT_NE(slurp(deliveredPath("help/Tallyra.html")).find("<a name=\"5020\""), std::string::npos);
        EXPECT_EQ(dlg->oServidor->text(), QStringLiteral("ftp.ejemplo.es"));
        EXPECT_EQ(dlg->oCarpeta->text(), QStringLiteral("/copias"));
        EXPECT_EQ(dlg->oClave->echoMode(), QLineEdit::Password);
        // An empty local folder is refused at its field.
        dlg->oBtnLocalSalvar->click();
        EXPECT_EQ(ui.last(), "Debe de indicar el nombre de la carpeta local");
        EXPECT_TRUE(dlg->isVisible());
        test::typeText(dlg->oCarpetaLocal, QString::fromStdString(pathToAnsi(copias.path())));
        screenshot(dlg, "maintenance_copiasseg.png");
        // While a copy runs, closing asks, and a yes only asks the copy to stop.
        dlg->logica().lWorking = true;
        ui.answers.push_back(true);
        dlg->close();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(dlg->logica().lStop);
        EXPECT_EQ(ui.last(), "\xBF" "Desea cancelar la operaci\xF3n?");
        dlg->logica().lWorking = false;
        dlg->logica().lStop = false;
        dlg->oBtnLocalSalvar->click();
    });
    window->RunCommand("CopiasSeguridad");
    EXPECT_TRUE(driven);
    EXPECT_EQ(ui.last(), "Copia de seguridad realizada correctamente");
    // The copy keeps the company file's name inside the chosen folder.
    EXPECT_TRUE(fs::exists(copias.path() / "Acme.db"));
    EXPECT_TRUE(window->IsEmpresaActiva());
    // The window title still shows the company and its year after the copy.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tallyra Local - Acme.db (2024)"));
    // The chosen folder is stored in the company's Config.SegFolder.
    EXPECT_EQ(connect(file)->QueryValue("SELECT SegFolder FROM Config").asText(), pathToAnsi(copias.path()));
}

// Tests that a restore is refused when the backup fails the integrity check, and that saving into
// the company's own folder is refused.
TEST_F(Dialogs, TheBackupsDialogRefusesADamagedCopyAndTheCompanysOwnFolder) {
    TempDir copias;
    // A backup whose last pages were lost, the same size as a good one.
    fs::copy_file(file, copias.path() / "Acme.db");
    std::string b = slurp(copias.path() / "Acme.db");
    // The last three 4096-byte blocks are zeroed. For a file of N bytes, bytes N-12288 to N-1
    // become zero, and the size stays N.
    std::fill(b.end() - 3 * 4096, b.end(), '\0');
    // The file is rewritten in binary mode with truncation, so its length is exactly that of the
    // string.
    std::ofstream(copias.path() / "Acme.db", std::ios::binary | std::ios::trunc) << b;

    bool driven = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmCopiasSeg*>(w);
        ASSERT_NE(dlg, nullptr);
        driven = true;
        dlg->oCarpetaLocal->setFocus();
        test::typeText(dlg->oCarpetaLocal, QString::fromStdString(pathToAnsi(copias.path())));
        // The queued "yes" answers the restore confirmation, so the refusal comes from the
        // integrity check and not from the user.
        ui.answers.push_back(true);
        QTest::mouseClick(dlg->oBtnLocalRestaurar, Qt::LeftButton);
        // `rfind(text, 0) == 0` only checks that the last message starts with this text.
        EXPECT_EQ(ui.last().rfind("El fichero " + pathToAnsi(copias.path() / "Acme.db") +
                                      " est\xE1 da\xF1" "ado: no supera la comprobaci\xF3n de integridad. No se ha "
                                      "restaurado: la empresa sigue como estaba.",
                                  0),
                  0u)
            << ui.last();
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(window->IsEmpresaActiva());
        // The company's own folder: the backup would be the company file.
        dlg->oCarpetaLocal->clear();
        test::typeText(dlg->oCarpetaLocal, QString::fromStdString(pathToAnsi(data())));
        // Focus is placed on another button before Salvar is clicked. This way the later check
        // shows that the refusal itself moved focus back to the folder field.
        dlg->oBtnLocalRestaurar->setFocus();
        QTest::mouseClick(dlg->oBtnLocalSalvar, Qt::LeftButton);
        EXPECT_EQ(ui.last(), "La copia de seguridad no puede hacerse en la carpeta de la empresa: ser\xED" "a el propio "
                             "fichero de la empresa. Elija otra carpeta.");
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(test::hasFocusIn(dlg->oCarpetaLocal));
        QTest::keyClick(dlg, Qt::Key_Escape);
    });
    window->RunCommand("CopiasSeguridad");
    EXPECT_TRUE(driven);
    EXPECT_TRUE(window->IsEmpresaActiva());
    // Nothing was set aside or left beside the company.
    for (const auto& e : fs::directory_iterator(data())) {
        const std::string n = e.path().filename().string();
        EXPECT_TRUE(n == "General.db" || n == "Acme.db" || n.rfind("Acme.db-", 0) == 0 || e.is_directory()) << n;
    }
    // The two entries inserted in SetUp are still there, so the damaged copy never replaced the
    // company.
    EXPECT_EQ(connect(file)->QueryValue("SELECT COUNT(*) FROM Apuntes").asInteger(), 2);
}

}  // namespace
}  // namespace tallyra
