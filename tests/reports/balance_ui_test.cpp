// The balance-sheet and profit-and-loss pages offscreen on a real company
// file, driven as a user would: the year and month, "Calcula&r", an amount
// typed in place with the totals following (a total row refuses the edit),
// the accounts behind an amount on a right click, the row configuration
// dialog, the integrity check, the restore of the layout, and the reports
// read back from their files: the PDF through pdftotext (one page also as
// PNG) and the spreadsheet's sheet XML, with the year's loss as its own line.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <array>
#include <cstdio>
#include <filesystem>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/reportprint.h"
#include "framework/treport.h"
#include "framework/ui_helpers.h"
#include <QColor>
#include <QFontMetrics>

#include "reports/fldbalsit.h"
#include "reports/fldpyg.h"
#include "reports/reportsclasses.h"
#include "shell/contashellservices.h"
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "shell/shell_ui_support.h"
#include "shell/shellclasses.h"
#include "shell/tabsfolder.h"
#include "shell/settings.h"

namespace tallyra {
namespace {

namespace fs = std::filesystem;

// Runs the command through the shell and collects its standard output in 4096-byte reads until
// fread returns 0. The exit status is dropped, and a failed popen gives an empty string. Callers
// only search the text, so a tool that is missing or fails shows up as a failed find.
std::string run(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf;
        std::size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
        pclose(p);
    }
    return out;
}
// Wraps the path in single quotes so that a path with blanks reaches the shell as one word.
std::string quote(const std::string& s) { return "'" + s + "'"; }
// Reinterprets the bytes of a u8 literal as char without converting them, so they can be searched
// in the UTF-8 text that unzip and pdftotext print.
std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

// Uses TALLYRA_TEST_OUTPUT when it is set, otherwise a folder under the system temp directory. The
// folder is created on each call if it is missing. Screenshots, the PDF and its PNG are left there
// for inspection and are never removed.
fs::path outputDir() {
    const char* out = std::getenv("TALLYRA_TEST_OUTPUT");
    fs::path p = out ? fs::path(out) : fs::temp_directory_path() / "tallyra-test-output";
    fs::create_directories(p);
    return p;
}

// Each test gets a fresh data root whose company file holds three balanced entries, with the main
// window open on that company.
class Pages : public ::testing::Test {
protected:
    // The order matters. The application object must exist before the classes are registered, and
    // the registration must come before any page is opened by name. The entries are written and
    // their connection closed before the window opens the company.
    void SetUp() override {
        test::app();
        registerShellClasses();
        registerReportsClasses();
        file = pathToAnsi(root.company());
        {
            // The inner block destroys this connection before the window is built, so the window
            // is the only one holding the file while the test runs.
            TSqliteContaServicios srv;
            auto ds = srv.NuevaConexion(file);
            ASSERT_TRUE(ds->Connect());
            // Each call writes one line in journal '1'. Every entry below gets a debit and a
            // credit of the same amount, so each entry balances.
            auto linea = [&](int asiento, const char* fecha, const char* cuenta, const char* tipo, double importe) {
                ds->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) "
                            "VALUES (?, '1', ?, ?, ?, ?, 'Prueba')",
                            {Value::integer(asiento), Value::text(fecha), Value::text(cuenta), Value::text(tipo),
                             Value::number(importe)});
            };
            // The tests later expect 850 for 2024 and 800 for 2023 on cash. These match each
            // year's entries taken alone: 1000 − 150 for 2024 and 800 for 2023. They are not a
            // running total.
            linea(1, "2023-01-01", "5720000000", "D", 800);
            linea(1, "2023-01-01", "1000000000", "H", 800);
            linea(2, "2024-01-01", "5720000000", "D", 1000);
            linea(2, "2024-01-01", "1000000000", "H", 1000);
            linea(3, "2024-02-01", "6000000000", "D", 150);  // a loss of 150
            linea(3, "2024-02-01", "5720000000", "H", 150);
            ds->Disconnect();
        }
        // Points the user settings at this company so that FormInitialize opens it. The assertion
        // at the end of SetUp confirms it is active.
        UserSettings().setEmpresaFilename(file);
        // The factory builds the window's services: test services wrapped in the shell services.
        window = std::make_unique<TFrmMain>([] {
            return std::make_unique<ContaShellServices>(std::make_unique<test::TestServicios>());
        });
        window->show();
        window->FormInitialize({});
        // Closes the about form when it is the splash, so it does not stay above the pages the
        // test drives.
        if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
        ASSERT_TRUE(window->IsEmpresaActiva());
    }
    // TearDown runs before the members are destroyed. The window and its deferred deletions
    // therefore go while the data root still exists. Without flushing DeferredDelete, objects
    // queued with deleteLater would outlive the test.
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Opens the page registered under that name and casts it to the expected type. A wrong type is
    // recorded as a failure but does not stop the test.
    template <class T>
    T& open(const char* name) {
        auto* p = dynamic_cast<T*>(window->OpenFolderPage(name));
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // Returns the current-year (IMPACT) and previous-year (IMPANT) amounts of a layout row.
    // KeepPosition puts the record pointer back afterwards, so the grid's current row is not
    // moved. A missing row gives {-1, -1}, which no expected amount matches.
    static std::pair<double, double> importes(TFldLayout& p, const char* id) {
        KeepPosition keep(p.oRSBal);
        if (!p.oRSBal.Locate("ID", Value::text(id))) return {-1, -1};
        return {p.oRSBal.FieldGet("IMPACT").asNumber(), p.oRSBal.FieldGet("IMPANT").asNumber()};
    }
    // Unlike importes, this moves the current record for good. The event loop then runs so that
    // the browse and the status bar follow the new row before the test reads them.
    static void go(TFldLayout& p, const char* id) {
        ASSERT_TRUE(p.oRSBal.Locate("ID", Value::text(id)));
        QCoreApplication::processEvents();
    }
    static void screenshot(QWidget* w, const char* name) {
        w->grab().save(QString::fromStdString((outputDir() / name).string()));
    }
    // Reads the row's formula straight from the company file through a separate connection. This
    // checks what the page stored, not what it shows.
    std::string layoutCuentas(const char* tabla, const char* id) {
        TSqliteContaServicios srv;
        auto ds = srv.NuevaConexion(file);
        EXPECT_TRUE(ds->Connect());
        return ds->QueryValue(std::string("SELECT Cuentas FROM ") + tabla + " WHERE Id = ?", {Value::text(id)})
            .asText();
    }

    // root owns the test's data directory. ui records each message (kind, title, text) and each
    // beep, and supplies the answers queued in ui.answers to confirmations.
    test::DataRoot root;
    ScopedRecordingInteraction ui;
    std::unique_ptr<TFrmMain> window;
    std::string file;
};

// The background of a layout row by its Id, as the browse paints it.
QColor fondo(TFldLayout& p, const char* id) {
    // The record pointer is restored after Locate, as in importes. An absent row gives an invalid
    // QColor.
    KeepPosition keep(p.oRSBal);
    if (!p.oRSBal.Locate("ID", Value::text(id))) return {};
    // RecNo is 1-based and grid rows are 0-based, hence the −1. Column 0 is the description.
    return p.oBrowse->gridModel()->index(static_cast<int>(p.oRSBal.RecNo() - 1), 0).data(Qt::BackgroundRole)
        .value<QColor>();
}

TEST_F(Pages, AnAccountInNoLineIsNamedAndShownOnTheDifference) {
    {
        TSqliteContaServicios srv;
        auto ds = srv.NuevaConexion(file);
        ASSERT_TRUE(ds->Connect());
        // Not of the SME chart: no line of its balance takes it.
        ds->Execute("INSERT INTO Cuentas (Codigo, Nombre, Tipo) VALUES ('1330000001', 'Ajuste de valor', 'H')");
        // Entry 4 balances: 40 on the credit side of 1330000001 and 40 on the debit side of cash.
        // Cash in the assets rises by 40, while the credit finds no line in the SME layout. The
        // difference row therefore shows −40 and is painted red.
        for (auto [cuenta, tipo] : {std::pair{"1330000001", "H"}, std::pair{"5720000000", "D"}})
            ds->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) "
                        "VALUES (4, '1', '2024-03-01', ?, ?, 40, 'Prueba')",
                        {Value::text(cuenta), Value::text(tipo)});
        ds->Disconnect();
    }
    auto& p = open<TFldBalSit>("BalSit");
    // The messages are cleared after the page opens, so only what the calculation raises is
    // counted: exactly one warning naming the account.
    ui.messages.clear();
    QTest::mouseClick(p.oBtnCalcular, Qt::LeftButton);
    EXPECT_EQ(importes(p, "DIF").first, -40);
    EXPECT_EQ(fondo(p, "DIF"), QColor(Qt::red));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "warning");
    EXPECT_EQ(ui.last(), ansi(u8"Cuenta 1330000001 [Ajuste de valor] con saldo y sin línea en el balance.\r\n"));

    // A right click on the difference names the account and its balance.
    go(p, "DIF");
    // Finds the DIF row's cell in column 1, the current year. Its center is the point a right
    // click there would give.
    QRect cell = p.oBrowse->visualRect(p.oBrowse->gridModel()->index(static_cast<int>(p.oRSBal.RecNo() - 1), 1));
    ui.messages.clear();
    // The signal is emitted directly with that point instead of a real mouse event. The handler
    // then reports through the recorded interaction.
    emit p.oBrowse->customContextMenuRequested(cell.center());
    ASSERT_EQ(ui.messages.size(), 1u);
    // The amount is written with a comma as the decimal separator, two decimals and its sign: −40
    // appears as "-40,00".
    EXPECT_EQ(ui.last(), ansi(u8"Cuentas con saldo y sin línea en el balance:\r\n") +
                             "1330000001 [Ajuste de valor]: -40,00\r\n");
}

TEST_F(Pages, BalanceSheetCalculatesEditsAndShowsDetails) {
    auto& p = open<TFldBalSit>("BalSit");
    EXPECT_EQ(p.Caption(), ansi(u8"Balance de situación"));
    EXPECT_EQ(p.cTabla, "BalancePyme");
    // The page opens on the company's year and on "diciembre" among 13 month entries. The amount
    // columns are headed by the year and the one before it.
    EXPECT_EQ(p.oPeriodo->value(), 2024);
    EXPECT_EQ(p.oMes->count(), 13);
    EXPECT_EQ(p.oMes->currentText(), QStringLiteral("diciembre"));
    auto* model = p.oBrowse->gridModel();
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("2024"));
    EXPECT_EQ(model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("2023"));

    // After calculating, lCalc is set and the button stays enabled, so the page can be calculated
    // again.
    QTest::mouseClick(p.oBtnCalcular, Qt::LeftButton);
    EXPECT_TRUE(p.oCalc.lCalc);
    EXPECT_TRUE(p.oBtnCalcular->isEnabled());
    // Traced: cash (57) is 1000 − 150 = 850 in 2024 and 800 in 2023. Total assets are the same,
    // since cash is the only asset.
    EXPECT_EQ(importes(p, "A.B.VI"), std::make_pair(850.0, 800.0));
    EXPECT_EQ(importes(p, "A"), std::make_pair(850.0, 800.0));
    // The year is not closed: its loss (group 6) is in the result line, and nothing is left over.
    EXPECT_EQ(importes(p, "P.1.VII"), std::make_pair(-150.0, 0.0));
    // Equity and liabilities total 850 as well: capital of 1000 less the loss of 150. The
    // difference is therefore zero in both years.
    EXPECT_EQ(importes(p, "P"), std::make_pair(850.0, 800.0));
    EXPECT_EQ(importes(p, "DIF"), std::make_pair(0.0, 0.0));
    // The description column and the formula in the status bar.
    go(p, "A.B.VI");
    // The status bar shows the current row's formula. The description keeps its leading blanks in
    // the grid.
    EXPECT_EQ(p.oStatus->text(), QStringLiteral("57"));
    EXPECT_EQ(model->data(model->index(static_cast<int>(p.oRSBal.RecNo() - 1), 0), Qt::DisplayRole).toString(),
              test::u8q(u8"      VI. Efectivo y otros activos líquidos equivalentes"));

    // A typed amount: the totals above it follow; a total row refuses with a beep.
    p.oBrowse->setFocus();
    QTest::keyClick(p.oBrowse, Qt::Key_Return);
    auto* editor = p.oBrowse->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "900");
    QTest::keyClick(editor, Qt::Key_Return);
    // The event queue is drained twice so that the queued work of the edit has run before the
    // amounts are read.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Traced: typing 900 raises A to 900 while P stays at 850, so the difference is 850 − 900 =
    // −50. An edit does not clear lCalc.
    EXPECT_EQ(importes(p, "A.B.VI").first, 900);
    EXPECT_EQ(importes(p, "A").first, 900);
    EXPECT_EQ(importes(p, "DIF").first, -50);
    EXPECT_TRUE(p.oCalc.lCalc);
    // A is a total row. Return there opens no editor and beeps once, counted through ui.beeps.
    go(p, "A");
    int beeps = ui.beeps;
    QTest::keyClick(p.oBrowse, Qt::Key_Return);
    EXPECT_EQ(ui.beeps, beeps + 1);
    // Calculating again rebuilds every amount from the entries, so the typed 900 is replaced by
    // 850.
    QTest::mouseClick(p.oBtnCalcular, Qt::LeftButton);
    EXPECT_EQ(importes(p, "A.B.VI").first, 850);

    // A right click on an amount shows the accounts behind it.
    go(p, "A.B.VI");
    // The right click on the cash amount lists the accounts behind it, with the cash account and
    // "850,00".
    QRect cell = p.oBrowse->visualRect(model->index(static_cast<int>(p.oRSBal.RecNo() - 1), 1));
    ui.messages.clear();
    emit p.oBrowse->customContextMenuRequested(cell.center());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_NE(ui.last().find("5720000000 ["), std::string::npos);
    EXPECT_NE(ui.last().find("850,00"), std::string::npos);

    // A change of month asks for a new calculation; the integrity check.
    p.oMes->setCurrentIndex(12);
    EXPECT_FALSE(p.oCalc.lCalc);
    p.CheckIntegridad();
    EXPECT_EQ(ui.messages.back().title, "Check integridad de cuentas duplicadas");
    EXPECT_EQ(ui.last(), ansi(u8"No se enontró ningún error"));
    // The page is calculated again before the screenshot, so the saved image shows amounts.
    QTest::mouseClick(p.oBtnCalcular, Qt::LeftButton);
    go(p, "A.B.VI");
    screenshot(&p, "reports_balsit.png");
}

TEST_F(Pages, BalanceSheetReportsAsPdfAndSpreadsheet) {
    auto& p = open<TFldBalSit>("BalSit");
    QTest::mouseClick(p.oBtnCalcular, Qt::LeftButton);

    // The spreadsheet without the transfer: the loss is already in its line, nothing to add.
    std::string written;
    // whenModal runs the callback on the next modal dialog, here the export dialog that
    // ExcelReport opens. Page numbering is disabled for the spreadsheet, and the transfer option
    // starts checked. oAbrir is replaced so the file's path is captured instead of the file being
    // opened.
    test::whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmBalImprimir*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Caption(), ansi(u8"Exportación a Excel de Balance de situación"));
        EXPECT_FALSE(dlg->oEdNumPag->isEnabled());
        EXPECT_TRUE(dlg->oTraspaso->isChecked());
        dlg->oTraspaso->setChecked(false);
        dlg->oAbrir = [&written](const std::string& f) {
            written = f;
            return true;
        };
        dlg->oBtnOk->click();
    });
    // ExcelReport returns after the dialog closes. By then the callback has stored the written
    // path, or left it empty if no file was written.
    p.ExcelReport();
    ASSERT_FALSE(written.empty());
    // An .xlsx is a zip archive. unzip -p prints one member to standard output. Text cells are in
    // sharedStrings.xml and numbers in the sheet's <v> elements.
    std::string strings = run("unzip -p " + quote(written) + " xl/sharedStrings.xml");
    std::string sheet = run("unzip -p " + quote(written) + " xl/worksheets/sheet1.xml");
    EXPECT_NE(strings.find(utf8(u8"Balance de situación")), std::string::npos);
    EXPECT_NE(strings.find("Hasta: diciembre 2024"), std::string::npos);
    // With the transfer off there is no separate loss line. No "Diferencia" line is written
    // either, the difference being zero.
    EXPECT_EQ(strings.find("*) PERDIDA"), std::string::npos);
    EXPECT_NE(strings.find("TOTAL ACTIVO"), std::string::npos);
    EXPECT_EQ(strings.find("Diferencia"), std::string::npos);
    EXPECT_NE(sheet.find("<v>-150</v>"), std::string::npos);  // the loss, a number in its line
    EXPECT_NE(sheet.find("<v>850</v>"), std::string::npos);   // total assets
    // The spreadsheet goes to a path chosen through the dialog, not to outputDir, so it is removed
    // here.
    fs::remove(written);

    // The PDF with the transfer, numbered from the page the dialog proposes.
    TFormPrint::LastPagePrinted(4, kLibroBalances);
    // The dialog is built directly instead of modally, so Informe can return the report to be
    // written as a PDF. SetTipo(1) gives the print variant, as its caption shows. The dataset,
    // month and period are set as the page would set them.
    TFrmBalImprimir dlg(&p);
    dlg.SetTipo(1);
    dlg.oDataset = &p.oRSBal;
    dlg.cMes = p.cMes();
    dlg.nPer = p.nPer();
    dlg.EnsureCreated();
    dlg.show();
    EXPECT_EQ(dlg.Caption(), ansi(u8"Impresión de Balance de situación"));
    EXPECT_EQ(dlg.oEdNumPag->value(), 5);
    auto rep = dlg.Informe(false);
    fs::path pdf = outputDir() / "reports_balsit.pdf";
    ASSERT_TRUE(reportToPdf(*rep, pathToAnsi(pdf)));
    // -layout keeps the columns' placement, and "-" sends the text to standard output. The two
    // page numbers show that numbering starts at 5 and continues on the next page.
    std::string text = run("pdftotext -layout " + quote(pdf.string()) + " -");
    EXPECT_NE(text.find(utf8(u8"Balance de situación")), std::string::npos);
    EXPECT_NE(text.find(utf8(u8"Página: 5")), std::string::npos);
    EXPECT_NE(text.find(utf8(u8"Página: 6")), std::string::npos);  // equity and liabilities on a page of their own
    EXPECT_NE(text.find("Patrimonio neto y pasivo"), std::string::npos);
    EXPECT_NE(text.find("* CIF:"), std::string::npos);
    // Even with the transfer on, no loss line is added: the −150 stays in line VII, as the two
    // checks after this one show.
    EXPECT_EQ(text.find("PERDIDA"), std::string::npos);
    EXPECT_NE(text.find("VII. Resultado del ejercicio"), std::string::npos);
    EXPECT_NE(text.find("-150,00"), std::string::npos);
    // Only page 1 is rendered, at 80 dpi. -singlefile leaves out the page suffix, so the file is
    // named exactly reports_balsit_pdf.png.
    run("pdftoppm -png -r 80 -f 1 -l 1 -singlefile " + quote(pdf.string()) + " " +
        quote((outputDir() / "reports_balsit_pdf").string()));
    EXPECT_TRUE(fs::exists(outputDir() / "reports_balsit_pdf.png"));
}

TEST_F(Pages, ProfitAndLossConfigurationIntegrityAndRestore) {
    auto& p = open<TFldPyG>("PyG");
    EXPECT_EQ(p.Caption(), ansi(u8"Pérdidas y ganancias"));
    EXPECT_EQ(p.cTabla, "PygPyme");
    QTest::mouseClick(p.oBtnCalcular, Qt::LeftButton);
    EXPECT_EQ(importes(p, "4").first, -150);
    EXPECT_EQ(importes(p, "D").first, -150);

    // A row's formula changed through the dialog is stored in the layout table.
    go(p, "4");
    test::whenModal([](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmBalConfig*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Caption(), ansi(u8"Configuración: Aprovisionamientos"));
        EXPECT_TRUE(dlg->oCuentas->isEnabled());
        dlg->oCuentas->setPlainText(QStringLiteral("(601), (602)"));
        dlg->oBtnOk->click();
    });
    p.EditRecordConfig();
    // The change is stored in the layout table at once and shown in the status bar. It clears
    // lCalc, since the amounts on screen are stale.
    EXPECT_EQ(layoutCuentas("PygPyme", "4"), "(601), (602)");
    EXPECT_EQ(p.oStatus->text(), QStringLiteral("(601), (602)"));
    EXPECT_FALSE(p.oCalc.lCalc);

    // Now 6000 lands nowhere: the check calculates and says so.
    ui.messages.clear();
    p.CheckIntegridad();
    EXPECT_EQ(ui.messages.back().title, "Check integridad");
    EXPECT_EQ(ui.last(), "Cuenta 6000000000 no reflejada.\r\n");
    EXPECT_EQ(importes(p, "4").first, 0);

    // The restore puts the default back.
    ui.answers.push_back(true);
    p.Restore();
    EXPECT_EQ(ui.last(), "Proceso realizado correctamente");
    EXPECT_EQ(layoutCuentas("PygPyme", "4").substr(0, 12), "(600), (601)");
    EXPECT_FALSE(p.oCalc.lCalc);
    QTest::mouseClick(p.oBtnCalcular, Qt::LeftButton);
    EXPECT_EQ(importes(p, "4").first, -150);
    screenshot(&p, "reports_pyg.png");

    // The profit-and-loss report in the spreadsheet, without the previous year.
    std::string written;
    // The profit-and-loss dialog has no transfer option. With the previous year left out, no
    // "2023" column heading is written.
    test::whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmPyGImprimir*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->oTraspaso, nullptr);
        dlg->oSinAnterior->setChecked(true);
        dlg->oAbrir = [&written](const std::string& f) {
            written = f;
            return true;
        };
        dlg->oBtnOk->click();
    });
    p.ExcelReport();
    ASSERT_FALSE(written.empty());
    std::string strings = run("unzip -p " + quote(written) + " xl/sharedStrings.xml");
    EXPECT_NE(strings.find("Cuentas de perdidas y ganancias"), std::string::npos);
    EXPECT_NE(strings.find("D) RESULTADO DEL EJERCICIO"), std::string::npos);
    EXPECT_EQ(strings.find("2023"), std::string::npos);
    fs::remove(written);
}

TEST_F(Pages, DescriptionsShowWholeAndABalancedDifferenceIsNotRed) {
    // On the smallest screen the longest description fits its column, the amounts still in view.
    auto& pyg = open<TFldPyG>("PyG");
    QCoreApplication::processEvents();
    // The description is measured in bold, the wider of the two weights the browse may give it.
    QFont bold = pyg.oBrowse->font();
    bold.setBold(true);
    QString widest;
    // The longest description is picked by its number of characters, and its pixel width is then
    // measured.
    for (int i = 0; i < pyg.oBrowse->gridModel()->rowCount(); ++i) {
        QString d = pyg.oBrowse->gridModel()->index(i, 0).data().toString();
        if (d.size() > widest.size()) widest = d;
    }
    EXPECT_TRUE(widest.contains(QStringLiteral("RESULTADO DE EXPLOTACI"))) << widest.toStdString();
    // Column 0 must be at least as wide as that text, and the right edge of column 2 (the previous
    // year) must stay inside the viewport.
    EXPECT_GE(pyg.oBrowse->columnWidth(0), QFontMetrics(bold).horizontalAdvance(widest));
    EXPECT_LE(pyg.oBrowse->columnViewportPosition(2) + pyg.oBrowse->columnWidth(2),
              pyg.oBrowse->viewport()->width());

    // The difference row of the balance sheet is not red at 0,00, before and after calculating.
    auto& bal = open<TFldBalSit>("BalSit");
    // The difference row is not red at zero, both before calculating and after.
    EXPECT_NE(fondo(bal, "DIF"), QColor(Qt::red));
    QTest::mouseClick(bal.oBtnCalcular, Qt::LeftButton);
    EXPECT_EQ(importes(bal, "DIF"), std::make_pair(0.0, 0.0));
    EXPECT_NE(fondo(bal, "DIF"), QColor(Qt::red));
}

// "Establecer como defecto" of a layout writes every row the company's
// layout holds, whatever the grid's filter shows.
TEST_F(Pages, TheLayoutsDefaultsAreEveryRowWhateverTheGridShows) {
    auto& p = open<TFldBalSit>("BalSit");
    TSqliteContaServicios srv;
    auto empresa = srv.NuevaConexion(file);
    ASSERT_TRUE(empresa->Connect());
    // The formula is changed in the company file behind the open page, adding 219. Finding that
    // 219 in General.db shows that SetDefault reads the company's table, not the rows loaded in
    // the grid.
    empresa->Execute("UPDATE BalancePyme SET Cuentas = '20, (280), (290), 219' WHERE Id = 'A.A.I'");
    const std::int64_t filas = empresa->QueryValue("SELECT count(*) FROM BalancePyme").asInteger();
    // The filter on the description column leaves some rows but not all, as the two assertions
    // check.
    p.oBrowse->SetColumnFilter(0, "Inmovilizado");
    ASSERT_GT(p.oRSBal.RecCount(), 0);
    ASSERT_LT(p.oRSBal.RecCount(), filas);
    // The single true answers SetDefault's confirmation.
    ui.answers = {true};
    p.SetDefault();
    EXPECT_EQ(ui.last(), "Proceso realizado correctamente");
    // General.db under the root's Data folder receives the defaults: the same number of rows as
    // the company's table, the DIF row once, and the changed formula.
    auto general = srv.NuevaConexion(pathToAnsi(root.dir.path() / "Data" / "General.db"));
    ASSERT_TRUE(general->Connect());
    EXPECT_EQ(general->QueryValue("SELECT count(*) FROM BalancePyme").asInteger(), filas);
    EXPECT_EQ(general->QueryValue("SELECT Cuentas FROM BalancePyme WHERE Id = 'A.A.I'").asText(),
              "20, (280), (290), 219");
    EXPECT_EQ(general->QueryValue("SELECT count(*) FROM BalancePyme WHERE Id = 'DIF'").asInteger(), 1);
}

TEST_F(Pages, ReadOnlyUsersCannotChangeTheLayout) {
    // The window from SetUp is destroyed before the read-only one is built on the same company.
    window.reset();
    window = std::make_unique<TFrmMain>([] {
        auto srv = std::make_unique<test::TestServicios>();
        srv->readOnly = true;
        return std::make_unique<ContaShellServices>(std::move(srv));
    });
    window->show();
    window->FormInitialize({});
    if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
    auto& p = open<TFldBalSit>("BalSit");
    go(p, "A.A.I");
    ui.messages.clear();
    p.EditRecordConfig();
    p.SetDefault();
    p.Restore();
    // Each of the three layout-changing actions is refused with one "stop" message, and the
    // formula in the file is left as it was.
    ASSERT_EQ(ui.messages.size(), 3u);
    for (const auto& m : ui.messages) EXPECT_EQ(m.kind, "stop");
    EXPECT_EQ(layoutCuentas("BalancePyme", "A.A.I"), "20, (280), (290)");
}

}  // namespace
}  // namespace tallyra
