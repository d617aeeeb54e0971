// The table exchange dialog and the Conta Plus wizard offscreen, opened from
// their menu entries on the program's own main window and a real company
// file: an export of two tables in the chosen order into one XML file and
// its import back with only one table ticked (the start button reading
// "Cancelar" and the window refusing to close while it runs), and the wizard
// driven page by page over dBase tables the test writes (its refusals, the
// two checks, a VAT mapping added in the grid, the import). Each writes
// screenshots into the test output folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFileDialog>
#include <QTest>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <filesystem>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/platform.h"
#include "framework/reportpreview.h"
#include "framework/ui_helpers.h"
#include "maintenance/dbf_fixture.h"
#include "maintenance/frmcontaplus.h"
#include "maintenance/frmimpexp.h"
#include "maintenance/maintenanceclasses.h"
#include "shell/contashellservices.h"
#include "shell/shell_ui_support.h"
#include "shell/shellclasses.h"
#include "test_support/files.h"

namespace tallyra {
namespace {

namespace fs = std::filesystem;
using test::whenModal;

// Each test gets its own company file, and the main window is opened on it with a company active.
// Messages the program shows go to `ui`, so tests read them with `ui.last()` or `ui.messages`
// instead of answering message boxes. Output files go into `out`.
class ExchangeUi : public ::testing::Test {
protected:
    // The delivered folder is set here so that `deliveredPath` finds the help file checked in both
    // tests. Because the ASSERT sits in SetUp, a file that fails to open as an active company
    // stops the test before its body runs.
    void SetUp() override {
        test::app();
        registerShellClasses();
        registerMaintenanceClasses();
        setDeliveredDir(TALLYRA_BUILD_DATA_ROOT);
        file = pathToAnsi(root.company("Acme.db"));
        window = test::startProgram(file);
        ASSERT_TRUE(window->IsEmpresaActiva());
    }
    // Posted DeferredDelete events are flushed after the window is destroyed, so objects queued
    // with deleteLater are gone before the next test starts its own program.
    void TearDown() override {
        setDeliveredDir({});
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // This is dereferenced without a check, so it is only valid while a company is active, which
    // SetUp asserts.
    TMyDataSource& db() { return *OSRV->GetDSEmpresa(); }
    // Ticks the single list item whose text matches exactly, and fails with the table's name
    // otherwise. A failed ASSERT here only leaves this helper, not the calling test.
    static void marca(QListWidget* l, const char* tabla) {
        auto items = l->findItems(QString::fromLatin1(tabla), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << tabla;
        items.front()->setCheckState(Qt::Checked);
    }

    test::DataRoot root;
    // Declared before `window`, so recording is in place for the whole life of the program window.
    ScopedRecordingInteraction ui;
    std::unique_ptr<TFrmMain> window;
    std::string file;
    TempDir out;
};

// The inserted row gives Terceros a known record: the export log must report "(1 registros)", and
// the import must restore its name.
TEST_F(ExchangeUi, ExportsTwoTablesInOrderAndImportsOneBack) {
    db().Execute("INSERT INTO Terceros (Codigo, Nombre, Cif) VALUES (7, 'Acme, S.L.', 'B12345678')");
    const std::string xml = pathToAnsi(out.path() / "datos.xml");
    // The modal dialog is driven inside this callback while RunCommand is blocked. The flag proves
    // the callback ran at all.
    bool driven = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmImpExp*>(w);
        ASSERT_NE(dlg, nullptr);
        driven = true;
        EXPECT_EQ(dlg->windowTitle(), test::u8q(u8"Importación y exportación de datos"));
        EXPECT_EQ(dlg->nHelpId, 5000);
        EXPECT_NE(slurp(deliveredPath("help/Tallyra.html")).find("<a name=\"5000\""), std::string::npos);
        // Import: every table ticked; export: none; no company-only table offered.
        EXPECT_EQ(dlg->Marcadas(dlg->oTablasImp).size(), static_cast<std::size_t>(dlg->oTablasImp->count()));
        EXPECT_TRUE(dlg->Marcadas(dlg->oTablasExp).empty());
        EXPECT_TRUE(dlg->oTablasExp->findItems(QStringLiteral("Saldos"), Qt::MatchExactly).isEmpty());
        EXPECT_TRUE(dlg->oTablasExp->findItems(QStringLiteral("Config"), Qt::MatchExactly).isEmpty());

        // Index 1 is the export page, the one whose list and output fields are used next.
        dlg->oPaginas->setCurrentIndex(1);
        // Nothing ticked: refused.
        dlg->oBtnIniciar->click();
        EXPECT_EQ(ui.last(), "No hay ninguna tabla seleccionada");
        marca(dlg->oTablasExp, "Cuentas");
        marca(dlg->oTablasExp, "Terceros");
        // Terceros goes before Cuentas.
        int fila = dlg->oTablasExp->row(dlg->oTablasExp->findItems(QStringLiteral("Terceros"), Qt::MatchExactly).front());
        const int cuentas =
            dlg->oTablasExp->row(dlg->oTablasExp->findItems(QStringLiteral("Cuentas"), Qt::MatchExactly).front());
        dlg->oTablasExp->setCurrentRow(fila);
        while (fila > cuentas) {
            dlg->oBtnSubir->click();
            --fila;
        }
        EXPECT_EQ(dlg->Marcadas(dlg->oTablasExp), (std::vector<std::string>{"Terceros", "Cuentas"}));
        // Only the field of the chosen output is enabled.
        EXPECT_TRUE(dlg->oFicheroExp->isEnabled());
        EXPECT_FALSE(dlg->oCarpetaExp->isEnabled());
        // Switching to one file per table enables the folder field. With that field empty, Iniciar
        // gives "Directorio inválido". oUnico then switches back to the single file.
        dlg->oPorTabla->click();
        EXPECT_FALSE(dlg->oFicheroExp->isEnabled());
        EXPECT_TRUE(dlg->oCarpetaExp->isEnabled());
        dlg->oBtnIniciar->click();
        EXPECT_EQ(ui.last(), "Directorio inv\xE1lido");
        dlg->oUnico->click();
        test::typeText(dlg->oFicheroExp, QString::fromStdString(xml));

        // While it runs: "Cancelar", pages disabled, and the window stays.
        QStringList botones;
        bool cerrada = false;
        // The click below is synchronous, so the export runs inside it. This slot samples the
        // dialog each time the log gets non-empty text; an empty log is skipped because clearing
        // the log also emits textChanged. On the first sample it tries to close the dialog and
        // expects it to stay visible.
        auto vigila = QObject::connect(dlg->oLog, &QPlainTextEdit::textChanged, dlg, [&] {
            if (dlg->oLog->toPlainText().isEmpty()) return;
            botones << dlg->oBtnIniciar->text();
            if (dlg->oPaginas->isEnabled()) botones << QStringLiteral("habilitada");
            if (!cerrada) {
                cerrada = true;
                dlg->close();
                EXPECT_TRUE(dlg->isVisible());
            }
        });
        dlg->oBtnIniciar->click();
        // Disconnected so the slot, which refers to locals by reference, is not called again
        // during the import.
        QObject::disconnect(vigila);
        EXPECT_TRUE(botones.contains(QStringLiteral("Cancelar")));
        EXPECT_FALSE(botones.contains(QStringLiteral("habilitada")));
        EXPECT_EQ(dlg->oBtnIniciar->text(), QStringLiteral("Iniciar"));
        EXPECT_TRUE(dlg->oLog->toPlainText().contains(test::u8q(u8"Fin exportación tabla: Terceros (1 registros)")));
        test::screenshot(dlg, "maintenance_impexp_exportar.png");

        // Back: only Terceros, the rows that exist kept.
        db().Execute("UPDATE Terceros SET Nombre = 'Cambiado'");
        db().Execute("INSERT INTO Cuentas (Codigo, Nombre) VALUES ('4300000099', 'Nueva')");
        dlg->oPaginas->setCurrentIndex(0);
        dlg->oBtnImpNinguna->click();
        marca(dlg->oTablasImp, "Terceros");
        test::typeText(dlg->oFicheroImp, QString::fromStdString(xml));
        dlg->oDescartar->click();
        // These run after the file name is typed but before the start. The final checks expect row
        // 8, which is not in the file, to survive next to row 7, which is read back from the XML,
        // for a count of 2.
        db().Execute("INSERT INTO Terceros (Codigo, Nombre) VALUES (8, 'Otro')");
        db().Execute("DELETE FROM Terceros WHERE Codigo = 7");
        dlg->oBtnIniciar->click();
        EXPECT_TRUE(dlg->oLog->toPlainText().contains(test::u8q(u8"Proceso terminado con éxito")))
            << dlg->oLog->toPlainText().toStdString();
        // Cuentas was exported but left unticked, so its import must not appear in the log.
        EXPECT_FALSE(dlg->oLog->toPlainText().contains(QStringLiteral("Importando tabla Cuentas")));
        test::screenshot(dlg, "maintenance_impexp_importar.png");

        // The layout of the tables: a page per table of the list, in the preview.
        int paginas = 0;
        // A second handler, for the preview that oBtnDiseno opens modally. The image is saved only
        // when the output variable is set.
        whenModal([&](QWidget* p) {
            auto* vista = dynamic_cast<ReportPreviewDialog*>(p);
            ASSERT_NE(vista, nullptr);
            paginas = vista->pageCount();
            if (const char* o = std::getenv("TALLYRA_TEST_OUTPUT"))
                vista->pageImage().save(QString::fromLocal8Bit(o) + QStringLiteral("/maintenance_impexp_diseno.png"));
            vista->close();
        });
        dlg->oBtnDiseno->click();
        EXPECT_GE(paginas, dlg->oTablasImp->count());
        dlg->close();
    });
    // Returns only after the callback closes the dialog, so the database checks below see the
    // finished import.
    window->RunCommand("Importacion");
    EXPECT_TRUE(driven);
    EXPECT_EQ(db().QueryValue("SELECT Nombre FROM Terceros WHERE Codigo = 7").asText(), "Acme, S.L.");
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM Terceros").asInteger(), 2);
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM Cuentas WHERE Codigo = '4300000099'").asInteger(), 1);
    // `rfind` with position 0 can only match at the start, so this checks that the file begins
    // with that declaration.
    EXPECT_EQ(slurp(xml).rfind("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>", 0), 0u);
}

TEST_F(ExchangeUi, TheContaPlusWizardGoesPageByPage) {
    using namespace test;
    // The wizard offers the journals of the company the books go into.
    db().Execute("INSERT INTO Diarios (Codigo, Nombre) VALUES ('3', 'Importado')");
    // The wizard reads the company list from Emp/Empresa.dbf and each company's tables from the
    // folder Emp plus its code, here EmpAB.
    const fs::path raiz = out.path() / "contaplus";
    DbfRegistro emp;
    emp.valores = {{"COD", "AB"}, {"NOMBRE", "Taller Norte"}, {"EJERCICIO", "2024"}};
    escribeDbf(raiz / "Emp" / "Empresa.dbf", camposEmpresa(), {emp});
    escribeDbf(raiz / "EmpAB" / "SubCta.dbf", camposSubCta(),
               {subCta("6000001", "Compras"), subCta("4720000021", "IVA soportado"),
                subCta("4000003", "Suministros Norte", "B11111111"), subCta("57200", "Banco")});
    // Entry 7 books a purchase of 100 plus 21 VAT against the supplier's 121, and entry 8 pays the
    // 121 from the bank. Both balance.
    std::vector<DbfRegistro> diario{apunteCPlus(7, "20240310", "6000001", "Compra", 100, 0),
                                    apunteCPlus(7, "20240310", "4720000021", "IVA", 21, 0),
                                    apunteCPlus(7, "20240310", "4000003", "Compra", 0, 121),
                                    apunteCPlus(8, "20240311", "4000003", "Pago", 121, 0),
                                    apunteCPlus(8, "20240311", "57200", "Pago", 0, 121)};
    // Only the VAT line carries invoice data (rate 21, base 100, document F-15). This is what
    // produces the single Facturas row with NumDoc F-15 checked at the end.
    diario[1].valores["FACTURA"] = "15";
    diario[1].valores["IVA"] = "21";
    diario[1].valores["BASEEURO"] = "100";
    diario[1].valores["DOCUMENTO"] = "F-15";
    escribeDbf(raiz / "EmpAB" / "Diario.dbf", camposDiario(), diario);

    bool driven = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmContaPlus*>(w);
        ASSERT_NE(dlg, nullptr);
        driven = true;
        EXPECT_EQ(dlg->windowTitle(), test::u8q(u8"Importación desde Conta Plus"));
        EXPECT_EQ(dlg->nHelpId, 505020);
        EXPECT_NE(slurp(deliveredPath("help/Tallyra.html")).find("<a name=\"505020\""), std::string::npos);
        // On the first page Anterior is hidden.
        EXPECT_EQ(dlg->Pagina(), 0);
        EXPECT_FALSE(dlg->oBtnAnterior->isVisible());
        // The grids start with three unassigned rows each.
        EXPECT_EQ(dlg->oIvaSop->rowCount(), 3);
        // A mapping type of 0 means the row is unassigned.
        EXPECT_EQ(dlg->Mapeo(dlg->oIvaRep).front().tipo, 0);

        dlg->oCarpeta->setText(QString::fromStdString(pathToAnsi(out.path() / "no-hay")));
        // An empty item list would make `item(0)` below invalid, hence the ASSERT on the count.
        dlg->LeeCarpeta();
        EXPECT_EQ(ui.last(), "Directorio inv\xE1lido");
        dlg->oCarpeta->setText(QString::fromStdString(pathToAnsi(raiz)));
        dlg->LeeCarpeta();
        ASSERT_EQ(dlg->oEmpresas->count(), 1);
        // Each item reads "COD: NOMBRE (EJERCICIO)" from the company record.
        EXPECT_EQ(dlg->oEmpresas->item(0)->text(), QStringLiteral("AB: Taller Norte (2024)"));
        dlg->oBtnSiguiente->click();
        EXPECT_EQ(ui.last(), "Debe de seleccionar una empresa a importar");
        dlg->oEmpresas->setCurrentRow(0);
        test::screenshot(dlg, "maintenance_contaplus_empresa.png");
        dlg->oBtnSiguiente->click();
        ASSERT_EQ(dlg->Pagina(), 1);
        EXPECT_TRUE(dlg->oBtnAnterior->isVisible());

        // Next on this page requires a successful ledger check first. The check counts the four
        // SubCta records.
        dlg->oBtnSiguiente->click();
        EXPECT_EQ(ui.last(), "Debe de comprobar la integridad del mayor antes de ir al siguiente paso");
        dlg->oBtnMayor->click();
        EXPECT_EQ(dlg->oLogMayor->toPlainText(), test::u8q(u8"Comprobadas 4 cuentas con éxito"));
        test::screenshot(dlg, "maintenance_contaplus_mayor.png");
        dlg->oBtnSiguiente->click();
        ASSERT_EQ(dlg->Pagina(), 2);

        // Entry 7 is reported because its 21 % input VAT has no type in the grid, and while the
        // report stands, Next is refused.
        dlg->oBtnDiario->click();
        EXPECT_TRUE(dlg->oLogDiario->toPlainText().contains(
            QStringLiteral("Asiento 7 no traspado por no estar asignado tipo de Iva  (S. 21,00%,  0,00%)")));
        dlg->oBtnSiguiente->click();
        EXPECT_EQ(ui.last(), "Existen fallos del proceso de comprobaci\xF3n que debe subsanar");
        // 18 % becomes 21 % and gets the input type of 21 %.
        dlg->oIvaSop->item(0, 0)->setText(QStringLiteral("21,00"));
        // Column 2 of each grid row holds a combo whose item data is the VAT type number, so the
        // type is looked up by data, not by text.
        auto* tipo = qobject_cast<QComboBox*>(dlg->oIvaSop->cellWidget(0, 2));
        ASSERT_NE(tipo, nullptr);
        const int i = tipo->findData(QVariant::fromValue<qlonglong>(6));
        ASSERT_GE(i, 0);
        tipo->setCurrentIndex(i);
        EXPECT_EQ(tipo->currentText(), QStringLiteral("6: IVA soportado 21% (21,00%,  0,00%)"));
        dlg->oBtnDiario->click();
        EXPECT_EQ(dlg->oLogDiario->toPlainText(), test::u8q(u8"Comprobados 5 registros con éxito"));
        test::screenshot(dlg, "maintenance_contaplus_diario.png");
        // A change in a grid after the check asks for it again.
        dlg->oIvaRep->item(1, 0)->setText(QStringLiteral("10,00"));
        dlg->oBtnSiguiente->click();
        EXPECT_EQ(ui.last(), "Debe de comprobar la integridad del diario antes de ir al siguiente paso");
        // Running the check again clears the request, and the last page shows Next as "Terminar".
        dlg->oBtnDiario->click();
        dlg->oBtnSiguiente->click();
        ASSERT_EQ(dlg->Pagina(), 3);
        EXPECT_EQ(dlg->oBtnSiguiente->text(), QStringLiteral("Terminar"));

        // "3" is the journal inserted at the start of this test. The final query counts entries
        // booked into it.
        dlg->oDiario->setCurrentText(QStringLiteral("3"));
        dlg->oBtnSiguiente->click();
        EXPECT_EQ(ui.last(), "Proceso de importaci\xF3n realizado con \xE9xito.");
        // After the import the button turns into "Cerrar" with going back and the journal choice
        // disabled. The click that follows closes the wizard.
        EXPECT_EQ(dlg->oBtnSiguiente->text(), QStringLiteral("Cerrar"));
        EXPECT_TRUE(dlg->oBtnSiguiente->isEnabled());
        EXPECT_FALSE(dlg->oBtnAnterior->isVisible());
        EXPECT_FALSE(dlg->oDiario->isEnabled());
        test::screenshot(dlg, "maintenance_contaplus_importa.png");
        dlg->oBtnSiguiente->click();
    });
    window->RunCommand("ContaPlus");
    EXPECT_TRUE(driven);
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM Facturas WHERE Tipo = 'S' AND NumDoc = 'F-15'").asInteger(), 1);
    EXPECT_EQ(db().QueryValue("SELECT COUNT(*) FROM Apuntes WHERE Diario = '3'").asInteger(), 2);
}

// The default folder does not exist on a new installation: pressing "..." to
// look for the right one, or leaving the wizard with Esc, is not told so.
TEST_F(ExchangeUi, BrowsingForTheFolderOrLeavingTheWizardTellsNothing) {
    bool driven = false, browsed = false;
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmContaPlus*>(w);
        ASSERT_NE(dlg, nullptr);
        driven = true;
        // The wizard is made active and waited for, so the mouse and key events below are
        // delivered to it.
        dlg->activateWindow();
        ASSERT_TRUE(test::waitActive(dlg));
        // Focus starts on the folder field, so the real mouse click on "..." moves focus away from
        // it, as a user's click would.
        dlg->oCarpeta->setFocus();
        // The messages are checked when the file dialog opens, so nothing shown between leaving
        // the field and browsing goes unnoticed. Rejecting the dialog returns control to the
        // click.
        whenModal([&](QWidget* fd) {
            browsed = qobject_cast<QFileDialog*>(fd) != nullptr;
            EXPECT_TRUE(ui.messages.empty()) << ui.last();
            static_cast<QDialog*>(fd)->reject();
        });
        QTest::mouseClick(dlg->oBtnCarpeta, Qt::LeftButton);
        EXPECT_TRUE(browsed);
        EXPECT_TRUE(ui.messages.empty()) << ui.last();
        // Esc closes the wizard, quietly.
        QApplication::setActiveWindow(dlg);
        dlg->oCarpeta->setFocus();
        QTest::keyClick(dlg->oCarpeta, Qt::Key_Escape);
        EXPECT_FALSE(dlg->isVisible());
    });
    window->RunCommand("ContaPlus");
    EXPECT_TRUE(driven);
    // Checked again after RunCommand returns, so nothing is shown after the wizard closes either.
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
}

}  // namespace
}  // namespace tallyra
