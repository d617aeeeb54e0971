// The user-processes page offscreen in the main window on a company of its
// own: typing a process and F9 (the wrapped text, unsaved, its console
// output, oConta), Tab and the position label, F9 saving a changed file
// first, a stop request, the step window with the function's variables and
// Esc, the shortcuts (the editor dialog, a shortcut that runs a process at
// once, a compiled module), adding the process to the menu (one list with
// the editor's after a failed save), a process that cannot be read (told,
// never opened or run empty), the routine help builder, the account field,
// and a process's report in the preview.
#include "scripting/procesousuario.h"
#include "scripting/tscript.h"
#include "xbase/engine.h"
// Qt after the engine, whose headers use the name "slots".
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <optional>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/controls.h"
#include "framework/ini.h"
#include "framework/platform.h"
#include "framework/qtext.h"
#include "framework/registry.h"
#include "storage/fileio.h"
#include "framework/reportpreview.h"
#include "framework/ui_helpers.h"
#include "scripting/atajos.h"
#include "scripting/editcuenta.h"
#include "scripting/fldscript.h"
#include "scripting/frmdebug.h"
#include "scripting/frmmisrutinas.h"
#include "scripting/frmprocmenu.h"
#include "scripting/scriptingclasses.h"
#include "shell/contashellservices.h"
#include "shell/filefuncs.h"
#include "shell/frmabout.h"
#include "shell/frmmain.h"
#include "shell/settings.h"
#include "shell/shell_ui_support.h"
#include "shell/shellclasses.h"
#include "shell/tabsfolder.h"
#include "test_support/ilegible.h"
#include "test_support/offscreen.h"
#include "test_support/readback.h"

namespace tallyra::scripting {
namespace {

using test::PumpingRecorder;
using test::whenModal;


class ScriptPage : public ::testing::Test {
protected:
    void SetUp() override {
        test::app();
        registerShellClasses();
        registerScriptingClasses();
        file = pathToAnsi(root.company());
        UserSettings().setEmpresaFilename(file);
        window = std::make_unique<TFrmMain>([] { return std::make_unique<ContaShellServices>(); });
        window->show();
        window->FormInitialize({});
        if (auto* about = qobject_cast<TFrmAbout*>(window->splash())) about->MyClose(false);
        ASSERT_TRUE(window->IsEmpresaActiva());
        procesos = window->cScriptDir();
    }
    void TearDown() override {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TFldScript& page() {
        window->RunCommand("ProcUsuario");
        auto* p = dynamic_cast<TFldScript*>(window->oFolder->currentWidget());
        EXPECT_NE(p, nullptr);
        return *p;
    }
    std::string write(const std::string& name, const std::string& text) {
        std::string path = procesos + name;
        std::ofstream(ansiToPath(path), std::ios::binary) << text;
        return path;
    }
    static std::string read(const std::string& path) {
        return readFileBytes(ansiToPath(path)).value_or(std::string("<none>"));
    }
    static void screenshot(QWidget* w, const char* name) {
        if (const char* out = std::getenv("TALLYRA_TEST_OUTPUT"))
            w->grab().save(QString::fromLocal8Bit(out) + QLatin1Char('/') + QLatin1String(name));
    }
    int shown(const std::string& text) const {
        return static_cast<int>(
            std::count_if(ui.messages.begin(), ui.messages.end(), [&](auto& m) { return m.text == text; }));
    }

    test::DataRoot root;
    PumpingRecorder ui;
    std::unique_ptr<TFrmMain> window;
    std::string file, procesos;
};

TEST_F(ScriptPage, ATypedProcessRunsWithF9AsProcMainAndShowsItsConsole) {
    TFldScript& p = page();
    ui.messages.clear();
    EXPECT_EQ(p.Caption(), "Procesos de usuario");
    EXPECT_EQ(p.oLblPos->text(), QStringLiteral("Fila: 0 - Col: 0"));
    EXPECT_EQ(fromQString(p.oBtnRun->text()), "Ejecu&tar proceso");
    p.oEdProc->setFocus();
    QTest::keyClicks(p.oEdProc, "? \"Hola\"");
    QTest::keyClick(p.oEdProc, Qt::Key_Return);
    QTest::keyClick(p.oEdProc, Qt::Key_Tab);
    QTest::keyClicks(p.oEdProc, "? oConta:Periodo");
    EXPECT_EQ(p.EditorText(), "? \"Hola\"\r\n   ? oConta:Periodo");
    EXPECT_EQ(fromQString(p.oLblPos->text()), ansi(u8"Línea: 2 - Col: 20"));
    EXPECT_TRUE(p.lNeedSave);

    QTest::keyClick(p.oEdProc, Qt::Key_F9);
    EXPECT_EQ(p.EditorText(), "FUNCTION ProcMain()\r\n\t? \"Hola\"\r\n   ? oConta:Periodo\r\nRETURN NIL");
    EXPECT_TRUE(p.lNeedSave);  // a new process is run without being written
    EXPECT_EQ(p.ConsoleText(), "Hola\r\n2024\r\n");
    EXPECT_EQ(p.oConsola->toPlainText(), QStringLiteral("Hola\n2024\n"));
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    // The same unchanged text again compiles nothing.
    std::uint64_t g = programScripts().generation;
    QTest::keyClick(p.oEdProc, Qt::Key_F9);
    EXPECT_EQ(programScripts().generation, g);
    EXPECT_EQ(p.ConsoleText(), "Hola\r\n2024\r\nHola\r\n2024\r\n");
    window->resize(1000, 700);
    QCoreApplication::processEvents();
    screenshot(window.get(), "scripting_fldscript.png");

    // A run error: the engine's box with the line, the cursor on it.
    p.SetEditorText("FUNCTION Main()\r\nx := 1\r\nRETURN y\r\n");
    p.RunScript();
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().title, "vxScript Error");
    EXPECT_NE(ui.last().find(" on line: 3:"), std::string::npos) << ui.last();
    EXPECT_EQ(p.oEdProc->textCursor().blockNumber(), 2);
}

// A process's report in the page's preview, driven with the keys a person
// uses: the pages of a two-level report with its totals, and the PDF saved
// from the preview read back.
TEST_F(ScriptPage, AProcesssReportShowsInThePreviewAndIsSavedFromIt) {
    TFldScript& p = page();
    ui.messages.clear();
    p.SetEditorText(
        "FUNCTION Ventas()\r\n"
        "   LOCAL aFilas := {}, n, nFila := 1, oRep\r\n"
        "   FOR n := 1 TO 70\r\n"
        "      AAdd(aFilas, {IIf(n <= 40, \"Norte\", \"Sur\"), \"Cliente \" + StrZero(n, 3), n * 10.5, n % 3})\r\n"
        "   NEXT\r\n"
        "   REPORT oRep TITLE \"Ventas por zona\" CAPTION \"Ventas por zona\" PREVIEW\r\n"
        "   COLUMN TITLE \"Cliente\" DATA aFilas[nFila, 2] SIZE 20\r\n"
        "   COLUMN TITLE \"Importe\" DATA aFilas[nFila, 3] PICTURE \"@E 999,999.99\" TOTAL\r\n"
        "   GROUP ON aFilas[nFila, 1] HEADER \"Zona \" + xGroup FOOTER \"Total zona \" + xGroup\r\n"
        "   END REPORT\r\n"
        "   ACTIVATE REPORT oRep WHILE nFila <= Len(aFilas) ON INIT nFila := 1 ON CHANGE nFila++ ;\r\n"
        "      ON STARTLINE oRep:ChangeLineColor(aFilas[nFila, 4])\r\n"
        "   ? \"Informe de\", oRep:nPage, \"p\xE1ginas\"\r\n"
        "RETURN NIL\r\n");
    const std::filesystem::path pdf = root.dir.path() / "ventas.pdf";
    std::vector<QString> seen;
    whenModal([&](QWidget* w) {
        auto* preview = dynamic_cast<ReportPreviewDialog*>(w);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("Ventas por zona"));
        EXPECT_LE(w->frameGeometry().width(), test::kScreenWidth);
        EXPECT_LE(w->frameGeometry().height(), test::kScreenHeight);
        seen.push_back(preview->pageText());
        for (Qt::Key k : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End, Qt::Key_PageUp}) {
            QTest::keyClick(w, k);
            seen.push_back(preview->pageText());
        }
        test::answerSaveDialog(pdf);
        preview->findChild<QPushButton*>(QStringLiteral("guardarPdf"))->click();
        QTest::keyClick(w, Qt::Key_Escape);
    });
    QTest::keyClick(p.oEdProc, Qt::Key_F9);
    EXPECT_EQ(p.ConsoleText(), ansi(u8"Informe de 2 páginas\r\n"));
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    const QString uno = test::u8q(u8"Página 1 de 2"), dos = test::u8q(u8"Página 2 de 2");
    EXPECT_EQ(seen, (std::vector<QString>{uno, dos, dos, uno, dos, uno}));

    std::vector<std::string> pages = test::pdfPages(pdf);
    EXPECT_EQ(test::readerComplaints(pdf), "");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_NE(pages[0].find("Ventas por zona"), std::string::npos);
    EXPECT_NE(pages[0].find("P\xC3\xA1gina: 1"), std::string::npos) << pages[0];
    EXPECT_NE(pages[1].find("P\xC3\xA1gina: 2"), std::string::npos) << pages[1];
    EXPECT_NE(pages[1].find("Total zona Sur"), std::string::npos);
    EXPECT_NE(pages[1].find("17.482,50"), std::string::npos);
    EXPECT_NE(pages[1].find("26.092,50"), std::string::npos);
}

TEST_F(ScriptPage, F9SavesAChangedProcessToItsFileBeforeRunning) {
    std::string path = write("Saludo.prg", "FUNCTION Saludo()\r\n? \"uno\"\r\nRETURN NIL\r\n");
    TFldScript& p = page();
    ASSERT_TRUE(p.CargaScript(false, path));
    EXPECT_EQ(fromQString(p.oLblProceso->text()), "Proceso: " + path);
    EXPECT_FALSE(p.lNeedSave);
    p.oEdProc->moveCursor(QTextCursor::End);
    QTest::keyClicks(p.oEdProc, "// fin");
    EXPECT_TRUE(p.lNeedSave);
    QTest::keyClick(p.oEdProc, Qt::Key_F9);
    EXPECT_FALSE(p.lNeedSave);
    EXPECT_EQ(read(path), "FUNCTION Saludo()\r\n? \"uno\"\r\nRETURN NIL\r\n// fin");
    EXPECT_EQ(p.ConsoleText(), "uno\r\n");
    // The recent files: this one first, kept when the page closes.
    ASSERT_FALSE(p.oMruFiles.empty());
    EXPECT_EQ(p.oMruFiles.front(), path);
    EXPECT_TRUE(p.Close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(UserSettings().ini().readText("Ficheros Script", "1"), path);
    TFldScript& otra = page();
    EXPECT_EQ(otra.oMruFiles.front(), path);

    // Checking the syntax; deleting the process after the question.
    ASSERT_TRUE(otra.CargaScript(false, path));
    otra.TestScript();
    EXPECT_EQ(ui.last(), "No se encontraron errores de sintaxis en el Script");
    EXPECT_EQ(ui.messages.back().title, ansi(u8"Comprobación de sintaxis del Script"));
    otra.SetEditorText("FUNCTION Mal()\r\nIF .T.\r\nRETURN 1\r\n");
    otra.TestScript();
    EXPECT_EQ(ui.messages.back().title, "vxScript Error");
    ui.answers.push_back(true);   // continue without saving
    ASSERT_TRUE(otra.CargaScript(false, path));
    ui.answers.push_back(true);   // delete it
    otra.BorraScript();
    EXPECT_EQ(ui.last(), "Desea eliminar el proceso actual");
    EXPECT_FALSE(std::filesystem::exists(ansiToPath(path)));
    EXPECT_EQ(otra.oLblProceso->text(), QStringLiteral("Proceso: "));
    EXPECT_EQ(otra.EditorText(), "");
    EXPECT_TRUE(otra.cPrgFile.empty());
}

TEST_F(ScriptPage, AProcessWrittenInUtf8IsReadAsTheProgramsText) {
    // LF line ends, as a Linux editor saves them.
    const std::string cuerpo = "FUNCTION Main()\n? \"Le\xC3\xB3n, \xE2\x82\xAC\"\n#include \"util.ch\"\n? TEXTO\nRETURN NIL\n";
    const std::string leon = "Le\xF3n, \x80\r\n";
    struct Caso {
        const char* que;
        std::string fichero, include, consola, aviso;
    };
    const std::vector<Caso> casos = {
        {"UTF-8", cuerpo, "#define TEXTO \"a\xC3\xB1o\"\n", leon + "a\xF1o\r\n", ""},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + cuerpo, "\xEF\xBB\xBF#define TEXTO \"a\xC3\xB1o\"\n", leon + "a\xF1o\r\n", ""},
        {"Windows-1252", "FUNCTION Main()\r\n? \"Le\xF3n, \x80\"\r\n#include \"util.ch\"\r\n? TEXTO\r\nRETURN NIL\r\n",
         "#define TEXTO \"a\xF1o\"\r\n", leon + "a\xF1o\r\n", ""},
        // Characters outside the program's text: "?", and a warning naming the line.
        {"an include beyond the code page", cuerpo, "\n#define TEXTO \"\xE4\xB8\xAD \xC3\xB1\"\n", leon + "? \xF1\r\n",
         ansi(u8"El fichero util.ch está escrito en UTF-8 con caracteres que el programa no admite; se leen como "
              u8"\"?\" (línea 2)")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        write("util.ch", c.include);
        const std::string path = write("Leon.prg", c.fichero);
        TFldScript& p = page();
        ui.messages.clear();
        ASSERT_TRUE(p.CargaScript(false, path));
        EXPECT_TRUE(ui.messages.empty()) << ui.last();
        p.BorrarConsola();
        QTest::keyClick(p.oEdProc, Qt::Key_F9);
        EXPECT_EQ(p.ConsoleText(), c.consola);
        if (c.aviso.empty()) EXPECT_TRUE(ui.messages.empty()) << ui.last();
        else EXPECT_EQ(shown(c.aviso), 1) << ui.last();
        // Saved back in the program's text.
        p.oEdProc->moveCursor(QTextCursor::End);
        QTest::keyClicks(p.oEdProc, "// fin");
        ASSERT_TRUE(p.GuardaScript(false));
        EXPECT_NE(read(path).find("? \"Le\xF3n, \x80\"\r\n"), std::string::npos) << read(path);
    }
    // A process itself beyond the code page warns when it is opened.
    const std::string path = write("Chino.prg", "? 'a'\n? '\xE4\xB8\xAD'\n");
    TFldScript& p = page();
    ui.messages.clear();
    ASSERT_TRUE(p.CargaScript(false, path));
    EXPECT_EQ(ui.last(), ansi(u8"El proceso ") + path +
                             ansi(u8" está escrito en UTF-8 con caracteres que el programa no admite; se leen como "
                                  u8"\"?\" (línea 2)"));
    EXPECT_EQ(p.EditorText(), "? 'a'\r\n? '?'\r\n");
}

TEST_F(ScriptPage, ParadaEndsARunningProcessAndThePageStaysOpenWhileItRuns) {
    TFldScript& p = page();
    p.SetEditorText("n := 0\r\nDO WHILE .T.\r\n   n++\r\nENDDO");
    bool closed = true, parar = false, windowClosed = true;
    QTimer::singleShot(100, [&] {
        // Neither the page nor the main window close while it runs; both ask it to stop.
        windowClosed = window->close();
        closed = p.Close();
        parar = fromQString(p.oBtnRun->text()) == "Parar proceso" && !p.oBtnTest->isEnabled();
    });
    p.RunScript();
    EXPECT_FALSE(closed);
    EXPECT_FALSE(windowClosed);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->IsEmpresaActiva());
    EXPECT_TRUE(parar);
    EXPECT_EQ(shown("Proceso abortado"), 1);
    EXPECT_EQ(fromQString(p.oBtnRun->text()), "Ejecu&tar proceso");
    EXPECT_FALSE(p.Working());
    // The button stops it as well.
    ui.messages.clear();
    QTimer::singleShot(100, [&] { p.oBtnRun->click(); });
    p.RunScript();
    EXPECT_EQ(shown("Proceso abortado"), 1);
}

TEST_F(ScriptPage, TheStepWindowShowsEachStatementWithTheVariablesAndEscEndsTheRun) {
    TFldScript& p = page();
    p.SetEditorText("PUBLIC nCuenta := 5\r\n"
                    "FUNCTION Main(cNombre := \"Ana\")\r\n"
                    "STATIC nVeces := 0\r\n"
                    "LOCAL nTotal := 10\r\n"
                    "nVeces++\r\n"
                    "nTotal := nTotal + nCuenta\r\n"
                    "? cNombre, nTotal\r\n"
                    "RETURN nTotal\r\n");
    std::vector<std::string> lines, rows;
    int seen = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        TFrmDebug* d = p.oFrmDebug;
        if (!d || !d->esperando()) return;
        ++seen;
        lines.push_back(fromQString(d->oLblLinea->text()) + " " + fromQString(d->oCodigo->toPlainText()));
        if (fromQString(d->oCodigo->toPlainText()).rfind("?", 0) == 0) {
            for (int r = 0; r < d->oVariables->rowCount(); ++r)
                rows.push_back(fromQString(d->oVariables->item(r, 0)->text()) + " " +
                               fromQString(d->oVariables->item(r, 1)->text()) + " " +
                               fromQString(d->oVariables->item(r, 2)->text()));
            screenshot(d, "scripting_frmdebug.png");
            QTest::keyClick(d, Qt::Key_Escape);
            return;
        }
        d->oBtnSiguiente->click();
    });
    timer.start();
    p.RunScript(true);
    timer.stop();
    ASSERT_GE(seen, 3);
    EXPECT_EQ(lines.back(), ansi(u8"Número de línea: 7 ? cNombre, nTotal")) << lines.back();
    EXPECT_EQ(rows, (std::vector<std::string>{"Public NCUENTA 5", "Param CNOMBRE Ana", "Static NVECES 1",
                                              "LOCAL NTOTAL 15"}));
    // Esc ended the run before the statement: nothing was written.
    EXPECT_EQ(p.ConsoleText(), "");
    EXPECT_EQ(shown("Proceso abortado"), 1);
    EXPECT_EQ(p.oFrmDebug, nullptr);
}

TEST_F(ScriptPage, ShortcutsAreEditedSavedAndRunFromTheProcessMenu) {
    std::string path = write("Hola.prg", "FUNCTION Hola()\r\n? \"Hola desde el menu\"\r\nRETURN NIL\r\n");
    // Written by hand with caption and path only.
    UserSettings().ini().writeText("Atajos Script", "1", "Hola#|#" + path);
    whenModal([&](QWidget* w) {
        auto* dlg = dynamic_cast<TFrmProcMenu*>(w);
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->oLbxItems->count(), 1);
        EXPECT_EQ(dlg->oLbxItems->item(0)->text(), QStringLiteral("Hola"));
        EXPECT_FALSE(dlg->aFiles[0].second);
        EXPECT_FALSE(dlg->oBtnUp->isEnabled());
        EXPECT_FALSE(dlg->oBtnDn->isEnabled());
        // Edit it to run at once through the entry dialog.
        dlg->OnEditEntry = [&](TFrmUserProcEdit& e) {
            e.EnsureCreated();
            EXPECT_EQ(e.oEdName->GetText(), "Hola");
            EXPECT_TRUE(e.oBtnOk->isEnabled());
            e.oEdName->setText(QStringLiteral("Ho#|#la"));
            EXPECT_FALSE(e.oBtnOk->isEnabled());  // the separator is refused
            e.oEdName->setText(QStringLiteral("Saludo"));
            e.oChkExec->setChecked(true);
            e.oBtnOk->click();
            return e.nModalResult == kResultOk;
        };
        dlg->BtnEditClick();
        screenshot(dlg, "scripting_frmprocmenu.png");
        QTest::keyClick(dlg, Qt::Key_Escape);  // Esc saves too
    });
    window->RunCommand("ProcMenuItem1Click");
    EXPECT_EQ(UserSettings().ini().readText("Atajos Script", "1"), "Saludo#|#" + path + "#|#.T.");
    QList<QAction*> menu = window->oProcMenu->actions();
    ASSERT_EQ(menu.size(), 3);
    EXPECT_EQ(menu.back()->text(), QStringLiteral("Saludo"));

    // The entry opens a new page on the file and runs it at once.
    menu.back()->trigger();
    auto* p = dynamic_cast<TFldScript*>(window->oFolder->currentWidget());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->cPrgFile, path);
    EXPECT_EQ(p->ConsoleText(), "Hola desde el menu\r\n");
    EXPECT_FALSE(p->oEdProc->isEnabled());

    // Compiled modules of another engine cannot be loaded here.
    std::string hrb = write("Modulo.hrb", "HRB");
    window->BUILDUSEREXEC({{hrb, true}}, 0)();
    EXPECT_EQ(ui.last(), "Error en carga de fichero: \r\n\r\n" + hrb);
    window->BUILDUSEREXEC({procesos + "Falta.hrb"}, 0)();
    EXPECT_EQ(ui.last(), "Fichero inexistente: \r\n\r\n" + procesos + "Falta.hrb");
}

// Files grow no further than `bytes` while it lives (a full disk, for root as
// for anyone): a write past it fails with EFBIG instead of a signal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit r = previous_;
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousSignal_);
    }

private:
    rlimit previous_{};
    void (*previousSignal_)(int) = nullptr;
};

TEST_F(ScriptPage, AFailedSaveIsToldAndClosingWithUnsavedEditsAsks) {
    const std::string path = write("Cuenta.prg", "? 1\r\n");
    TFldScript& p = page();
    ASSERT_TRUE(p.CargaScript(false, path));
    p.oEdProc->setFocus();
    p.oEdProc->moveCursor(QTextCursor::End);
    QTest::keyClicks(p.oEdProc, "? 2");
    ASSERT_TRUE(p.lNeedSave);
    const std::string failed = "No se pudo grabar el proceso\r\n\r\n" + path + "\r\n\r\n";
    {
        // A disk that fills up midway, or one whose sync fails: the file on
        // disk stays whole, whatever was written of the new text.
        struct Case {
            const char* name;
            bool syncFails;
            std::function<void()> act;
        };
        const std::vector<Case> cases = {
            {"the star", false, [&] { QTest::mouseClick(p.oBtnStar, Qt::LeftButton); }},
            {"F9", false, [&] { QTest::keyClick(p.oEdProc, Qt::Key_F9); }},
            {"the star, the sync failing", true, [&] { QTest::mouseClick(p.oBtnStar, Qt::LeftButton); }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ui.messages.clear();
            {
                std::optional<FileSizeLimit> full;
                if (c.syncFails)
                    startFileFaults({FileOp::Sync, 1});
                else
                    full.emplace(2);
                c.act();
                stopFileFaults();
            }
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].kind, "warning");
            EXPECT_EQ(ui.last().rfind(failed, 0), 0u) << ui.last();
            EXPECT_GT(ui.last().size(), failed.size());  // and why
            EXPECT_TRUE(p.lNeedSave);
            EXPECT_EQ(p.ConsoleText(), "");  // F9 ran nothing
            EXPECT_EQ(read(path), "? 1\r\n");
            // Nor is anything left beside it.
            for (const auto& e : std::filesystem::directory_iterator(ansiToPath(procesos)))
                EXPECT_NE(e.path().filename().string().rfind(".Cuenta.prg", 0), 0u) << e.path();
        }
    }
    // Closing the page (Esc) with the edit unsaved asks first; "No" keeps it.
    const std::string question = ansi(u8"No ha guardado el proceso actual, ¿Desea continuar? ");
    ui.messages.clear();
    ui.answers = {false};
    QTest::keyClick(p.oEdProc, Qt::Key_Escape);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.last(), question);
    EXPECT_EQ(window->oFolder->currentWidget(), &p);
    EXPECT_EQ(p.EditorText(), "? 1\r\n? 2");
    // So does leaving the program: "No" keeps the page and the window.
    ui.answers = {false};
    EXPECT_FALSE(window->close());
    EXPECT_EQ(ui.last(), question);
    EXPECT_EQ(window->oFolder->currentWidget(), &p);
    // Saved, it closes without a word.
    ui.messages.clear();
    QTest::mouseClick(p.oBtnStar, Qt::LeftButton);
    EXPECT_EQ(read(path), "? 1\r\n? 2");
    EXPECT_FALSE(p.lNeedSave);
    QTest::keyClick(p.oEdProc, Qt::Key_Escape);
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    EXPECT_EQ(window->oFolder->count(), 0);
}

// A save replaces the file keeping its permissions; a new file gets those a
// plain creation gives (the umask's), and a link keeps pointing at it.
TEST_F(ScriptPage, ASaveKeepsTheFilesModeAndANewFileTakesTheUmasks) {
    namespace fs = std::filesystem;
    const std::string path = write("Modo.prg", "? 1\r\n");
    // A mode no umask would give, so that only the file's own can be kept.
    const fs::perms propio = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
    fs::permissions(ansiToPath(path), propio);
    fs::create_symlink(ansiToPath(path), ansiToPath(procesos + "Enlace.prg"));
    struct Umask {
        mode_t before;
        explicit Umask(mode_t m) : before(::umask(m)) {}
        ~Umask() { ::umask(before); }
    } umask027(027);
    struct Case {
        const char* name;
        std::string file;     // the name the page saves to
        std::string written;  // where the text lands
        fs::perms mode;
    };
    const std::vector<Case> cases = {
        {"existing", path, path, propio},
        {"through a link", procesos + "Enlace.prg", path, propio},
        {"new", procesos + "Nuevo.prg", procesos + "Nuevo.prg",
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
    };
    TFldScript& p = page();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.messages.clear();
        p.SetEditorText("? \"" + std::string(c.name) + "\"");
        p.cPrgFile = c.file;
        QTest::mouseClick(p.oBtnStar, Qt::LeftButton);
        EXPECT_TRUE(ui.messages.empty()) << ui.last();
        EXPECT_EQ(read(c.written), "? \"" + std::string(c.name) + "\"");
        EXPECT_EQ(fs::status(ansiToPath(c.written)).permissions() & fs::perms::all, c.mode);
    }
    EXPECT_TRUE(fs::is_symlink(ansiToPath(procesos + "Enlace.prg")));
}

TEST_F(ScriptPage, TheShortcutEditorEndsWhenTheSettingsCannotBeWritten) {
    std::string path = write("Hola.prg", "? 1");
    UserSettings().ini().writeText("Atajos Script", "1", "Hola#|#" + path);
    const std::filesystem::path settingsFile = userSettingsFile();
    struct Case {
        const char* caption;
        std::function<void(QDialog*)> leave;
    };
    const std::vector<Case> cases = {
        {"Esc", [](QDialog* d) { QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape); }},
        {"Cierre", [](QDialog* d) { d->close(); }},
        {"Enter", [](QDialog* d) { QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Return); }},
    };
    std::string before = "Hola";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        ui.messages.clear();
        bool seen = false;
        whenModal([&](QWidget* w) {
            auto* dlg = dynamic_cast<TFrmProcMenu*>(w);
            ASSERT_NE(dlg, nullptr);
            seen = true;
            // The editor shows the list the run kept after the last failure.
            ASSERT_EQ(dlg->oLbxItems->count(), 1);
            EXPECT_EQ(fromQString(dlg->oLbxItems->item(0)->text()), before);
            // A folder in the settings file's place: no write reaches it (not even as root).
            if (!std::filesystem::is_directory(settingsFile)) {
                std::filesystem::remove(settingsFile);
                std::filesystem::create_directory(settingsFile);
            }
            dlg->OnEditEntry = [&](TFrmUserProcEdit& e) {
                e.EnsureCreated();
                e.oEdName->setText(toQString(c.caption));
                e.oBtnOk->click();
                return e.nModalResult == kResultOk;
            };
            dlg->BtnEditClick();
            c.leave(dlg);
        });
        window->RunCommand("ProcMenuItem1Click");
        ASSERT_TRUE(seen);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, "warning");
        EXPECT_EQ(ui.last(), "No se pudieron guardar los procesos de usuario en " + pathToAnsi(settingsFile) +
                                 "\r\n\r\n" + ansi(u8"El menú de procesos los mantendrá hasta que salga del programa."));
        // The edited list is the menu's for the rest of the run.
        EXPECT_EQ(window->oProcMenu->actions().back()->text(), toQString(c.caption));
        before = c.caption;
    }
    // Writable again: "Guardar" stores the list the run kept.
    std::filesystem::remove(settingsFile);
    whenModal([&](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    window->RunCommand("ProcMenuItem1Click");
    EXPECT_EQ(UserSettings().ini().readText("Atajos Script", "1"), "Enter#|#" + path + "#|#.F.");
}

// A process the person cannot read is told, and neither opened as an empty
// one (which a save would write over it) nor run empty from a shortcut.
TEST_F(ScriptPage, AProcessThatCannotBeReadIsToldAndNeverTakenForAnEmptyOne) {
    const std::string texto = "FUNCTION Cierre()\r\n? \"cierre del ejercicio\"\r\nRETURN NIL\r\n";
    const std::string ilegible = write("Cierre.prg", texto), otro = write("Otro.prg", "? 1\r\n");
    TFldScript& p = page();
    ASSERT_TRUE(p.CargaScript(false, otro));
    const int paginas = window->oFolder->count();
    struct Caso {
        const char* que;
        std::function<bool()> abre;
    };
    const std::vector<Caso> casos = {
        {"opened on the page", [&] { return p.CargaScript(false, ilegible); }},
        {"a shortcut that runs it at once",
         [&] {
             window->BUILDUSEREXEC({{ilegible, true}}, 0)();
             return false;
         }},
        {"a shortcut that opens it", [&] {
             window->BUILDUSEREXEC({{ilegible, false}}, 0)();
             return false;
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        ui.messages.clear();
        {
            test::FicheroIlegible cerrado(ansiToPath(ilegible));
            ASSERT_TRUE(cerrado.ilegible());
            EXPECT_FALSE(c.abre());
        }
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].kind, "warning");
        EXPECT_EQ(ui.last(), msgNoSePuedeLeer(ilegible, EACCES));
        // The page keeps its own process; no page opened on the other one.
        EXPECT_EQ(window->oFolder->count(), paginas);
        EXPECT_EQ(p.cPrgFile, otro);
        EXPECT_EQ(p.EditorText(), "? 1\r\n");
        EXPECT_FALSE(p.lNeedSave);
        EXPECT_EQ(read(ilegible), texto);
    }
}

// After a save the settings file would not take, the page's "Añadir al menú
// de procesos" and the editor go on with the list the person left: a deleted
// shortcut does not come back, an added one is not lost at the editor's Esc.
TEST_F(ScriptPage, TheEditorAndThePageWorkOnOneListOfShortcuts) {
    namespace fs = std::filesystem;
    const std::string uno = write("Uno.prg", "? 1"), dos = write("Dos.prg", "? 2"), tres = write("Tres.prg", "? 3");
    UserSettings().ini().writeText("Atajos Script", "1", "Uno#|#" + uno);
    UserSettings().ini().writeText("Atajos Script", "2", "Dos#|#" + dos);
    const fs::path settingsFile = userSettingsFile();
    const std::string noGuardados = msgAtajosNoGuardados(UserSettings().ini());
    auto menu = [&] {
        std::vector<std::string> out;
        for (QAction* a : window->oProcMenu->actions()) out.push_back(fromQString(a->text()));
        return std::vector<std::string>(out.begin() + 2, out.end());
    };
    auto guardados = [&] {
        std::vector<std::string> out;
        for (const UserProc& p : leeAtajos(UserSettings().ini())) out.push_back(p.caption);
        return out;
    };
    // The editor shows `muestra`; with `bloquea` a folder takes the settings
    // file's place once it is shown (no write reaches it, not even as root).
    auto editor = [&](const std::vector<std::string>& muestra, bool borraPrimero, bool bloquea = false) {
        bool seen = false;
        whenModal([&](QWidget* w) {
            auto* dlg = dynamic_cast<TFrmProcMenu*>(w);
            ASSERT_NE(dlg, nullptr);
            seen = true;
            std::vector<std::string> lista;
            for (int i = 0; i < dlg->oLbxItems->count(); ++i) lista.push_back(fromQString(dlg->oLbxItems->item(i)->text()));
            EXPECT_EQ(lista, muestra);
            if (bloquea) {
                fs::remove(settingsFile);
                fs::create_directory(settingsFile);
            }
            if (borraPrimero) {
                dlg->oLbxItems->setCurrentRow(0);
                ui.answers = {true};
                dlg->BtnDelClick();
            }
            QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_Escape);
        });
        window->RunCommand("ProcMenuItem1Click");
        EXPECT_TRUE(seen);
    };

    // "Uno" deleted, and the save fails: a folder in the settings file's place.
    ui.messages.clear();
    editor({"Uno", "Dos"}, true, true);
    EXPECT_EQ(ui.last(), noGuardados);
    EXPECT_EQ(menu(), (std::vector<std::string>{"Dos"}));

    // The page adds "Tres" while the file still cannot take it: told so, and
    // it joins the run's list.
    TFldScript& p = page();
    ASSERT_TRUE(p.CargaScript(false, tres));
    ui.messages.clear();
    p.InsertMenuItem();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "warning");
    EXPECT_EQ(ui.last(), noGuardados);
    EXPECT_EQ(menu(), (std::vector<std::string>{"Dos", "Tres.prg"}));

    // Writable again: the editor shows that list and its Esc stores it whole.
    fs::remove(settingsFile);
    ui.messages.clear();
    editor({"Dos", "Tres.prg"}, false);
    EXPECT_TRUE(ui.messages.empty()) << ui.last();
    EXPECT_EQ(guardados(), (std::vector<std::string>{"Dos", "Tres.prg"}));

    // Added from the page with the file writable: stored beside the others,
    // and the editor keeps it.
    ASSERT_TRUE(p.CargaScript(false, uno));
    p.InsertMenuItem();
    EXPECT_EQ(ui.last(), ansi(u8"Opción de menú de usuario creada con éxito"));
    EXPECT_EQ(guardados(), (std::vector<std::string>{"Dos", "Tres.prg", "Uno.prg"}));
    editor({"Dos", "Tres.prg", "Uno.prg"}, false);
    EXPECT_EQ(guardados(), (std::vector<std::string>{"Dos", "Tres.prg", "Uno.prg"}));
    EXPECT_EQ(menu(), (std::vector<std::string>{"Dos", "Tres.prg", "Uno.prg"}));
}

TEST_F(ScriptPage, AddingTheProcessToTheMenuKeepsTheOtherShortcuts) {
    UserSettings().ini().writeText("Atajos Script", "1", "Otro#|#/p/otro.prg#|#.T.");
    std::string path = write("Resumen.prg", "? 1");
    TFldScript& p = page();
    ASSERT_TRUE(p.CargaScript(false, path));
    p.InsertMenuItem();
    EXPECT_EQ(ui.last(), ansi(u8"Opción de menú de usuario creada con éxito"));
    auto e = UserSettings().ini().entries("Atajos Script");
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].second, "Otro#|#/p/otro.prg#|#.T.");
    EXPECT_EQ(e[1].second, "Resumen.prg#|#" + path + "#|#.F.");
    EXPECT_EQ(window->oProcMenu->actions().back()->text(), QStringLiteral("Resumen.prg"));
}

TEST_F(ScriptPage, TheRoutineHelpBuilderPutsTheTopicOnTheClipboard) {
    TFrmMisRutinas dlg(window.get());
    dlg.EnsureCreated();
    EXPECT_EQ(dlg.Caption(), "Mis rutinas privadas");
    EXPECT_NE(dlg.cTema.find("<td>GetSaldoCuenta</td>"), std::string::npos);
    dlg.Genera();
    EXPECT_EQ(fromQString(QGuiApplication::clipboard()->text()), dlg.cTema);
    EXPECT_EQ(ui.last(), "Texto enviado al portapapeles");
}

TEST_F(ScriptPage, TheAccountFieldTakesTheAccountBuscaCuentaFinds) {
    xbase::Engine& e = programScripts().engine();
    std::optional<xbase::Function> real;
    if (const xbase::Function* f = e.function("BUSCACUENTA")) real = *f;
    std::vector<bool> forced;
    e.registerFunction("BUSCACUENTA", [&](xbase::Args& a) -> Value {
        forced.push_back(a.logical(3, false));
        bool found = a.logical(3, false) || a.text(0).rfind("572", 0) == 0;
        a.setRef(0, Value::text(found ? "5720000001" : ""));
        a.setRef(1, Value::text(found ? "Banco Uno" : ""));
        return Value::logical(found);
    });
    TEditCuenta field(window.get());
    field.setText(QStringLiteral("572"));
    field.Comprueba();
    EXPECT_EQ(field.GetText(), "5720000001");
    EXPECT_EQ(field.cNombre, "Banco Uno");
    field.setText(QStringLiteral("999"));
    field.Comprueba();
    EXPECT_EQ(field.GetText(), "");
    field.findChild<QAction*>(QStringLiteral("lupa14"))->trigger();
    EXPECT_EQ(field.GetText(), "5720000001");
    EXPECT_EQ(forced, (std::vector<bool>{false, false, true}));

    // Leaving for the next field checks the code; the form closing does not.
    QWidget form;
    auto* cuenta = new TEditCuenta(&form);
    auto* otro = new QLineEdit(&form);
    auto* lay = new QVBoxLayout(&form);
    lay->addWidget(cuenta);
    lay->addWidget(otro);
    form.show();
    form.activateWindow();
    ASSERT_TRUE(test::waitActive(&form));
    forced.clear();
    cuenta->setFocus();
    cuenta->setText(QStringLiteral("572"));
    QTest::keyClick(cuenta, Qt::Key_Tab);
    EXPECT_EQ(cuenta->GetText(), "5720000001");
    cuenta->setFocus();
    cuenta->setText(QStringLiteral("999"));
    form.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(cuenta->GetText(), "999");
    EXPECT_EQ(forced, (std::vector<bool>{false}));
    if (real) e.registerFunction(real->name, real->call, real->flags);
    else e.unregisterFunction("BUSCACUENTA");
}

}  // namespace
}  // namespace tallyra::scripting

namespace tallyra::scripting {
namespace {

TEST(ScriptHelp, ThePageAndDialogsHaveTheirHelpSections) {
    test::app();
    std::string html = readFileBytes(std::filesystem::path(TALLYRA_SOURCE_DIR) / "help" / "Tallyra.html").value_or("");
    ASSERT_FALSE(html.empty());
    TFldScript page;
    TFrmProcMenu menu;
    TFrmUserProcEdit entry;
    TFrmMisRutinas rutinas;
    TFrmDebug debug;
    for (int id : {page.nHelpId, menu.nHelpId, entry.nHelpId, rutinas.nHelpId, debug.nHelpId}) {
        ASSERT_NE(id, 0);
        EXPECT_NE(html.find("id=\"" + std::to_string(id) + "\""), std::string::npos) << id;
    }
}

}  // namespace
}  // namespace tallyra::scripting
