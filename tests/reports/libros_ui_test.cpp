// The statement page and the books' dialogs offscreen on a real company
// file, driven as a user would: the account typed and left with Tab, the
// dates, A and S, Enter to the daily journal, the whole-statement
// reconciliation; the statements report, the journal book from the daily
// journal ("Todos"), the VAT book from its presets, and the three trial
// balances from the menus, each read back from its PDF (pdftotext, one page
// as PNG, fonts embedded) and its spreadsheet (the sheet XML).
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "core/date.h"
#include "core/text.h"
#include "entries/entriesclasses.h"
#include "entries/fldapuntes.h"
#include "framework/browse.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "framework/reportprint.h"
#include "framework/reportxlsx.h"
#include "masterdata/busquedas.h"
#include "masterdata/masterdata_ui_support.h"
#include "reports/reports_ui_support.h"
#include "reports/fldextracto.h"
#include "reports/frmbalances.h"
#include "reports/frmdiarioprint.h"
#include "reports/frmfacturasprint.h"
#include "reports/librodiario.h"
#include "reports/reportsclasses.h"
#include "services/contaservicios.h"
#include "shell/contashellservices.h"
#include "shell/frmmainmaster.h"
#include "test_support/child.h"
#include "test_support/readback.h"
#include "test_support/tempdir.h"

namespace tallyra {
namespace {

namespace fs = std::filesystem;
using test::u8s;

// Where a dialog's reports go in the test: PDF files (and the first page of
// the first one as PNG) or spreadsheets in the output folder.
struct Salidas {
    // Holds what each report sent through this test's output callback produced: its file and the
    // first and last page the report reports. The three vectors grow together, one entry per
    // report, in the order the reports were written.
    explicit Salidas(std::string n) : nombre(std::move(n)) {}
    std::string nombre;
    std::vector<fs::path> ficheros;
    // Parallel to ficheros: entry i holds firstPage() and lastPage() of the report that wrote
    // ficheros[i]. This lets a test check where each journal started, for example 1, 3, 5, 7 when
    // printing both sides.
    std::vector<int> primeras, ultimas;
    // The lambda captures this, so the Salidas must outlive every dialog that keeps the callback.
    // In the journal test the callback is set once and is still used for a second report from the
    // same dialog. Output type 3 is taken as a spreadsheet; any other type gives a PDF.
    std::function<bool(TReport&, int)> funcion() {
        return [this](TReport& rep, int tipo) {
            // Files are numbered by how many came before. A first PDF is "books_diario_1.pdf"; a
            // later spreadsheet from the same Salidas becomes "books_diario_5.xlsx". Reports
            // written one after another therefore never overwrite each other.
            fs::path f = test::outputDir() / (nombre + "_" + std::to_string(ficheros.size() + 1) +
                                              (tipo == 3 ? ".xlsx" : ".pdf"));
            bool ok = tipo == 3 ? writeReportXlsx(rep.ToExcel(qtReportMetrics()), f.string())
                                : reportToPdf(rep, f.string());
            // Only the first PDF is rendered, its page 1 at 60 dpi. With -singlefile, pdftoppm
            // writes it to "<nombre>.png" in the output folder rather than adding a page suffix.
            if (tipo != 3 && ficheros.empty())
                test::run("pdftoppm -png -r 60 -f 1 -l 1 -singlefile " + test::quote(f) + " " +
                          test::quote(test::outputDir() / nombre));
            // The file is recorded even when writing failed. The returned ok is what tells the
            // dialog whether the report went out.
            ficheros.push_back(f);
            primeras.push_back(rep.firstPage());
            ultimas.push_back(rep.lastPage());
            return ok;
        };
    }
    // Joins the pages of the i-th file, each followed by a form feed, so a test can search all
    // pages at once. at() throws when fewer than i+1 reports were written.
    std::string texto(std::size_t i) const {
        std::string all;
        for (const std::string& p : test::pdfPages(ficheros.at(i))) all += p + "\f";
        return all;
    }
};

// Every font embedded, and nothing a reader complains of.
bool fuentesIncrustadas(const fs::path& pdf) {
    // A non-fatal check: a reader complaint is reported against the file name, but the font check
    // below still runs and decides the return value.
    EXPECT_EQ(test::readerComplaints(pdf), "") << pdf.filename();
    std::string out = test::run("pdffonts " + test::quote(pdf));
    std::istringstream in(out);
    std::string line;
    int fuentes = 0;
    // The first two lines of pdffonts output are its column header and the dashed rule under it,
    // so neither counts as a font.
    std::getline(in, line);
    std::getline(in, line);
    while (std::getline(in, line)) {
        ++fuentes;
        // Each remaining row is one font. A row with no " yes " field anywhere fails the whole
        // check at once.
        if (line.find(" yes ") == std::string::npos) return false;
    }
    // A PDF listing no fonts at all also fails, so an empty or unreadable file cannot pass by
    // having nothing to check.
    return fuentes > 0;
}

// The fixture's company lines come from lineas(); key presses go through pulsa(). The rest
// (window, db, linea, texto, valor, settle) comes from test::ReportsUi.
class LibrosUi : public test::ReportsUi {
protected:
    // Five entries, each a balanced debit and credit pair. Account 5720000000 ends the year with
    // 1.000 + 121 = 1.121 debited and 300 credited, a difference of 821. The statement test reads
    // back these figures.
    void lineas() override {
        linea(1, "A", "2024-01-01", "5720000000", "D", 1000, "Asiento de apertura");
        linea(1, "A", "2024-01-01", "1000000000", "H", 1000, "Asiento de apertura");
        linea(2, "1", "2024-03-10", "4300000000", "D", 121, "Factura 7");
        linea(2, "1", "2024-03-10", "7000000000", "H", 121, "Factura 7");
        linea(3, "1", "2024-08-05", "5720000000", "D", 121, "Cobro factura 7");
        linea(3, "1", "2024-08-05", "4300000000", "H", 121, "Cobro factura 7");
        linea(4, "2", "2024-09-01", "6000000000", "D", 300, "Compra");
        linea(4, "2", "2024-09-01", "5720000000", "H", 300, "Compra");
        linea(5, "R", "2024-12-31", "7000000000", "D", 121, "Regularizacion");
        linea(5, "R", "2024-12-31", "1290000000", "H", 121, "Regularizacion");
        // Only entry 3, the collection, gets Color 2. That leaves the other entries with their
        // default colour.
        db->Execute("UPDATE Apuntes SET Color = 2 WHERE Asiento = 3");
        // Both lines of entry 4 start reconciled, so the bank has one reconciled line of three
        // before the whole-statement reconciliation. Afterwards the count of its reconciled lines
        // is 2.
        db->Execute("UPDATE Apuntes SET Punteo = 1 WHERE Asiento = 4");
    }
    // settle() after the click lets the page finish what the key started, such as moving to
    // another account or opening a page, before the caller asserts on it.
    static void pulsa(QWidget* w, Qt::Key key) {
        QTest::keyClick(w, key);
        settle();
    }
};

// Opens the statement page through its command, then drives it only through its controls and the
// browse's keys. Each step starts from the state the previous one left, so the steps cannot be
// reordered.
TEST_F(LibrosUi, TheStatementPageOpensAnAccountsYearAndWalksFromIt) {
    ASSERT_TRUE(window->RunCommand("Extractos"));
    auto* p = dynamic_cast<TFldExtracto*>(window->oFolder->currentWidget());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Caption(), "Extracto");
    EXPECT_EQ(p->oDtDesde->GetDate(), dayNumber(2024, 1, 1));
    EXPECT_EQ(p->oDtHasta->GetDate(), dayNumber(2024, 12, 31));
    settle();
    // The code, widened and looked up when left with Tab.
    test::typeAndTab(p->oEdCodigo, QStringLiteral("5720"));
    EXPECT_EQ(p->oEdCodigo->GetText(), "5720000000");
    EXPECT_FALSE(texto(p->oNoNombre).empty());
    // The page's dataset, held by reference. It is re-read after each change of account or date,
    // as the changing counts below show.
    DataSet& ds = p->oExtracto->oRSMain;
    ASSERT_EQ(ds.RecCount(), 4);
    EXPECT_EQ(texto(p->oTotDebe), "1.121,00");
    EXPECT_EQ(texto(p->oTotHaber), "300,00");
    EXPECT_EQ(texto(p->oDiferencia), "821,00");
    EXPECT_EQ(p->oDiferencia->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    test::screenshot(window.get(), "books_extracto.png");

    // From 1 July: the first half-year in the first row, the difference red.
    test::typeAndTab(p->oDtDesde, QStringLiteral("01-07-2024"));
    // From 1 July the three rows are the previous balance plus the two later lines. The previous
    // balance is 1.000, the only movement before July. The difference counts only July onwards:
    // 121 − 300 = −179.
    ASSERT_EQ(ds.RecCount(), 3);
    ds.GoTop();
    EXPECT_EQ(ds.FieldGet("CONCEPTO").asText(), "Saldo anterior ...");
    EXPECT_DOUBLE_EQ(ds.FieldGet("SALDO").asNumber(), 1000);
    EXPECT_EQ(texto(p->oDiferencia), "-179,00");
    EXPECT_EQ(p->oDiferencia->palette().color(QPalette::WindowText), QColor(255, 0, 0));

    // S and A in the grid: the next and previous accounts with lines after July.
    p->oBrowse->setFocus();
    // The grid must hold the focus for S and A to reach the page. 4300000000 has a line on 5
    // August yet is skipped by S, because S moves forward from 5720 to 6000.
    pulsa(p->oBrowse, Qt::Key_S);
    EXPECT_EQ(p->oEdCodigo->GetText(), "6000000000");
    pulsa(p->oBrowse, Qt::Key_A);
    EXPECT_EQ(p->oEdCodigo->GetText(), "5720000000");

    // Reconciling the whole statement: the one unreconciled line of an entry.
    // No progress box may stand over the question (its "Cancelar" would sit
    // on "Sí"), and the end says what was done.
    {
        // Records whether any top-level progress dialog exists at the moment the yes/no question
        // is asked. It then answers as the plain recording interaction would.
        struct MiraProgreso : RecordingInteraction {
            bool progresoEnPregunta = false;
            bool yesNo(std::string_view text, std::string_view title) override {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (qobject_cast<QProgressDialog*>(w)) progresoEnPregunta = true;
                return RecordingInteraction::yesNo(text, title);
            }
        } mira;
        // One queued answer: yes to the single confirmation the reconciliation asks.
        mira.answers = {true};
        // setInteraction returns the interaction it replaces. It is put back before any ASSERT, so
        // a failing assertion cannot leave the local object installed after it goes out of scope.
        Interaction* antes = setInteraction(&mira);
        const bool ok = window->oExpBar->oOpOther->Click("Extracto completo");
        setInteraction(antes);
        ASSERT_TRUE(ok);
        EXPECT_FALSE(mira.progresoEnPregunta);
        EXPECT_EQ(mira.last(), "1 apunte conciliado");
    }
    // Two of the bank's three lines are reconciled now: the one from entry 4 and the one just
    // done.
    EXPECT_EQ(valor("SELECT COUNT(*) FROM Apuntes WHERE Cuenta = '5720000000' AND Punteo = 1"), "2");

    // Enter on the collection: its day in the daily journal.
    p->oBrowse->setFocus();
    // The period still starts on 1 July, so record 2 is the 5 August collection. In the zero-based
    // grid model that is row 1; both the dataset and the grid are moved there before Enter.
    ds.GoTo(2);
    p->oBrowse->setCurrentIndex(p->oBrowse->model()->index(1, 1));
    pulsa(p->oBrowse, Qt::Key_Return);
    auto* d = dynamic_cast<TFldApuntes*>(window->oFolder->currentWidget());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->oCboTipo->GetText(), "1");
    EXPECT_EQ(d->oDatFecha->GetDate(), dayNumber(2024, 8, 5));
    // The daily journal page opens on journal 1 and 5 August, where only entry 3's two lines lie.
    EXPECT_EQ(d->oDiario->oRSMain.RecCount(), 2);
}

// 2.500 extra bank lines make the statement large enough to be read in parts. The totals and the
// last line are checked against figures computed from the inserted data.
TEST_F(LibrosUi, ABusyAccountsStatementShowsItsFirstLinesAndReadsOn) {
    // 2,500 more lines of the bank on 1 October: 1,00 in, 0,50 out by turns.
    db->Execute("INSERT INTO Apuntes (Asiento, Diario, Fecha, Cuenta, Tipo, Importe, Concepto) "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2500) "
                "SELECT 100 + i, '1', '2024-10-01', '5720000000', CASE WHEN i % 2 = 1 THEN 'D' ELSE 'H' END, "
                "CASE WHEN i % 2 = 1 THEN 1 ELSE 0.5 END, 'Movimiento ' || i FROM n");
    ASSERT_TRUE(window->RunCommand("Extractos"));
    auto* p = dynamic_cast<TFldExtracto*>(window->oFolder->currentWidget());
    ASSERT_NE(p, nullptr);
    settle();
    test::typeAndTab(p->oEdCodigo, QStringLiteral("5720"));
    DataSet& ds = p->oExtracto->oRSMain;
    // The first lines at once; the totals are the whole year's all the same.
    EXPECT_LT(ds.RecCount(), 2504);
    // The totals add the new lines to the fixture's: debit 1.121 + 1.250 = 2.371, credit 300 + 625
    // = 925, difference 1.446. They do not depend on how many rows are loaded.
    EXPECT_EQ(texto(p->oTotDebe), "2.371,00");
    EXPECT_EQ(texto(p->oTotHaber), "925,00");
    EXPECT_EQ(texto(p->oDiferencia), "1.446,00");
    // The last line: every line read, the running balance carried to it.
    p->oBrowse->setFocus();
    // The menu caption is written in UTF-8 and passed through ansi() before the lookup, as the
    // other captions in this file are.
    ASSERT_TRUE(window->oExpBar->oOpManten->Click(ansi(u8"Ir al último registro")));
    settle();
    EXPECT_EQ(ds.RecCount(), 2504);
    EXPECT_EQ(ds.RecNo(), 2504);
    EXPECT_EQ(ds.FieldGet("CONCEPTO").asText(), "Movimiento 2500");
    // The running balance of the last row equals the year's difference. The balance was therefore
    // carried through every row read after the first batch.
    EXPECT_DOUBLE_EQ(ds.FieldGet("SALDO").asNumber(), 1446);
    EXPECT_EQ(p->oBrowse->currentIndex().row(), 2503);
    // Recomputing the totals once every row is loaded must give the same difference as the first,
    // partial load.
    p->CalculaTotales();
    EXPECT_EQ(texto(p->oDiferencia), "1.446,00");
}

TEST_F(LibrosUi, TheStatementsReportFromThePage) {
    ASSERT_TRUE(window->RunCommand("Extractos"));
    auto* p = dynamic_cast<TFldExtracto*>(window->oFolder->currentWidget());
    ASSERT_NE(p, nullptr);
    // Puts the page on the bank account directly instead of typing the code.
    p->VerCuenta("5720000000", "Bancos");
    Salidas pdf{"books_extractos"};
    // whenModal registers the handler before the call that opens the dialog (PreviewReport below).
    // The handler runs inside the dialog's modal loop and must close it with OK.
    test::whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TFrmExtractoPrint*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Caption(), ansi(u8"Previsualización de Extractos"));
        EXPECT_EQ(dlg->oEdCodigoIni->GetText(), "5720000000");
        EXPECT_EQ(dlg->oEdNumPag->value(), 1);
        // A range code that is no account stays, with "<ULTIMA>" (the selector cancelled).
        Selectores* selectores = setSelectores(nullptr);
        test::typeAndTab(dlg->oEdCodigoFin, QStringLiteral("59"));
        setSelectores(selectores);
        EXPECT_EQ(dlg->oEdCodigoFin->GetText(), "59");
        EXPECT_EQ(fromQString(dlg->oNoNombreFin->text()), "<ULTIMA>");
        // Starting at 4300 makes the range reach 4300000000 and 5720000000 but not 6000 or 7000.
        // That matches the two pages asserted below.
        test::typeAndTab(dlg->oEdCodigoIni, QStringLiteral("4300"));
        test::screenshot(dlg, "books_extracto_print.png");
        dlg->oSalida.salida = pdf.funcion();
        QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    });
    p->PreviewReport();
    ASSERT_EQ(pdf.ficheros.size(), 1u);
    EXPECT_TRUE(fuentesIncrustadas(pdf.ficheros[0]));
    std::vector<std::string> paginas = test::pdfPages(pdf.ficheros[0]);
    ASSERT_EQ(paginas.size(), 2u);  // 4300 and 5720, each on its page
    EXPECT_NE(paginas[0].find("*** 4300000000 "), std::string::npos) << paginas[0];
    EXPECT_NE(paginas[1].find("*** 5720000000 "), std::string::npos) << paginas[1];
    EXPECT_NE(paginas[1].find("SALDOS ANTERIORES ..."), std::string::npos);
    EXPECT_NE(paginas[1].find("TOTAL GENERAL ..."), std::string::npos);
    // 1.121,00 is the bank's year debit, the same figure as on the statement page.
    EXPECT_NE(paginas[1].find("1.121,00"), std::string::npos) << paginas[1];
    EXPECT_NE(paginas[1].find(u8s(u8"Página: 2")), std::string::npos);
    EXPECT_EQ(mainForm()->nPrnPage, 0);  // a preview uses up no page numbers

    // The spreadsheet: no page break, the previous balances as text rows.
    test::whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TFrmExtractoPrint*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->oChkSalto->isChecked());
        EXPECT_FALSE(dlg->oChkSalto->isEnabled());
        dlg->oSalida.salida = pdf.funcion();
        QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    });
    p->ExcelReport();
    ASSERT_EQ(pdf.ficheros.size(), 2u);
    test::XlsxSheet hoja = test::readXlsx(pdf.ficheros[1]);
    bool saldos = false;
    for (auto& [pos, c] : hoja.cells)
        if (c.text == "Saldos anteriores ...") {
            saldos = true;
            EXPECT_EQ(pos.second, "C");
            const test::XlsxCell* debe = hoja.at(pos.first, "D");
            ASSERT_NE(debe, nullptr);
            EXPECT_FALSE(debe->isString);
        }
    EXPECT_TRUE(saldos);
}

TEST_F(LibrosUi, TheJournalBookFromTheDailyJournalPrintsEveryJournalInOrder) {
    window->RunCommand("Apuntes");
    auto* d = dynamic_cast<TFldApuntes*>(window->oFolder->currentWidget());
    ASSERT_NE(d, nullptr);
    Salidas pdf{"books_diario"};
    test::whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TFrmDiarioPrint*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Caption(), ansi(u8"Previsualización de diarios"));
        dlg->oDtFecIni->SetDate(dayNumber(2024, 1, 1));
        dlg->oDtFecFin->SetDate(dayNumber(2024, 12, 31));
        dlg->oCboDiario->setCurrentIndex(dlg->oCboDiario->findText(QStringLiteral("Todos")));
        dlg->oChkSubFecha->setChecked(true);
        dlg->oChkAsiento->setChecked(true);
        // Says the printer prints both sides. Each journal then starts on an odd page: 1, 3, 5, 7
        // for four journals of one or two pages each.
        dlg->lDuplex = [] { return true; };
        test::screenshot(dlg, "books_diario_print.png");
        dlg->oSalida.salida = pdf.funcion();
        QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    });
    d->PreviewReport();
    // A, 1, 2 and R, each a report starting on a front page.
    ASSERT_EQ(pdf.ficheros.size(), 4u);
    EXPECT_EQ(pdf.primeras, (std::vector<int>{1, 3, 5, 7}));
    // The empty titles for journals 1 and 2 always match, since find("") returns 0. Only the
    // opening and year-end journals are checked by title.
    const char* titulos[] = {"APERTURA", "", "", "REGULARIZACI"};
    for (std::size_t i = 0; i < 4; ++i) {
        std::string t = pdf.texto(i);
        EXPECT_NE(t.find("*** LIBRO DIARIO "), std::string::npos) << t;
        EXPECT_NE(t.find(titulos[i]), std::string::npos) << t;
        EXPECT_NE(t.find("Total general..."), std::string::npos);
        EXPECT_TRUE(fuentesIncrustadas(pdf.ficheros[i]));
    }
    // File 1 is journal 1, holding the March invoice and the August collection.
    std::string uno = pdf.texto(1);
    EXPECT_NE(uno.find("Total Fecha: 10-03-2024"), std::string::npos) << uno;
    EXPECT_NE(uno.find("Cobro factura 7"), std::string::npos);
    // A preview uses up no page numbers.
    EXPECT_EQ(TFormPrint::FirstPage(kLibroDiario), 1);

    // The same dialog again, with its settings: the spreadsheet of journal 1.
    test::whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TFrmDiarioPrint*>(w);
        ASSERT_NE(dlg, nullptr);
        // The check box set in the first run is still on, and the page number is again 1 because a
        // preview used none.
        EXPECT_TRUE(dlg->oChkSubFecha->isChecked());
        EXPECT_EQ(dlg->oEdNumPag->value(), 1);
        dlg->oCboDiario->setCurrentIndex(0);
        // No callback is set here, yet the fifth file lands in the same Salidas. The callback from
        // the first opening is still in use.
        QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    });
    d->ExcelReport();
    ASSERT_EQ(pdf.ficheros.size(), 5u);
    test::XlsxSheet hoja = test::readXlsx(pdf.ficheros[4]);
    bool total = false;
    for (auto& [pos, c] : hoja.cells)
        if (c.text == "Total Fecha: 05-08-2024") {
            total = true;
            const test::XlsxCell* debe = hoja.at(pos.first, "E");
            ASSERT_NE(debe, nullptr);
            // Journal 1 on 5 August has one debit of 121. It must be written as a number in column
            // E, not as text.
            EXPECT_EQ(debe->text, "121");
            EXPECT_FALSE(debe->isString);
        }
    EXPECT_TRUE(total);
}

// A letter journal made in the catalogue is chosen on the daily journal page
// (a key on its list) with its entries shown, and "Todos" prints it after
// the numbered journals and before the year-end ones, as it prints journal
// 2, which lines carry though the catalogue lacks it.
TEST_F(LibrosUi, ALetterJournalIsChosenOnTheDailyJournalAndPrintedInTodos) {
    // The catalogue names only X. Journal 2 comes from the fixture's lines alone, yet it must
    // still be offered and printed.
    db->Execute("INSERT INTO Diarios (Codigo, Nombre) VALUES ('X', 'Bancos')");
    linea(6, "X", "2024-10-01", "5720000000", "D", 50, "Traspaso");
    linea(6, "X", "2024-10-01", "6000000000", "H", 50, "Traspaso");
    window->RunCommand("Apuntes");
    auto* d = dynamic_cast<TFldApuntes*>(window->oFolder->currentWidget());
    ASSERT_NE(d, nullptr);
    std::vector<std::string> tipos;
    for (int i = 0; i < d->oCboTipo->count(); ++i) tipos.push_back(fromQString(d->oCboTipo->itemText(i)));
    // The list holds the journals from lines and from the catalogue, with X last. The key X then
    // picks it on the combo.
    EXPECT_EQ(tipos, (std::vector<std::string>{"1", "2", "A", "C", "M", "R", "X"}));
    test::typeAndTab(d->oDatFecha, QStringLiteral("01-10-2024"));
    QTest::keyClick(d->oCboTipo, Qt::Key_X);
    settle();
    EXPECT_EQ(d->oCboTipo->GetText(), "X");
    DataSet& ds = d->oDiario->oRSMain;
    // On 1 October journal X holds just the two lines of entry 6.
    ASSERT_EQ(ds.RecCount(), 2);
    EXPECT_EQ(ds.FieldGet("CONCEPTO").deref().asText(), "Traspaso");

    Salidas pdf{"books_diario_letra"};
    test::whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TFrmDiarioPrint*>(w);
        ASSERT_NE(dlg, nullptr);
        // The page's journal is the one proposed, with its name.
        EXPECT_EQ(dlg->oCboDiario->GetText(), "X-Bancos");
        dlg->oDtFecIni->SetDate(dayNumber(2024, 1, 1));
        dlg->oDtFecFin->SetDate(dayNumber(2024, 12, 31));
        dlg->oCboDiario->setCurrentIndex(dlg->oCboDiario->findText(QStringLiteral("Todos")));
        dlg->oSalida.salida = pdf.funcion();
        QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    });
    d->PreviewReport();
    ASSERT_EQ(pdf.ficheros.size(), 5u);
    // Five reports in order: opening, journal 1 (the invoice), journal 2 (the purchase), X under
    // its catalogue name, then year-end.
    const char* titulos[] = {"APERTURA", "Factura 7", "Compra", "LIBRO DIARIO BANCOS", "REGULARIZACI"};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_NE(pdf.texto(i).find(titulos[i]), std::string::npos) << i;
    EXPECT_NE(pdf.texto(3).find("Traspaso"), std::string::npos);
}

// A journal dialog opened afresh proposes the page after the journal's last
// printed one, raised to an odd page when the printer prints both sides.
TEST_F(LibrosUi, AFreshJournalDialogStartsOnAFrontWhenThePrinterPrintsBothSides) {
    // ultima is the journal's last printed page and tipo the output type. propuesta is the first
    // page the dialog must offer.
    struct Case {
        int ultima;
        bool duplex;
        int tipo;
        int propuesta;
    } casos[] = {{0, true, 1, 1}, {6, true, 1, 7}, {7, true, 1, 9}, {7, false, 1, 8}, {7, true, 3, 8}};
    for (const Case& c : casos) {
        SCOPED_TRACE(std::to_string(c.ultima) + (c.duplex ? " duplex" : "") + " tipo " + std::to_string(c.tipo));
        // The last printed page is shared state read when the dialog opens. It is set before each
        // construction and reset to 0 at the end, so later tests start on page 1.
        TFormPrint::LastPagePrinted(c.ultima, kLibroDiario);
        TFrmDiarioPrint dlg(window.get());
        dlg.SetTipo(c.tipo);
        // Captures the case by reference. It is valid because the dialog is closed and destroyed
        // within the same loop pass.
        dlg.lDuplex = [&c] { return c.duplex; };
        dlg.show();
        ASSERT_NE(dlg.oEdNumPag, nullptr);
        EXPECT_EQ(dlg.oEdNumPag->value(), c.propuesta);
        dlg.close();
    }
    TFormPrint::LastPagePrinted(0, kLibroDiario);
}

// No printer on the machine (offscreen, no print queue): "Imprimir" writes
// the journal book to the PDF file the user names, every page of it.
TEST_F(LibrosUi, TheJournalBookPrintedWithoutAPrinterGoesToAPdfFile) {
    // The test needs a machine with no print queue, since "Imprimir" then falls back to a PDF
    // file.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "a printer is installed";
    // Sixty two-line entries in one transaction push journal 1 to at least three pages.
    db->BeginTrans();
    for (int i = 0; i < 60; ++i) {
        linea(10 + i, "1", "2024-05-02", "6000000000", "D", 10 + i, "Gasto de mayo");
        linea(10 + i, "1", "2024-05-02", "5720000000", "H", 10 + i, "Gasto de mayo");
    }
    db->CommitTrans();
    // Clearing the chosen printer leaves nothing to print to except a file.
    window->cPrinter.clear();
    window->RunCommand("Apuntes");
    auto* d = dynamic_cast<TFldApuntes*>(window->oFolder->currentWidget());
    ASSERT_NE(d, nullptr);
    const fs::path pdf = test::outputDir() / "books_diario_sin_impresora.pdf";
    fs::remove(pdf);
    std::string titulo;
    test::whenModal([&](QWidget* w) {
        auto* dlg = qobject_cast<TFrmDiarioPrint*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Caption(), ansi(u8"Impresión de diarios"));
        dlg->oDtFecIni->SetDate(dayNumber(2024, 1, 1));
        dlg->oDtFecFin->SetDate(dayNumber(2024, 12, 31));
        dlg->oCboDiario->setCurrentIndex(0);
        // Arranges for the save dialog that the print opens to be answered with this path, and
        // stores its title in titulo.
        test::answerSaveDialog(pdf, &titulo);
        QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
    });
    d->PrintReport();
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    EXPECT_EQ(titulo, "Guardar como PDF");
    ASSERT_TRUE(fs::exists(pdf));
    std::vector<std::string> paginas = test::pdfPages(pdf);
    ASSERT_GE(paginas.size(), 3u);
    const std::string n = std::to_string(paginas.size());
    // pdfinfo's page count must match the pages pdftotext read. The loop skips
    // whitespace-separated tokens until "Pages:" and takes the next token.
    std::istringstream info(test::run("pdfinfo " + test::quote(pdf)));
    std::string campo, paginasInfo;
    while (info >> campo && campo != "Pages:") {
    }
    info >> paginasInfo;
    EXPECT_EQ(paginasInfo, n);
    // The last page: the last entry, the grand total (121 + 121 + 10 + ... + 69) and its number.
    const std::string& ultima = paginas.back();
    EXPECT_NE(ultima.find("Cobro factura 7"), std::string::npos) << ultima;
    EXPECT_NE(ultima.find("Total general..."), std::string::npos) << ultima;
    // Journal 1's grand total: 121 + 121 for the invoice and collection, plus 10 + … + 69 = 60 ×
    // 79 / 2 = 2.370, giving 2.612.
    EXPECT_NE(ultima.find("2.612,00"), std::string::npos) << ultima;
    EXPECT_NE(ultima.find(u8s(u8"Página: ") + n), std::string::npos) << ultima;
    EXPECT_TRUE(fuentesIncrustadas(pdf));
    // Printed: the journal goes on from its last page; the other books keep theirs.
    EXPECT_EQ(TFormPrint::FirstPage(kLibroDiario), static_cast<int>(paginas.size()) + 1);
    EXPECT_EQ(TFormPrint::FirstPage(kLibroIvaRepercutido), 1);
    EXPECT_EQ(TFormPrint::FirstPage(kLibroBalances), 1);
    EXPECT_EQ(TFormPrint::FirstPage(), 1);
}

// The journal book's pages do not depend on the machine's fonts: laid out
// by a program that sees none of them (an empty font configuration, in a
// process of its own) it has the same pages and text as here, its fonts
// the ones the program carries.
TEST_F(LibrosUi, TheJournalBookHasTheSamePagesWithoutTheMachinesFonts) {
    db->BeginTrans();
    for (int i = 0; i < 150; ++i) {
        // Days cycle 1 to 30 with a leading zero below 10. For example, i = 8 gives "2024-06-09"
        // and i = 9 gives "2024-06-10".
        const std::string fecha = "2024-06-" + std::string(i % 30 < 9 ? "0" : "") + std::to_string(i % 30 + 1);
        const std::string concepto = "Factura " + std::to_string(1000 + i * 37) +
                                     (i % 3 ? " de Suministros y Material de Oficina Reunidos del Levante" : " cobro");
        // Amounts are 10.5 × i + 1, from 1 for i = 0 up to 1.565,5 for i = 149.
        linea(100 + i, "1", fecha.c_str(), "6000000000", "D", 10.5 * i + 1, concepto.c_str());
        linea(100 + i, "1", fecha.c_str(), "5720000000", "H", 10.5 * i + 1, concepto.c_str());
    }
    db->CommitTrans();
    // Builds journal 1's book straight from the service and the report code, with no dialog, so
    // both processes lay out the same report.
    auto escribe = [](const fs::path& pdf) {
        OpcionesDiario o;
        o.empresa = ReportCompany{"ACME S.L.", "B12345678", 2024};
        o.nombreDiario = "General";
        o.desde = dayNumber(2024, 1, 1);
        o.hasta = dayNumber(2024, 12, 31);
        o.subFecha = true;
        std::unique_ptr<TReport> r = informeDiario(OSRV->ListadoDiario(o.desde, o.hasta, "1"), o);
        return reportToPdf(*r, pdf.string());
    };
    // Set only in the child that this test starts. There it writes the PDF to the given path and
    // ends, leaving the comparison to the parent.
    if (const char* salida = std::getenv("TALLYRA_TEST_DIARIO_PDF")) {
        // The process without fonts: none of the machine's, only the carried.
        EXPECT_FALSE(QFontDatabase::families().contains(QStringLiteral("DejaVu Sans")));
        ASSERT_TRUE(escribe(salida));
        return;
    }
    TempDir dir;
    const fs::path conf = dir.path() / "fonts.conf";
    // A font configuration with a cache folder and no font directories. Under it fontconfig finds
    // none of the machine's fonts.
    std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                           "<fontconfig><cachedir>" << (dir.path() / "cache").string() << "</cachedir></fontconfig>\n";
    const fs::path aqui = test::outputDir() / "books_diario_fuentes_maquina.pdf";
    const fs::path sinFuentes = test::outputDir() / "books_diario_sin_fuentes.pdf";
    fs::remove(sinFuentes);
    ASSERT_TRUE(escribe(aqui));
    // Runs this same test in a child process with the empty configuration and the output path in
    // its environment. Qt in the child then starts without the machine's fonts.
    const pid_t hijo = test::spawnChildTest(
        "LibrosUi.TheJournalBookHasTheSamePagesWithoutTheMachinesFonts",
        {{"FONTCONFIG_FILE", conf.string()}, {"TALLYRA_TEST_DIARIO_PDF", sinFuentes.string()}});
    ASSERT_EQ(test::waitChild(hijo), 0);
    const std::vector<std::string> esperadas = test::pdfPages(aqui), paginas = test::pdfPages(sinFuentes);
    ASSERT_GE(esperadas.size(), 3u);
    ASSERT_EQ(paginas.size(), esperadas.size());
    // Stops at the first differing page and prints both versions, so a failure shows one page, not
    // all.
    for (std::size_t i = 0; i < paginas.size(); ++i)
        if (paginas[i] != esperadas[i]) {
            ADD_FAILURE() << "page " << i + 1 << " differs:\n" << paginas[i] << "\n-- here --\n" << esperadas[i];
            break;
        }
    for (const fs::path& pdf : {aqui, sinFuentes}) {
        SCOPED_TRACE(pdf.filename().string());
        const std::string fuentes = test::run("pdffonts " + test::quote(pdf));
        // The carried narrow sans must appear twice in each file, as the regular and the bold
        // face.
        EXPECT_EQ(test::occurrences(fuentes, "LiberationSansNarrow"), 2) << fuentes;  // regular and bold
        EXPECT_TRUE(fuentesIncrustadas(pdf)) << fuentes;
    }
}

TEST_F(LibrosUi, TheVatBookFromTheInvoiceListsPresets) {
    // One client and one VAT-on-collection invoice: base 100 plus VAT 21 = 121, the March invoice
    // of entry 2.
    db->Execute("INSERT INTO Terceros (Codigo, Nombre, Cif, CifPais) VALUES (1, 'Cliente Uno SL', 'B11111111', 'ES')");
    db->Execute(
        "INSERT INTO Facturas (Asiento, Tipo, Fecha, FechaOP, NumDoc, Sujeto, Concepto, CodIva1, Base1, Iva1, Rec1, "
        "CriterioCaja, FPagoID) VALUES (2, 'R', '2024-03-10', '2024-03-10', 'E-7', 1, 'Factura 7', 1, 100, 21, 0, 1, 2)");
    // Two collections of 60,50, on 5 August and 5 September against entries 3 and 4, make up the
    // 121. The report must list them as payments.
    ASSERT_EQ(OSRV->NuevoCriterioCaja(2, dayNumber(2024, 8, 5), 60.50, 3), TContaServicios::ResultadoCaja::Grabado);
    ASSERT_EQ(OSRV->NuevoCriterioCaja(2, dayNumber(2024, 9, 5), 60.50, 4), TContaServicios::ResultadoCaja::Grabado);
    Salidas pdf{"books_libro_iva"};
    // The dialog is created with the window as parent and deleted explicitly once its modal run
    // ends. QPointer lets the test see if it is gone.
    QPointer<TForm> dlg(createDialog("FacturasPrint", window.get()));
    ASSERT_NE(dlg, nullptr);
    // Properties set before showing become the dialog's starting values. The handler checks them
    // once the dialog is up.
    dlg->setProperty("nRadTipo", 2);
    dlg->setProperty("dFecIni", dayNumber(2024, 1, 1));
    dlg->setProperty("dFecFin", dayNumber(2024, 6, 30));
    auto* f = qobject_cast<TFrmFacturasPrint*>(dlg.data());
    ASSERT_NE(f, nullptr);
    test::whenModal([&](QWidget*) {
        EXPECT_EQ(f->oRadTipo->GetOption(), 2);
        EXPECT_EQ(f->oDtFecFin->GetDate(), dayNumber(2024, 6, 30));
        // The third quarter's link; the party order takes the date boxes away.
        f->SetRangoFechas(3);
        EXPECT_EQ(f->oDtFecIni->GetDate(), dayNumber(2024, 7, 1));
        EXPECT_EQ(f->oDtFecFin->GetDate(), dayNumber(2024, 9, 30));
        f->SetRangoFechas(1);
        // The end is widened to 31 December so it falls after both payments.
        f->oDtFecFin->SetDate(dayNumber(2024, 12, 31));
        // Party order disables the date subtotal. The party page break is allowed only once the
        // party subtotal is on.
        f->oRadOrden->SetOption(2);
        EXPECT_FALSE(f->oChkSubFecha->isEnabled());
        EXPECT_TRUE(f->oChkSubTer->isEnabled());
        EXPECT_FALSE(f->oChkSaltoTer->isEnabled());
        f->oChkSubTer->setChecked(true);
        EXPECT_TRUE(f->oChkSaltoTer->isEnabled());
        // A spreadsheet output disables the page number; back to output 1 it is enabled again.
        f->oRadSalida->SetOption(3);
        EXPECT_FALSE(f->oEdNumPag->isEnabled());
        f->oRadSalida->SetOption(1);
        EXPECT_TRUE(f->oEdNumPag->isEnabled());
        test::screenshot(f, "books_libro_iva_print.png");
        f->oSalida.salida = pdf.funcion();
        QTest::mouseClick(f->oBtnOk, Qt::LeftButton);
    });
    dlg->ShowModal();
    delete dlg.data();
    ASSERT_EQ(pdf.ficheros.size(), 1u);
    std::string t = pdf.texto(0);
    EXPECT_NE(t.find("*** LIBRO DE IVA REPERCUTIDO ORDENADOR POR CLIENTE ***"), std::string::npos) << t;
    EXPECT_NE(t.find("1: Cliente Uno SL (B11111111)"), std::string::npos);
    EXPECT_NE(t.find("Pagos:"), std::string::npos);
    // Each payment's 60,50 appears exactly once.
    EXPECT_EQ(test::occurrences(t, "60,50"), 2) << t;
    EXPECT_NE(t.find("Total..."), std::string::npos);
    EXPECT_TRUE(fuentesIncrustadas(pdf.ficheros[0]));
}

TEST_F(LibrosUi, TheTrialBalancesFromTheMenus) {
    struct Caso {
        const char* comando;
        const char* nombre;
        const char8_t* titulo;
        const char8_t* pie;
    } casos[] = {
        {"LstBalSumas", "books_sumas_saldos", u8"*** BALANCE DE SUMAS Y SALDOS ***", u8"Total grupo 57 ..."},
        {"LstBalComprobacion", "books_comprobacion", u8"*** BALANCE DE COMPROBACIÓN ***", u8"4300000000"},
        {"LstBalMovimPeriodo", "books_movimientos", u8"*** BALANCE DE MOVIMIENTOS DEL PERIODO ***",
         u8"Desde mes ENERO hasta mes DICIEMBRE"},
    };
    // Each menu command opens its own balance dialog. The handler is registered before RunCommand
    // because the command only returns after the modal dialog closes.
    for (const Caso& c : casos) {
        Salidas pdf{c.nombre};
        test::whenModal([&](QWidget* w) {
            auto* dlg = qobject_cast<TFrmBalancesBase*>(w);
            ASSERT_NE(dlg, nullptr) << c.comando;
            // Every balance dialog proposes the company's year 2024 and the month December.
            EXPECT_EQ(dlg->oEdPeriodo->value(), 2024);
            EXPECT_EQ(dlg->oCboMes->currentText(), QStringLiteral("diciembre"));
            // Switching to spreadsheet output disables the page number. The test returns to output
            // 1 so a PDF is written.
            dlg->oRadSalida->SetOption(3);
            EXPECT_FALSE(dlg->oEdNumPag->isEnabled());
            dlg->oRadSalida->SetOption(1);
            test::screenshot(dlg, (std::string(c.nombre) + "_dialogo.png").c_str());
            dlg->oSalida.salida = pdf.funcion();
            QTest::mouseClick(dlg->oBtnOk, Qt::LeftButton);
        });
        ASSERT_TRUE(window->RunCommand(c.comando)) << c.comando;
        ASSERT_EQ(pdf.ficheros.size(), 1u) << c.comando;
        std::string t = pdf.texto(0);
        EXPECT_NE(t.find(u8s(c.titulo)), std::string::npos) << t;
        EXPECT_NE(t.find(u8s(c.pie)), std::string::npos) << t;
        // All three balances say they are before year-end regularization.
        EXPECT_NE(t.find(u8s(u8"(antes de regularización)")), std::string::npos) << t;
        EXPECT_NE(t.find("Total general..."), std::string::npos);
        EXPECT_TRUE(fuentesIncrustadas(pdf.ficheros[0]));
    }
}

TEST_F(LibrosUi, EveryPageAndDialogOfTheBooksHasItsHelpSection) {
    // Reads the whole help file through cat. An empty result means the file was missing or empty.
    std::string html = test::run("cat " + test::quote(fs::path(TALLYRA_SOURCE_DIR) / "help" / "Tallyra.html"));
    ASSERT_FALSE(html.empty());
    // Pages are created without a parent and only their help id is read. Unlike the dialogs below,
    // no nonzero id is required first.
    for (const char* cls : {"Extracto"}) {
        std::unique_ptr<TTabsFolderPage> p{createPage(cls, nullptr)};
        ASSERT_NE(p, nullptr) << cls;
        // A help section counts as present when the help file has an anchor named by the page's or
        // dialog's help id.
        EXPECT_NE(html.find("<a name=\"" + std::to_string(p->nHelpId) + "\""), std::string::npos) << cls;
    }
    for (const char* cls : {"ExtractoPrint", "DiarioPrint", "FacturasPrint", "BalSumas", "BalComprobacion",
                            "BalMovPeriodo"}) {
        std::unique_ptr<TForm> d{createDialog(cls, nullptr)};
        ASSERT_NE(d, nullptr) << cls;
        // A zero id would skip the real check, so each dialog must have a nonzero help id before
        // its anchor is searched.
        ASSERT_NE(d->nHelpId, 0) << cls;
        EXPECT_NE(html.find("<a name=\"" + std::to_string(d->nHelpId) + "\""), std::string::npos) << cls;
    }
}

}  // namespace
}  // namespace tallyra
