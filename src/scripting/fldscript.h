// The user-processes page (TFldScript, "Procesos de usuario"): open, edit,
// save and delete a process (a .prg script file), check its syntax, run it
// (F9), run it statement by statement in the step window, read its console,
// print the process or the console, and add it to the process menu. A new
// page each time the menu asks; the main window also opens one to load (and
// maybe run) a shortcut's file (LoadScript).
//
// The run itself is the headless ProcesoUsuario's: the page wraps a text
// without FUNCTION, compiles only what changed, lets window messages run
// between statements ("Parar proceso" stops), and shows the outcome.
#pragma once

#include <QPlainTextEdit>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "shell/frmfolder.h"

class QLabel;
class QSplitter;
class QToolButton;

namespace tallyra::scripting {

class ProcesoUsuario;
class TFrmDebug;
class TScrLin;

// The process editor: a fixed-width font, Tab types three blanks, F9 runs.
class TScriptEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TScriptEditor(QWidget* parent = nullptr);
    std::function<void()> OnF9;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// The console pane of a page (fldscript.cpp): what "?" and "??" write.
class PageConsole;

// Makes a page's console the output target of "?" and "??" outside the
// pages' own runs (the page that initialized last); null: none.
void SCRIPTSETMEMO(PageConsole* console);

class TFldScript : public TFormFolder {
    Q_OBJECT
public:
    static constexpr int kHelpId = 4040;
    static constexpr std::size_t kMaxMru = 10;
    explicit TFldScript(QWidget* parent = nullptr);
    ~TFldScript() override;

    void CreateForm() override;
    void FormInitialize();
    void SetOptionLists() override;
    // Reloads the current file without asking.
    void SetData() override;

    bool CargaScript(bool ask = true, const std::string& file = {});
    bool GuardaScript(bool ask = true);
    void BorraScript();
    void RunScript(bool step = false);
    void TestScript();
    // The step window's hook before each statement of a stepped run.
    bool DebugScript(TScrLin& linea, int nLinea);
    void BorrarConsola();
    void LoadMru(bool add);
    void OpenFileFolder();
    // nMode 1 print, 2 preview; nWhat 1 the process, 2 the console.
    void Report(int nMode, int nWhat);
    void PrintProceso() { Report(1, 1); }
    void Previewproceso() { Report(2, 1); }
    void PrintConsola() { Report(1, 2); }
    void PreviewConsola() { Report(2, 2); }
    void InsertMenuItem();
    // F9: saves a changed process to its file (a new one is not written), then runs.
    void RunF9();
    // What the main window asks of a shortcut: load the file; run it at once when asked.
    Q_INVOKABLE void LoadScript(const QString& file, bool runAtOnce);

    // The editor's text as the program keeps it (CR LF line ends), and back.
    std::string EditorText() const;
    void SetEditorText(const std::string& text);
    // The console's text as the program keeps it (CR LF line ends).
    const std::string& ConsoleText() const;
    bool Working() const;
    ProcesoUsuario& Proceso() { return *oProceso_; }
    // The process not saved; a running one is asked to stop and keeps the page.
    bool HasUnsavedChanges() const override { return lNeedSave; }
    bool ConfirmDiscard() override;

    std::vector<std::string> oMruFiles;
    std::string cPrgFile;
    std::string cPrgDir;
    bool lNeedSave = false;

    QLabel* oLblProceso = nullptr;
    QLabel* oLblPos = nullptr;
    QToolButton* oBtnRun = nullptr;
    QToolButton* oBtnTest = nullptr;
    QToolButton* oBtnStep = nullptr;
    QToolButton* oBtnStar = nullptr;
    TScriptEditor* oEdProc = nullptr;
    QPlainTextEdit* oConsola = nullptr;
    QSplitter* oSplitter = nullptr;
    QPointer<TFrmDebug> oFrmDebug;

private:
    void EdProcChange();
    void UpdatePosInfo();
    bool FormClose();
    void setSaved(bool saved);
    // The file dialog (open or save) in the dialog folder; false when cancelled.
    // The file chosen in the open or save dialog, which starts in `carpeta`;
    // "" when cancelled.
    std::string eligeFichero(bool guardar, const std::string& carpeta);
    void showFile();
    void gotoLine(int line);
    void saveMru();

    std::unique_ptr<ProcesoUsuario> oProceso_;
    std::unique_ptr<PageConsole> console_;
    bool loading_ = false;
};

}  // namespace tallyra::scripting
