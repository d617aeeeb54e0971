// The windows user processes open, driven offscreen as a person uses them in
// the main window on a company of its own: the value prompt and the array
// grid answering the script, the program's message boxes with their new
// buttons, and the sample process that builds its own forms (an account and
// a date range asked, the statement printed to the preview and saved from it
// as PDF), whose values the script reads back after ShowModal; the run's
// windows close when the run ends.
#include "scripting/procesousuario.h"
#include "scripting/tscript.h"
#include "xbase/engine.h"
// Qt after the engine, whose headers use the name "slots".
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <fstream>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/browse.h"
#include "framework/colors.h"
#include "framework/controls.h"
#include "framework/qtext.h"
#include "framework/qtinteraction.h"
#include "framework/reportpreview.h"
#include "framework/ui_helpers.h"
#include "scripting/editcuenta.h"
#include "scripting/fldscript.h"
#include "scripting/scriptingclasses.h"
#include "scripting/scriptwindows.h"
#include "shell/contashellservices.h"
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "shell/settings.h"
#include "shell/shell_ui_support.h"
#include "shell/shellclasses.h"
#include "shell/tabsfolder.h"
#include "test_support/readback.h"

namespace tallyra::scripting {
namespace {

using test::PumpingRecorder;
using test::whenModal;


// Matches a push button by its caption with the '&' mnemonic markers removed, so "Aceptar" finds
// "&Aceptar". With no match it records a non-fatal failure and answers nullptr.
QPushButton* button(QWidget* w, const char* caption) {
    for (QPushButton* b : w->findChildren<QPushButton*>())
        if (b->text().remove(QLatin1Char('&')) == QLatin1String(caption)) return b;
    ADD_FAILURE() << "no button " << caption;
    return nullptr;
}

class ScriptWindows : public ::testing::Test {
protected:
    // The company path goes into the settings before the main window is built, so FormInitialize
    // opens the DataRoot's company. "ProcUsuario" then opens the script page as the folder's
    // current tab.
    void SetUp() override {
        test::app();
        registerShellClasses();
        registerScriptingClasses();
        UserSettings().setEmpresaFilename(pathToAnsi(root.company()));
        window = std::make_unique<TFrmMain>([] { return std::make_unique<ContaShellServices>(); });
        window->show();
        window->FormInitialize({});
        // The about splash is closed first so it does not stay over the main window during the
        // case.
        if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
        ASSERT_TRUE(window->IsEmpresaActiva());
        window->RunCommand("ProcUsuario");
        page = dynamic_cast<TFldScript*>(window->oFolder->currentWidget());
        ASSERT_NE(page, nullptr);
    }
    // The window goes first, then deferred deletes are flushed so widgets queued with deleteLater
    // are gone before the next case.
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Runs a process text on the page; answers what it wrote to the console.
    std::string run(const std::string& text) {
        // The page's console accumulates across runs, so the length before this run marks where
        // this run's output starts.
        std::size_t before = page->ConsoleText().size();
        page->SetEditorText(text);
        page->RunScript();
        return page->ConsoleText().substr(before);
    }
    // Saves an image only when TALLYRA_TEST_OUTPUT names a directory; otherwise it does nothing.
    static void screenshot(QWidget* w, const char* name) {
        if (const char* out = std::getenv("TALLYRA_TEST_OUTPUT"))
            w->grab().save(QString::fromLocal8Bit(out) + QLatin1Char('/') + QLatin1String(name));
    }

    // Declared before window, so it is destroyed after the main window that uses its company.
    test::DataRoot root;
    // The cases read the latest message it recorded through ui.last(), and clear ui.messages
    // before a run.
    PumpingRecorder ui;
    std::unique_ptr<TFrmMain> window;
    TFldScript* page = nullptr;
};

TEST_F(ScriptWindows, ThePromptAndTheArrayGridAnswerTheScript) {
    // The handler is registered before run because the script's MsgInput blocks in the modal
    // dialog until the handler closes it.
    whenModal([](QWidget* w) {
        auto* edit = w->findChild<TNumEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        // Typed with a comma, which the "@E" picture reads as the decimal point. The script then
        // prints n as 1234.50.
        QTest::keyClicks(edit, "1234,5");
        button(w, "Aceptar")->click();
    });
    EXPECT_EQ(run("n := 10\r\nlOk := MsgInput(\"Importe\", \"Pago\", @n, , \"@E 999,999.99\")\r\n? lOk, n\r\n"),
              ".T. 1234.50\r\n");

    // Out of its bounds the prompt stays and says why; Cancelar leaves the value.
    whenModal([this](QWidget* w) {
        auto* edit = w->findChild<TNumEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, "99");
        button(w, "Aceptar")->click();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(ui.last(), ansi(u8"El límite superior es 50"));
        button(w, "Cancelar")->click();
    });
    // The array's first element holds the value and its last element, 50, is the upper bound the
    // message names. After Cancelar, MsgInput answers .F. and a[1] stays 10.
    EXPECT_EQ(run("a := {10, 1, 50}\r\n? MsgInput(\"Unidades\", , a), a[1]\r\n"), ".F. 10\r\n");

    whenModal([](QWidget* w) {
        EXPECT_EQ(fromQString(w->windowTitle()), "Elija un mes");
        auto* grid = w->findChild<TBrowse*>();
        ASSERT_NE(grid, nullptr);
        grid->setFocus();
        // Two Down presses move from the first row to the third, so MsgArray answers 3, the row's
        // 1-based position.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        button(w, "Aceptar")->click();
    });
    EXPECT_EQ(run("? MsgArray({\"Enero\", \"Febrero\", \"Marzo\"}, {\"Mes\"}, \"Elija un mes\")\r\n"), "3\r\n");
}

TEST_F(ScriptWindows, TheQuestionBoxesDefaultAndAnswerAsTheirButtonsSay) {
    // Message boxes become real Qt boxes that the handler can press. The previous interaction is
    // restored after the loop.
    QtInteraction boxes;
    Interaction* previous = setInteraction(&boxes);
    struct Case {
        const char* call;
        const char* press;  // a button's caption, or "" for Enter (the default button)
        const char* answer;
    } cases[] = {
        {"MsgNoYes(\"\xC2\xBF" "Borrar?\")", "", ".F."},
        {"MsgNoYes(\"\xC2\xBF" "Borrar?\")", "S\xC3\xAD", ".T."},
        {"MsgYesNo(\"\xC2\xBFSeguir?\")", "", ".T."},
        {"MsgRetryCancel(\"Sin conexi\xC3\xB3n\")", "", ".T."},
        {"MsgRetryCancel(\"Sin conexi\xC3\xB3n\")", "Cancelar", ".F."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        whenModal([&c](QWidget* w) {
            // With no caption given, Enter activates the default button. This checks that MsgNoYes
            // defaults to No (.F.), while MsgYesNo and MsgRetryCancel default to .T.
            if (!*c.press) {
                QTest::keyClick(w, Qt::Key_Return);
                return;
            }
            QPushButton* b = nullptr;
            for (QPushButton* x : w->findChildren<QPushButton*>())
                if (x->text().remove(QLatin1Char('&')) == QString::fromUtf8(c.press)) b = x;
            ASSERT_NE(b, nullptr);
            b->click();
        });
        // Each call is printed with "?", so the console shows the answer as .T. or .F. followed by
        // CRLF.
        EXPECT_EQ(run("? " + fromUtf8(c.call) + "\r\n"), std::string(c.answer) + "\r\n");
    }
    setInteraction(previous);
}

TEST_F(ScriptWindows, TheSampleProcessAsksAnAccountAndDatesAndPrintsTheStatement) {
    // Two accounts and one balanced entry dated 1 March 2024, 100 debit and 100 credit, give the
    // statement its single line.
    ASSERT_EQ(run("? oConta:NuevaCuenta(\"5720000001\", \"Banco Uno\"), oConta:NuevaCuenta(\"7000000001\", \"Ventas\")\r\n"
                  "oAsi := oConta:NuevoAsiento()\r\n"
                  "AAdd(oAsi:aApuntes, {'5720000001', 'Cobro', 'D', 100, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, ''})\r\n"
                  "AAdd(oAsi:aApuntes, {'7000000001', 'Cobro', 'H', 100, 0, '', 0, .F., 0, CToD(''), CToD(''), 0, 0, ''})\r\n"
                  "oAsi:dFecha := 0d20240301\r\n"
                  "? oAsi:GrabaAsiento()\r\n"),
              ".T. .T.\r\n.T.\r\n");
    // Read from the source tree; a missing file yields the empty string, which the assertion below
    // catches.
    std::string sample =
        readFileBytes(std::filesystem::path(TALLYRA_SOURCE_DIR) / "data" / "Procesos" / "Informes" / "ExtractoCuenta.prg")
            .value_or("");
    ASSERT_FALSE(sample.empty());
    // Cleared so that ui.last() can only show a message raised by this run.
    ui.messages.clear();
    bool listed = false;
    const std::filesystem::path pdf = root.dir.path() / "extracto.pdf";
    // The preview handler is nested and registered before "Aceptar" is clicked. That click ends
    // ShowModal and lets the script go on to open the preview.
    whenModal([&](QWidget* w) {
        EXPECT_EQ(fromQString(w->windowTitle()), "Extracto de una cuenta");
        auto* cuenta = w->findChild<TEditCuenta*>();
        ASSERT_NE(cuenta, nullptr);
        // "Aceptar" with no account: the valid block says so and the form stays.
        button(w, "Aceptar")->click();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(ui.last(), "Indique la cuenta");
        cuenta->setFocus();
        QTest::keyClicks(cuenta, "5720000001");
        // Leaving the account edit with Tab fills cNombre with the account's name.
        QTest::keyClick(cuenta, Qt::Key_Tab);
        EXPECT_EQ(cuenta->cNombre, "Banco Uno");
        // A start after the end is refused when leaving the end date.
        auto dates = w->findChildren<TDateEdit*>();
        ASSERT_EQ(dates.size(), 2);
        dates[1]->setFocus();
        dates[1]->selectAll();
        // 31-12-2023 falls before the start date, printed later as 01-01-2024. Leaving the field
        // is refused, and the focus stays in it.
        QTest::keyClicks(dates[1], "31-12-2023");
        QTest::keyClick(dates[1], Qt::Key_Tab);
        // Lets the queued focus change and validation message run before the checks.
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.last(), "La fecha final es anterior a la inicial");
        EXPECT_TRUE(test::hasFocusIn(dates[1]));
        dates[1]->selectAll();
        QTest::keyClicks(dates[1], "30-06-2024");
        QTest::keyClick(dates[1], Qt::Key_Tab);
        QCoreApplication::processEvents();
        w->findChild<QCheckBox*>()->click();
        screenshot(w, "scripting_sample_form.png");
        whenModal([&](QWidget* preview) {
            auto* p = dynamic_cast<ReportPreviewDialog*>(preview);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(fromQString(p->windowTitle()), "Extracto de 5720000001");
            EXPECT_EQ(fromQString(p->pageText()), ansi(u8"Página 1 de 1"));
            screenshot(p, "scripting_sample_statement.png");
            // The save dialog's answer is arranged before the PDF button is clicked, so that
            // dialog writes to the pdf path.
            test::answerSaveDialog(pdf);
            p->findChild<QPushButton*>(QStringLiteral("guardarPdf"))->click();
            listed = true;
            // Escape closes the preview so the script can finish and run can return.
            QTest::keyClick(p, Qt::Key_Escape);
        });
        button(w, "Aceptar")->click();
    });
    std::string out = run(sample);
    EXPECT_TRUE(listed);
    // The sample process writes nothing to the console; all its output goes to the preview.
    EXPECT_EQ(out, "");
    // Every form the sample built is closed once the run ends.
    EXPECT_EQ(openScriptForms(), 0);
    // The statement as printed: the account, the period, its line (the debits
    // only, as asked: not the opening balance) and the sums.
    std::vector<std::string> pages = test::pdfPages(pdf);
    EXPECT_EQ(test::readerComplaints(pdf), "");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].find("Saldo anterior"), std::string::npos);
    for (const char* text : {"Extracto de la cuenta 5720000001 Banco Uno", "Del 01-01-2024 al 30-06-2024",
                             "01-03-2024", "Cobro", "100,00", "Total general..."})
        EXPECT_NE(pages[0].find(text), std::string::npos) << text << "\n" << pages[0];
}

// The annual VAT summary asks its year with the value prompt: the open year
// offered, a later one refused, an earlier one (whose invoices stay in the
// books) summarised with the VAT a reverse-charge purchase charges itself on
// both sides.
TEST_F(ScriptWindows, TheAnnualVatSummaryAsksTheYearAndSummarisesAnEarlierOne) {
    ASSERT_NE(OSRV, nullptr);
    // Two invoices fall in 2023 and one in 2024. Only the 2023 ones may count: accrued 315 = 105 +
    // 210, deductible 210, and a result of 315 − 210 = 105.
    ASSERT_TRUE(OSRV->GetDSEmpresa()->ExecuteScript(
        "INSERT INTO Facturas (Asiento, Tipo, Fecha, CodIva1, Base1, Iva1, Rec1) VALUES "
        "(901, 'S', '2023-06-01', 34, 1000, 0, 0), (902, 'R', '2023-06-02', 1, 500, 105, 0), "
        "(903, 'R', '2024-06-02', 1, 9000, 1890, 0);"));
    // Read from the build's data root, not the source tree, unlike the statement sample.
    std::string proceso =
        readFileBytes(std::filesystem::path(TALLYRA_BUILD_DATA_ROOT) / "Procesos" / "Informes" / "Resumen390.prg")
            .value_or("");
    ASSERT_FALSE(proceso.empty());
    ui.messages.clear();
    whenModal([this](QWidget* w) {
        EXPECT_EQ(fromQString(w->windowTitle()), "Resumen anual de IVA (modelo 390)");
        auto* anio = w->findChild<TNumEdit*>();
        ASSERT_NE(anio, nullptr);
        // The prompt opens on 2024, the open year, which is also the upper bound that refuses 2025
        // below.
        EXPECT_EQ(anio->GetValue().value_or(0), 2024.0);
        screenshot(w, "scripting_resumen390_year.png");
        anio->setFocus();
        anio->selectAll();
        QTest::keyClicks(anio, "2025");
        button(w, "Aceptar")->click();
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(ui.last(), ansi(u8"El límite superior es 2024"));
        anio->setFocus();
        anio->selectAll();
        QTest::keyClicks(anio, "2023");
        // Return accepts through the default button instead of clicking "Aceptar".
        QTest::keyClick(anio, Qt::Key_Return);
    });
    std::string out = run(proceso);
    EXPECT_NE(out.find("Resumen anual de IVA (modelo 390). Ejercicio 2023\r\n"), std::string::npos) << out;
    // Answers the line that starts with inicio right after a CRLF, without its line ending, or the
    // empty string when no such line exists.
    auto linea = [&out](const std::string& inicio) {
        std::size_t p = out.find("\r\n" + inicio);
        return p == std::string::npos ? std::string() : out.substr(p + 2, out.find("\r\n", p + 2) - p - 2);
    };
    // The amount is right-aligned in the columns from position 73 onward.
    EXPECT_EQ(linea("Total cuotas devengadas").substr(73), "         315,00") << out;
    EXPECT_EQ(linea("Total cuotas deducibles").substr(73), "         210,00") << out;
    EXPECT_EQ(linea("Resultado del ejercicio").substr(73), "         105,00") << out;

    // Escape on the prompt: nothing is summarised.
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    // With the year prompt cancelled, the process prints nothing and leaves no form open.
    EXPECT_EQ(run(proceso), "");
    EXPECT_EQ(openScriptForms(), 0);
}

TEST_F(ScriptWindows, AScriptClassDerivedFromTheFormBuildsAndShowsItself) {
    // Tab leaves the edit so its bValid sees the typed name, and "Aceptar" then closes the form.
    whenModal([](QWidget* w) {
        EXPECT_EQ(fromQString(w->windowTitle()), "Alta de cliente");
        auto* edit = w->findChild<TEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        QTest::keyClicks(edit, "Ana Ruiz");
        QTest::keyClick(edit, Qt::Key_Tab);
        button(w, "Aceptar")->click();
    });
    std::string out = run(
        "FUNCTION Main()\r\n"
        "   LOCAL oForm := TFicha():New()\r\n"
        "   ? oForm:ShowModal(), oForm:Nombre(), oForm:ClassName(), oForm:nVeces\r\n"
        "RETURN NIL\r\n"
        "CLASS TFicha FROM TForm\r\n"
        "   DATA oNombre\r\n"
        "   DATA nVeces INIT 0\r\n"
        "   METHOD New()\r\n"
        "   METHOD Nombre() INLINE Upper(::oNombre:cText)\r\n"
        "ENDCLASS\r\n"
        "METHOD New() CLASS TFicha\r\n"
        "   Super:New(\"Alta de cliente\", 320, 150)\r\n"
        "   TLabel():New(Self, 20, 10, 80, 20, \"Nombre:\")\r\n"
        "   ::oNombre := TEdit():New(Self, 16, 100, 180, 24, \"\")\r\n"
        "   ::oNombre:bValid := {|o| !Empty(o:cText)}\r\n"
        "   TButton():New(Self, 100, 210, 90, 28, \"&Aceptar\", NIL, 1)\r\n"
        "   ::OnInit := {|o| o:nVeces++, QOut(o:ClassName(), o:cCaption)}\r\n"
        "RETURN Self\r\n");
    // OnInit runs once on showing, which prints the first line and brings nVeces to 1. ShowModal
    // answers 1 after "Aceptar", and Nombre upper-cases the typed text.
    EXPECT_EQ(out, "TFICHA Alta de cliente\r\n1 ANA RUIZ TFICHA 1\r\n");
    EXPECT_EQ(openScriptForms(), 0);
}

// The form members scripts set, with the program's defaults: a form is
// centred over the main window unless lCentered or Show's argument says
// otherwise; an edit's background while it has the focus; a grid's
// background; the data-set grid seeks what the user types, the plain grid
// does not.
TEST_F(ScriptWindows, TheFormMembersOfTheProgramsClassesWithTheirDefaults) {
    // Only defaults are printed here; the form is never shown.
    std::string out = run(
        "oForm := TForm():New(\"Ficha\", 300, 200)\r\n"
        "oEdit := TEdit():New(oForm, 10, 10, 120, 24, \"\")\r\n"
        "oBrw := TBrowse():New(oForm, 40, 10, 280, 100, {{\"Luz\"}, {\"Agua\"}})\r\n"
        "oDbBrw := TDBBrowse():New(oForm, 40, 10, 280, 100, {{\"Agua\"}, {\"Gas\"}, {\"Luz\"}})\r\n"
        "? oForm:lCentered, oEdit:nClrPaneFocus, oBrw:nClrPane, oBrw:lAutoSeek, oDbBrw:lAutoSeek, oDbBrw:ClassName()\r\n");
    QColor base = QApplication::palette().color(QPalette::Base);
    // The expected grid background comes from the running palette, 197379 below the base colour's
    // value, so the check holds under any style.
    long pane = toColorRef(base) - 197379;
    EXPECT_EQ(out, ".T. 16772810 " + std::to_string(pane) + " .F. .T. TDBBROWSE\r\n");

    // Centred over the main window by default; otherwise where nTop and nLeft
    // put it. (The main window settles its size first.)
    QCoreApplication::processEvents();
    struct Place {
        const char* how;
        bool centred;
    } places[] = {{"oForm:ShowModal(.F.)", false}, {"oForm:ShowModal()", true},
                  {"oForm:lCentered := .F.\r\noForm:ShowModal()", false},
                  {"oForm:lCentered := .F.\r\noForm:ShowModal(.T.)", true}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.how);
        QRect frame, main;
        QSize size;
        whenModal([&](QWidget* w) {
            frame = w->frameGeometry();
            size = w->size();
            main = window->frameGeometry();
            QTest::keyClick(w, Qt::Key_Escape);
        });
        // nTop 40 and nLeft 30 give the top-left (30, 40) that a form not centred must have.
        run(std::string("oForm := TForm():New(\"Ficha\", 300, 200)\r\noForm:nTop := 40\r\noForm:nLeft := 30\r\n") + p.how +
            "\r\n");
        if (p.centred) {
            // Centres the frame over the main window, clamping each offset at 0 when the form is
            // larger than the main window.
            EXPECT_EQ(frame.topLeft(), QPoint(main.left() + std::max((main.width() - size.width()) / 2, 0),
                                              main.top() + std::max((main.height() - size.height()) / 2, 0)));
        } else {
            EXPECT_EQ(frame.topLeft(), QPoint(30, 40));
        }
    }

    // Typing in the data-set grid moves to the row that begins so.
    whenModal([](QWidget* w) {
        auto* grid = w->findChild<TDBBrowse*>();
        ASSERT_NE(grid, nullptr);
        auto* edit = w->findChild<TEdit*>();
        ASSERT_NE(edit, nullptr);
        // Given the focus (the window need not be the active one here).
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &in);
        EXPECT_EQ(toColorRef(edit->palette().color(QPalette::Base)), 255);
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
        EXPECT_EQ(edit->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
        grid->setFocus();
        // Typing "Ga" seeks the data-set grid to "Gas", the second row, which is why nRecNo prints
        // 2.
        QTest::keyClicks(grid, "Ga");
        QTest::keyClick(w, Qt::Key_Escape);
    });
    out = run(
        "oForm := TForm():New(\"Rejillas\", 400, 300)\r\n"
        "oEdit := TEdit():New(oForm, 10, 10, 120, 24, \"\")\r\n"
        "oEdit:nClrPaneFocus := 255\r\n"
        "oBrw := TBrowse():New(oForm, 40, 10, 380, 100, {{\"Agua\"}, {\"Gas\"}, {\"Luz\"}})\r\n"
        "oBrw:nClrPane := 65535\r\n"
        "oDbBrw := TDBBrowse():New(oForm, 150, 10, 380, 100, {{\"Agua\"}, {\"Gas\"}, {\"Luz\"}})\r\n"
        "oForm:ShowModal()\r\n"
        "oDbBrw:lAutoSeek := .F.\r\n"
        "? oDbBrw:nRecNo, oBrw:nClrPane, oDbBrw:lAutoSeek\r\n");
    // The plain grid keeps the 65535 background the script set, and lAutoSeek reads back .F. after
    // being switched off once the form has closed.
    EXPECT_EQ(out, "2 65535 .F.\r\n");
}

TEST_F(ScriptWindows, AFormLeftOpenClosesWhenTheRunEndsAndBlocksAnswerEvents) {
    // Show does not block, so the script reads the controls at once: the combo opened on item 2
    // ("Dos") and the radio group on option 1. Setting the button's xValue changes its cText.
    std::string out = run(
        "oForm := TForm():New(\"Abierto\", 300, 200)\r\n"
        "oBtn := TButton():New(oForm, 10, 10, 90, 28, \"Pulsa\", {|o| o:cText := \"Pulsado\"})\r\n"
        "oCombo := TComboBox():New(oForm, 50, 10, 150, 24, {\"Uno\", \"Dos\"}, 2)\r\n"
        "oRadio := TRadioGroup():New(oForm, 80, 10, 150, 48, {\"A\", \"B\"})\r\n"
        "oRadio:OnChange := {|o| oCombo:nItem := o:nOption}\r\n"
        "oForm:Show()\r\n"
        "? oCombo:cText, oRadio:nOption\r\n"
        "oBtn:xValue := \"Otra\"\r\n"
        "? oForm:lVisible, oBtn:cText\r\n");
    EXPECT_EQ(out, "Dos 1\r\n.T. Otra\r\n");
    // The form was still visible inside the run, but it is closed once the run ends.
    EXPECT_EQ(openScriptForms(), 0);
}

TEST_F(ScriptWindows, NoWindowOpensWhileTheProgramCloses) {
    // Closing the main window puts the program into its closing state before a script is compiled
    // and run outside the page.
    window->FormClose();
    TScript s(programScripts());
    ASSERT_TRUE(s.Compile("FUNCTION Main()\r\n"
                          "   LOCAL n := 5\r\n"
                          "   QQOut(MsgInput(\"Valor\", , @n), n, MsgArray({1, 2}))\r\n"
                          "   TForm():New(\"Tarde\")\r\n"
                          "RETURN NIL\r\n"));
    TextConsole out;
    ScriptConsole* previous = setScriptConsole(&out);
    // MsgInput answers .F. and leaves n at 5, and MsgArray answers 0, without either opening a
    // window. Creating the TForm then fails with the closing message.
    s.Run("Main");
    setScriptConsole(previous);
    // QQOut writes no line ending, so the captured text has no CRLF.
    EXPECT_EQ(out.text, ".F. 5 0");
    EXPECT_NE(s.GetError().find(ansi(u8"El programa se está cerrando")), std::string::npos) << s.GetError();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace tallyra::scripting
