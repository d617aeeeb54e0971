// The engine's headers come before Qt's, whose "slots" keyword is a macro.
#include "scripting/procesousuario.h"
#include "scripting/programfunctions.h"
// Then the page.
#include "scripting/fldscript.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/dialogs.h"
#include "framework/ini.h"
#include "framework/syserror.h"
#include "framework/qtext.h"
#include "framework/report.h"
#include "framework/reportpreview.h"
#include "framework/reportprint.h"
#include "scripting/atajos.h"
#include "scripting/frmdebug.h"
#include "scripting/frmprocmenu.h"
#include "shell/contashellservices.h"
#include "shell/filefuncs.h"
#include "shell/frmmainmaster.h"
#include "shell/icons.h"
#include "shell/settings.h"
#include "shell/tabsfolder.h"

namespace tallyra::scripting {

namespace fs = std::filesystem;

namespace {

// The open and save dialogs' filter as label|pattern pairs: process files first, then any file.
const char* kFiltro = "Archivos de procesos ( *.prg)|*.prg|Cualquier archivo (*.*) |*.*";
// Settings section of the recently used processes, keys "1", "2", ... with the most recent first;
// read by LoadMru(false) and written whole by saveMru.
const char* kSeccionMru = "Ficheros Script";

// Turns the editor's text into program text with CR LF ends. Each LF becomes CR LF and any CR is
// dropped, so "a\r\nb\n" gives "a\r\nb\r\n" and never CR CR LF. The reserve allows roughly one
// line end per twenty characters.
std::string conCrLf(const QString& s) {
    std::string t = fromQString(s), out;
    out.reserve(t.size() + t.size() / 20);
    for (char c : t) {
        if (c == '\n') out += "\r\n";
        else if (c != '\r') out += c;
    }
    return out;
}

// The reverse, for Qt widgets: every CR is dropped, so CR LF becomes LF and a lone CR vanishes.
QString sinCr(std::string_view ansiText) {
    std::string t;
    t.reserve(ansiText.size());
    for (char c : ansiText)
        if (c != '\r') t += c;
    return toQString(t);
}

// True only for a non-empty name of a regular file. A directory, a missing path or a failed check
// (the error_code overload does not throw) give false.
bool existe(const std::string& f) {
    std::error_code ec;
    return !f.empty() && fs::is_regular_file(ansiToPath(f), ec);
}

std::string preguntaSinGuardar() { return ansi(u8"No ha guardado el proceso actual, ¿Desea continuar? "); }

// The parent folder as program text; a bare file name gives an empty folder.
std::string carpetaDe(const std::string& f) { return pathToAnsi(ansiToPath(f).parent_path()); }

// A process saved in UTF-8 elsewhere is read as the program's text (and
// saved back in it). A file that cannot be read is told and gives nothing:
// it is never taken for an empty process.
std::optional<std::string> textoFichero(const std::string& f) {
    std::string aviso;
    std::optional<std::string> texto = leeProceso(f, &aviso);
    if (!texto) {
        interaction().warning(msgNoSePuedeLeer(f, errno), "");
        return std::nullopt;
    }
    // A readable file may still bring a notice; it is shown and the text is used all the same.
    if (!aviso.empty()) interaction().warning(aviso, "");
    return texto;
}

// The console last handed to the engine by SCRIPTSETMEMO. A page's destructor clears it only while
// it is still that page's, so closing one page never detaches another's console.
PageConsole* consolaActual = nullptr;

}  // namespace

// What "?" and "??" write (kept as the program's text, CR LF line ends),
// shown in the page's read-only memo.
class PageConsole : public ScriptConsole {
public:
    explicit PageConsole(QPlainTextEdit* memo) : memo_(memo) {}
    void write(std::string_view text) override;
    void clear() override;
    const std::string& text() const { return text_; }

private:
    // Becomes null once the memo widget is deleted, so write and clear keep working on text_
    // alone.
    QPointer<QPlainTextEdit> memo_;
    // The whole output in program text, kept for ConsoleText and for printing the console.
    std::string text_;
};

// The editor and the console -------------------------------------------------------------------

TScriptEditor::TScriptEditor(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops every three characters, as the Tab key types three blanks.
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 3);
}

// Tab without modifiers is taken here even when read-only, so it neither moves the focus nor types
// a tab character. F9 is taken whether or not OnF9 is set. Any other key, Shift+Tab included, goes
// to the editor as usual.
void TScriptEditor::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::NoModifier) {
        if (!isReadOnly()) insertPlainText(QStringLiteral("   "));
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_F9 && e->modifiers() == Qt::NoModifier) {
        e->accept();
        if (OnF9) OnF9();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void PageConsole::write(std::string_view text) {
    // Kept before the memo check so output is never lost when there is no memo.
    text_ += text;
    if (!memo_) return;
    QTextCursor c = memo_->textCursor();
    // Appended at the end wherever the user left the cursor, then scrolled to the last line.
    c.movePosition(QTextCursor::End);
    c.insertText(sinCr(text));
    memo_->setTextCursor(c);
    memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
}

void PageConsole::clear() {
    text_.clear();
    if (memo_) memo_->clear();
}

// A null console detaches the page's console from the engine too.
void SCRIPTSETMEMO(PageConsole* console) {
    consolaActual = console;
    setScriptConsole(console);
}

// The page -----------------------------------------------------------------------------------------------

TFldScript::TFldScript(QWidget* parent) : TFormFolder(parent) {
    nHelpId = kHelpId;
    SetCaption("Procesos de usuario");
    // Asked with the other pages when the program is left: "No" is the
    // safe answer to a question about a process not saved.
    cMsgDescartar = preguntaSinGuardar();
    // Makes "No" the default answer of the discard question.
    lDiscardDefaultNo = true;
    // Closing the tab goes through FormClose, which can refuse.
    OnClose = [this](TTabsFolderPage&) { return FormClose(); };
}

TFldScript::~TFldScript() {
    // Detaches the console only if no other page has registered its own since.
    if (consolaActual == console_.get()) SCRIPTSETMEMO(nullptr);
}

void TFldScript::CreateForm() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(5, 5, 5, 5);

    auto* barra = new QHBoxLayout;
    oLblProceso = new QLabel(QStringLiteral("Proceso: "), this);
    oLblPos = new QLabel(QStringLiteral("Fila: 0 - Col: 0"), this);
    barra->addWidget(oLblProceso, 1);
    barra->addWidget(oLblPos);
    v->addLayout(barra);

    auto* botones = new QHBoxLayout;
    // Each button shows its text beside its icon and joins the row in creation order, before the
    // stretch.
    auto boton = [this, botones](const char* texto, const char* icono) {
        auto* b = new QToolButton(this);
        b->setText(toQString(texto));
        b->setIcon(programIcon(icono));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        botones->addWidget(b);
        return b;
    };
    oBtnRun = boton("Ejecu&tar proceso", "procesos");
    oBtnTest = boton("&Comprobar sintaxis", "verificar");
    oBtnStep = boton("&Paso a paso", "buscar");
    botones->addStretch(1);
    oBtnStar = new QToolButton(this);
    // Its colour and size come from setSaved: gray when saved, red when not.
    oBtnStar->setText(QString(QChar(0x2605)));
    oBtnStar->setAutoRaise(true);
    oBtnStar->setToolTip(toQString(
        ansi(u8"Si rojo significa que el proceso no se ha guardado. Haga clic en la estrella para guardar")));
    botones->addWidget(oBtnStar);
    v->addLayout(botones);

    oSplitter = new QSplitter(Qt::Vertical, this);
    oEdProc = new TScriptEditor(oSplitter);
    oConsola = new QPlainTextEdit(oSplitter);
    oConsola->setReadOnly(true);
    oConsola->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    oConsola->setStyleSheet(QStringLiteral("QPlainTextEdit { color: blue; }"));
    oConsola->setToolTip(toQString(ansi(u8"<b>Consola de salida de información</b><br>Para mostrar información en "
                                        u8"esta consola escriba en el proceso el comando ? seguido de un texto "
                                        u8"entre comillas, por ejemplo: ? \"Hola\"")));
    oSplitter->addWidget(oEdProc);
    oSplitter->addWidget(oConsola);
    // The editor gets three parts of the height for each one of the console.
    oSplitter->setStretchFactor(0, 3);
    oSplitter->setStretchFactor(1, 1);
    v->addWidget(oSplitter, 1);

    // The same button runs a process or, during a run, asks it to stop.
    connect(oBtnRun, &QToolButton::clicked, this, [this] {
        // While a process runs the button asks it to stop.
        if (Working()) oProceso_->pideParada();
        else RunAction("RunScript", [this] { RunScript(false); });
    });
    connect(oBtnTest, &QToolButton::clicked, this, [this] { RunAction("TestScript", [this] { TestScript(); }); });
    connect(oBtnStep, &QToolButton::clicked, this, [this] { RunAction("RunScript", [this] { RunScript(true); }); });
    // With no file yet the star asks for a name, as "Guardar proceso" does; otherwise it saves in
    // place.
    connect(oBtnStar, &QToolButton::clicked, this,
            [this] { RunAction("GuardaScript", [this] { GuardaScript(cPrgFile.empty()); }); });
    connect(oEdProc, &QPlainTextEdit::textChanged, this, [this] { EdProcChange(); });
    connect(oEdProc, &QPlainTextEdit::cursorPositionChanged, this, [this] { UpdatePosInfo(); });
    oEdProc->OnF9 = [this] { RunAction("RunScript", [this] { RunF9(); }); };
    // The new, empty editor starts as saved, so closing at once asks nothing.
    setSaved(true);
    FormInitialize();
}

void TFldScript::FormInitialize() {
    // The main window's script folder, else OSRV's, else none.
    cPrgDir = oFrmMain() ? oFrmMain()->cScriptDir() : (OSRV ? OSRV->cScriptDir() : std::string());
    std::string incluir = cPrgDir;
    // The include folder loses one trailing slash: "C:\procesos\" gives "C:\procesos".
    if (!incluir.empty() && (incluir.back() == '/' || incluir.back() == '\\')) incluir.pop_back();
    oProceso_ = std::make_unique<ProcesoUsuario>(programScripts(), incluir);
    console_ = std::make_unique<PageConsole>(oConsola);
    SCRIPTSETMEMO(console_.get());
    // Only reads the list; nothing is added at start.
    LoadMru(false);
}

const std::string& TFldScript::ConsoleText() const { return console_->text(); }

// False before FormInitialize has created the process.
bool TFldScript::Working() const { return oProceso_ && oProceso_->trabajando(); }

std::string TFldScript::EditorText() const { return conCrLf(oEdProc->toPlainText()); }

void TFldScript::SetEditorText(const std::string& text) {
    // SetEditorText's change must not count as an edit, so EdProcChange skips it; callers set the
    // saved state themselves.
    loading_ = true;
    oEdProc->setPlainText(sinCr(text));
    loading_ = false;
}

void TFldScript::EdProcChange() {
    if (loading_) return;
    setSaved(false);
}

// lNeedSave is the one flag of unsaved edits, read by CargaScript and RunF9.
void TFldScript::setSaved(bool saved) {
    lNeedSave = !saved;
    oBtnStar->setStyleSheet(saved ? QStringLiteral("QToolButton { color: gray; font-size: 16pt; }")
                                  : QStringLiteral("QToolButton { color: red; font-size: 16pt; }"));
}

// Qt counts from 0 and the label from 1: the first character shows "Línea: 1 - Col: 1".
void TFldScript::UpdatePosInfo() {
    QTextCursor c = oEdProc->textCursor();
    oLblPos->setText(toQString(ansi(u8"Línea: ") + std::to_string(c.blockNumber() + 1) + " - Col: " +
                               std::to_string(c.positionInBlock() + 1)));
}

void TFldScript::showFile() { oLblProceso->setText(toQString("Proceso: " + cPrgFile)); }

// Lines count from 1; 0, a negative line or one past the last block does nothing. Errors use it
// with the script's nLine.
void TFldScript::gotoLine(int line) {
    if (line <= 0) return;
    QTextBlock b = oEdProc->document()->findBlockByNumber(line - 1);
    if (!b.isValid()) return;
    QTextCursor c(b);
    oEdProc->setTextCursor(c);
    oEdProc->centerCursor();
    oEdProc->setFocus();
}

// Option lists --------------------------------------------------------------------------------------

void TFldScript::SetOptionLists() {
    TFrmMainMaster* main = oFrmMain();
    // The lists belong to the main window's explorer bar; a page in another window, or with no
    // bar, leaves them alone.
    if (!main || !main->oExpBar || window() != main) return;
    TOptionList* m = main->oExpBar->oOpManten;
    m->Clear();
    m->AddItem("&Abrir proceso", 4, [this] { RunAction("CargaScript", [this] { CargaScript(true); }); });
    m->AddItem("&Guardar proceso", 2, [this] { RunAction("GuardaScript", [this] { GuardaScript(true); }); });
    m->AddItem("&Eliminar proceso", 3, [this] { RunAction("BorraScript", [this] { BorraScript(); }); });
    m->AddSeparator();
    // Only a heading for the list below; its action does nothing.
    m->AddItem(ansi(u8"Abrir más &usados ..."), 8, [] {});
    // Numbered from "&0"; each item keeps its own copy of the path, so later changes to oMruFiles
    // do not alter it.
    for (std::size_t i = 0; i < oMruFiles.size(); ++i) {
        std::string f = oMruFiles[i];
        m->AddItem("&" + std::to_string(i) + " " + f, 9,
                   [this, f] { RunAction("CargaScript", [this, f] { CargaScript(false, f); }); });
    }
    TOptionList* r = main->oExpBar->oOpProcs;
    r->Clear();
    r->AddItem("&Imprimir proceso", 1, [this] { RunAction("PrintProceso", [this] { PrintProceso(); }); });
    r->AddItem("Pre&visualizar proceso", 2, [this] { RunAction("Previewproceso", [this] { Previewproceso(); }); });
    r->AddItem("Imprimir consola", 1, [this] { RunAction("PrintConsola", [this] { PrintConsola(); }); });
    r->AddItem("Previsualizar consola", 2, [this] { RunAction("PreviewConsola", [this] { PreviewConsola(); }); });
    TOptionList* o = main->oExpBar->oOpOther;
    o->Clear();
    o->AddItem("&Refrescar proceso", 2, [this] { RunAction("SetData", [this] { SetData(); }); });
    o->AddItem("Abrir &carpeta contenedora", 0, [this] { RunAction("OpenFileFolder", [this] { OpenFileFolder(); }); });
    o->AddItem("&Borrar consola", 0, [this] { RunAction("BorrarConsola", [this] { BorrarConsola(); }); });
    o->AddItem(ansi(u8"Añadir al &menú de procesos"), 4,
               [this] { RunAction("InsertMenuItem", [this] { InsertMenuItem(); }); });
    o->AddSeparator();
    o->AddItem("A&yuda", 5, [this] { RunAction("Ayuda", [this] { Ayuda(); }); });
    o->AddItem(ansi(u8"Cerrar pesta&ña"), 1, [this] { RunAction("Close", [this] { Close(); }); });
}

// Files --------------------------------------------------------------------------------------------------

std::string TFldScript::eligeFichero(bool guardar, const std::string& carpeta) {
    FileDialogOptions o;
    o.cTitle = guardar ? "Guardar proceso" : "Abrir proceso";
    o.cFilter = kFiltro;
    o.cFolder = carpeta;
    if (guardar) {
        o.cDefExt = "prg";
        // Saving proposes the current file's name.
        o.cFileName = cPrgFile;
    }
    return guardar ? GetSaveFileName(o, this) : GetOpenFileName(o, this);
}

// ask forces the dialog. Otherwise a given file that exists is loaded, else the current one. When
// neither exists, the dialog opens in the given file's folder if it exists, else in cPrgDir; so a
// missing file from LoadScript opens the dialog in cPrgDir.
bool TFldScript::CargaScript(bool ask, const std::string& file) {
    if (Working()) {
        interaction().beep();
        return false;
    }
    // Unsaved edits are dropped only on "Yes".
    if (lNeedSave && !interaction().yesNo(preguntaSinGuardar(), "")) return false;
    // The page's file changes only once the chosen one has been read.
    std::string elegido = existe(file) ? file : cPrgFile;
    if (ask || !existe(elegido)) {
        elegido = eligeFichero(false, existe(file) ? carpetaDe(file) : cPrgDir);
        if (elegido.empty()) return false;
    }
    // A read failure leaves the page as it was.
    std::optional<std::string> texto = textoFichero(elegido);
    if (!texto) return false;
    cPrgFile = elegido;
    // The next dialog opens in the loaded file's folder.
    cPrgDir = carpetaDe(elegido);
    SetEditorText(*texto);
    setSaved(true);
    showFile();
    LoadMru(true);
    SetOptionLists();
    // Enabled again, as a run-at-once load leaves the editor disabled.
    oEdProc->setEnabled(true);
    return true;
}

bool TFldScript::GuardaScript(bool ask) {
    if (Working()) {
        interaction().beep();
        return false;
    }
    // A cancelled dialog returns false before anything changes.
    if (ask) {
        const std::string elegido = eligeFichero(true, cPrgDir);
        if (elegido.empty()) return false;
        cPrgFile = elegido;
        cPrgDir = carpetaDe(elegido);
    }
    // Without a name nothing is written.
    if (cPrgFile.empty()) return false;
    // Written beside the file and renamed over it: a save that fails midway
    // (a full disk) leaves the file as it was. A link stays a link.
    fs::path destino = ansiToPath(cPrgFile);
    std::error_code ec;
    // A link is resolved to its target, so the write replaces the target and the link stays. If
    // resolving fails, the link's own path is used.
    if (fs::is_symlink(destino, ec)) {
        fs::path real = fs::weakly_canonical(destino, ec);
        if (!ec) destino = real;
    }
    if (!writeFileAtomic(destino, EditorText(), 0666)) {
        // Taken at once: building the warning could change errno.
        const int error = errno;
        // The star stays red: the text is still only in the editor.
        interaction().warning("No se pudo grabar el proceso\r\n\r\n" + cPrgFile + "\r\n\r\n" +
                                  systemErrorText(error),
                              "");
        return false;
    }
    setSaved(true);
    showFile();
    // The saved file goes to the front of the recent list, and the menus show it.
    LoadMru(true);
    SetOptionLists();
    return true;
}

void TFldScript::BorraScript() {
    // Only a file that exists can be deleted, and not during a run.
    if (Working() || !existe(cPrgFile)) {
        interaction().beep();
        return;
    }
    if (!interaction().yesNo("Desea eliminar el proceso actual", "")) return;
    std::error_code ec;
    if (!fs::remove(ansiToPath(cPrgFile), ec)) {
        interaction().warning("Error al eliminar el fichero", "");
        return;
    }
    // Dropped from the recent list now; the settings take the list only when saveMru runs at
    // close.
    oMruFiles.erase(std::remove(oMruFiles.begin(), oMruFiles.end(), cPrgFile), oMruFiles.end());
    cPrgFile.clear();
    SetEditorText("");
    // The emptied editor counts as saved, so no question follows.
    setSaved(true);
    oLblProceso->setText(QStringLiteral("Proceso: "));
    SetOptionLists();
}

// Reloads the file and drops the edits without asking; a missing or unreadable file changes
// nothing.
void TFldScript::SetData() {
    if (Working()) {
        interaction().beep();
        return;
    }
    if (!existe(cPrgFile)) return;
    std::optional<std::string> texto = textoFichero(cPrgFile);
    if (!texto) return;
    SetEditorText(*texto);
    setSaved(true);
    lNeedRefresh = false;
}

void TFldScript::BorrarConsola() { console_->clear(); }

// With add false, reads at most kMaxMru non-empty entries in the section's order. With add true,
// moves cPrgFile to the front and drops its older copy: [b, a, c] with a current gives [a, b, c],
// then the list is cut to kMaxMru.
void TFldScript::LoadMru(bool add) {
    UserSettings settings;
    if (!add) {
        oMruFiles.clear();
        for (auto& [k, f] : settings.ini().entries(kSeccionMru))
            if (!f.empty() && oMruFiles.size() < kMaxMru) oMruFiles.push_back(f);
        return;
    }
    if (cPrgFile.empty()) return;
    oMruFiles.erase(std::remove(oMruFiles.begin(), oMruFiles.end(), cPrgFile), oMruFiles.end());
    oMruFiles.insert(oMruFiles.begin(), cPrgFile);
    if (oMruFiles.size() > kMaxMru) oMruFiles.resize(kMaxMru);
}

// The section is replaced whole, keys from "1", so removed files do not come back.
void TFldScript::saveMru() {
    UserSettings settings;
    settings.ini().update([this](IniDocument& doc) {
        doc.removeSection(kSeccionMru);
        for (std::size_t i = 0; i < oMruFiles.size(); ++i) doc.set(kSeccionMru, std::to_string(i + 1), oMruFiles[i]);
        return true;
    });
}

void TFldScript::OpenFileFolder() {
    if (existe(cPrgFile)) OpenWithDesktop(carpetaDe(cPrgFile));
}

void TFldScript::InsertMenuItem() {
    if (!existe(cPrgFile)) return;
    // The same check anadeAtajo makes, done first to name the file in the warning.
    if (!atajoValido(atajoDeFichero(cPrgFile))) {
        interaction().warning(ansi(u8"No se pudo añadir el proceso al menú de procesos: ") + cPrgFile, "");
        return;
    }
    // The one list of shortcuts the editor works on too: what it holds
    // unsaved after a failed save is kept, and this one joins it.
    UserSettings settings;
    const bool guardado = anadeAtajo(settings.ini(), cPrgFile);
    // The menu is rebuilt from the run's list even when the save failed, so the new item shows
    // either way.
    rehaceMenuProcesos(atajosVigentes(settings.ini()));
    if (!guardado) {
        interaction().warning(msgAtajosNoGuardados(settings.ini()), "Procesos de usuario");
        return;
    }
    interaction().info(ansi(u8"Opción de menú de usuario creada con éxito"), "");
}

// Checking and running ------------------------------------------------------------------------------

void TFldScript::TestScript() {
    // Refused while this page or any other process is running.
    if (Working() || ProcesoUsuario::hayProcesoEnCurso()) {
        interaction().beep();
        return;
    }
    // Compiles only; an error is shown and the cursor goes to its line.
    if (!oProceso_->compila(EditorText())) {
        oProceso_->oScript().MsgError();
        gotoLine(oProceso_->oScript().nLine);
        return;
    }
    interaction().info("No se encontraron errores de sintaxis en el Script", ansi(u8"Comprobación de sintaxis del Script"));
}

// Called for each line of a step-by-step run. The debug window is made on the first line and lasts
// until RunScript ends.
bool TFldScript::DebugScript(TScrLin& linea, int nLinea) {
    if (!oFrmDebug) oFrmDebug = new TFrmDebug(window());
    // The line as the user wrote it (the run's text is the editor's).
    QTextBlock b = oEdProc->document()->findBlockByNumber(nLinea - 1);
    std::string fuente = b.isValid() ? fromQString(b.text().trimmed()) : std::string();
    // Stopping in the debug window both asks for the stop and aborts now.
    if (!oFrmDebug->Paso(linea, nLinea, fuente)) {
        oProceso_->pideParada();
        ProcesoUsuario::aborta();
    }
    // A stop asked elsewhere (the Run button or closing the page) also aborts at this line.
    if (oProceso_->paradaPedida()) ProcesoUsuario::aborta();
    return true;
}

void TFldScript::RunF9() {
    // Saves first only an existing file with edits; a failed save cancels the run. A process with
    // no file runs unsaved.
    if (lNeedSave && existe(cPrgFile) && !GuardaScript(false)) return;
    RunScript(false);
}

void TFldScript::RunScript(bool step) {
    if (Working() || ProcesoUsuario::hayProcesoEnCurso()) {
        interaction().beep();
        return;
    }
    std::string texto = EditorText();
    // The wrapped text replaces the editor's and is marked unsaved, so the user sees what ran and
    // can keep it.
    if (ProcesoUsuario::necesitaEnvolver(texto)) {
        texto = ProcesoUsuario::envuelve(texto);
        SetEditorText(texto);
        setSaved(false);
    }
    oBtnRun->setText(QStringLiteral("Parar proceso"));
    oBtnTest->setEnabled(false);
    oBtnStep->setEnabled(false);
    oBtnStar->setEnabled(false);
    // The editor's read-only state is restored after the run, not forced off.
    bool editor = oEdProc->isReadOnly();
    oEdProc->setReadOnly(true);

    std::function<bool(TScrLin&, int)> hook;
    if (step) hook = [this](TScrLin& l, int n) { return DebugScript(l, n); };
    else hook = oProceso_->ganchoNormal([] { interaction().processEvents(); });
    // The run ends here; everything below undoes its state.
    ProcesoUsuario::Resultado r = oProceso_->ejecuta(texto, OSRV, console_.get(), hook);

    oBtnRun->setText(toQString("Ejecu&tar proceso"));
    oBtnTest->setEnabled(true);
    oBtnStep->setEnabled(true);
    oBtnStar->setEnabled(true);
    oEdProc->setReadOnly(editor);
    if (oFrmDebug) {
        oFrmDebug->close();
        // deleteLater rather than delete: the window is closed now and freed by the event loop.
        oFrmDebug->deleteLater();
        oFrmDebug = nullptr;
    }
    // Script warnings come before the outcome message.
    if (std::string avisos = avisosDe(oProceso_->oScript()); !avisos.empty()) interaction().warning(avisos, "");
    // An aborted run says so; a compile or run error shows the script's message and goes to its
    // line; any other end says nothing.
    switch (r.fin) {
        case ProcesoUsuario::Fin::Abortado: interaction().info("Proceso abortado", ""); break;
        case ProcesoUsuario::Fin::ErrorCompilacion:
        case ProcesoUsuario::Fin::ErrorEjecucion:
            oProceso_->oScript().MsgError();
            gotoLine(oProceso_->oScript().nLine);
            break;
        default: break;
    }
}

void TFldScript::LoadScript(const QString& file, bool runAtOnce) {
    if (!CargaScript(false, fromQString(file))) return;
    if (runAtOnce) {
        // The editor stays disabled after this run; the next CargaScript enables it.
        oEdProc->setEnabled(false);
        RunScript(false);
    }
}

// During a run the close is refused and the process and debug window are asked to stop, so the
// page can close only after the run ends.
bool TFldScript::ConfirmDiscard() {
    if (Working()) {
        // A running process is asked to stop; the page stays.
        oProceso_->pideParada();
        if (oFrmDebug) oFrmDebug->Stop();
        return false;
    }
    return TFormFolder::ConfirmDiscard();
}

bool TFldScript::FormClose() {
    // Unsaved edits go only on a yes; leaving the program has asked it with
    // every other page's question already, and it is not asked twice.
    if (!ConfirmDiscard()) return false;
    // The recent list reaches the settings only when the page really closes.
    saveMru();
    return true;
}

// Printing -------------------------------------------------------------------------------------------

void TFldScript::Report(int nMode, int nWhat) {
    if (Working()) {
        interaction().beep();
        return;
    }
    // nWhat 1 prints the process, under its file name when it has one; anything else prints the
    // console. nMode 1 prints, anything else previews.
    std::string texto = nWhat == 1 ? (cPrgFile.empty() ? EditorText() : cPrgFile + "\r\n\r\n" + EditorText())
                                   : console_->text();
    // The width comes from the text, and the lines are split to it.
    const int ancho = anchoImpresion(texto);
    // Shared so the column's function holds the lines as long as it does.
    auto lineas = std::make_shared<std::vector<std::string>>(lineasImpresion(texto, ancho));
    XReport rep;
    rep.jobName = "Tallyra: Procesos";
    rep.fonts = {ReportFont{"Courier New", 9}};
    // Plain text: no page or grand totals.
    rep.pageTotals = rep.grandTotals = false;
    XReport* pr = &rep;
    rep.addColumn({}, [lineas, pr] { return Value::text((*lineas)[pr->currentRow()]); }, {}, ancho);
    rep.setRows(lineas->size());
    // The main window's printer, else an empty name.
    std::string printer = oFrmMain() ? oFrmMain()->cPrinter : std::string();
    if (nMode == 1) printReport(rep, printer);
    else previewReport(rep, printer, this);
}

}  // namespace tallyra::scripting
