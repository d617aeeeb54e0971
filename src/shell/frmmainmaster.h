// The main window's common part: the start-up and shutdown (through
// MainLifecycle), the tab-page dispatcher with its rules, the keys, the
// rights guards, help and the about box. Its subclass TFrmMain builds the
// controls and the commands. Pages and dialogs reach it as the
// application's main form (mainForm()).
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/mainlifecycle.h"

class QSplitter;
class QTextBrowser;

namespace tallyra {

class DataSet;
class TMyDataSource;
class TTabsFolder;
class TTabsFolderPage;
class TExplorerBar;
class TOptionList;

class TFrmMainMaster : public QMainWindow, public MainWindowPort {
    Q_OBJECT
public:
    explicit TFrmMainMaster(MainLifecycle::ServicesFactory factory, UserSettings settings = UserSettings(),
                            QWidget* parent = nullptr);
    ~TFrmMainMaster() override;

    // Start-up (the window's initialize event) and shutdown (its close event).
    virtual void FormInitialize(const std::vector<std::string>& args);
    void FormClose();
    // True when start-up stopped because the data root could not be set up
    // (the user was told); the program then ends with exit code 1.
    bool StartFailed() const { return startFailed_; }

    // Settings of the run ----------------------------------------------------
    std::string cPrinter;
    double nAutoScale = 100;
    int nPrnPage = 0;  // last page printed by a report dialog
    std::map<std::string, int> nPrnPages;  // ... of each book (TFormPrint::cLibro)
    bool lAutoScale = false;
    bool lAutoRefresh = false;
    bool lReportPijama = false;

    // Forwarders to the data services ----------------------------------------
    ShellServices* services() const { return lifecycle_.services(); }
    DataConnection* oDSEmp() const;
    bool IsEmpresaActiva() const;
    bool lUserAdmin() const;
    bool lUserSuper() const;
    bool lUserReadOnly() const;
    bool lUserNoExport() const;
    TMyDataSource* oDSGeneral() const;
    std::string cLoginName() const;
    std::string cRootDir() const;
    std::string cDataDir() const;
    std::string cScriptDir() const;
    std::string cUserFile() const;
    std::string cIniFile() const;
    // The program's documents, under its folder.
    static constexpr const char* cManualFile = "Help/Tallyra.pdf";
    static constexpr const char* cLicenseFile = "Help/LicenciaLocal.pdf";
    static constexpr const char* cSupportFile = "Help/SoporteLocal.pdf";
    // Makes the rows of a page's table the defaults for new companies.
    bool SetDefault(const DataSet* ds);

    // Pages ----------------------------------------------------------------------
    // Opens "TFld" + name on the tab control: with `reuse` an open page of
    // that name is selected instead; every page but those told otherwise
    // needs an open company. Answers the page, or null.
    TTabsFolderPage* OpenFolderPage(std::string_view name, bool reuse = true, bool needsCompany = true);
    TTabsFolder* oFolder = nullptr;
    TExplorerBar* oExpBar = nullptr;
    QSplitter* oSplBar = nullptr;
    QWidget* oGbNota = nullptr;
    // The reusable pages opened so far, by upper-case name.
    std::vector<std::pair<std::string, QPointer<TTabsFolderPage>>> aFldPages;

    void HideControls();
    void ShowControls();
    // Closes the page at a tab position (the tab's close button).
    void CloseTab(int index);
    // Closes every page, first tab first; stops at a page that refuses.
    void CloseTabs();
    // Closes the open dialogs, last first, leaving the main window.
    void CloseForms();

    // Guards --------------------------------------------------------------------
    // False with "Debe seleccionar primero una empresa" without a company.
    bool ChkEmpresaActiva();
    // The user's read-only right; with `show`, a set right is told with
    // "No tiene derechos suficientes para realizar esa acción".
    bool SoloLectura(bool show = true);
    // The other rights before an option: true when the user has it; else the
    // option's refusal in a stop box (derechos.h) and false.
    bool ChkAdmin();        // "Sólo los administradores pueden acceder a esta opción"
    bool ChkSuper();        // "Sólo los super usuarios pueden acceder a esta opción"
    bool ChkRecepcion();    // "Debe ser super usuario para poder utilizar esta opción"
    bool ChkExportacion();  // "No tiene suficientes derechos para realizar esta acción"

    // Help and about --------------------------------------------------------------
    // The help file: "help/" + the application title + ".html", delivered
    // with the program (deliveredPath).
    static std::string HelpFile();
    // Shows the help at the section of a help id (0: the contents).
    void ShowHelp(int helpId = 0);
    // The help window while it is open, and the topic it was last asked for.
    QTextBrowser* helpWindow() const;
    int helpTopic() const { return helpTopic_; }
    // The help id of the page that holds the focus (0 when none).
    int focusedPageHelpId() const;
    void FrmAbout(bool splash = false);
    void Calculadora();

    // Keys of the main window; true when consumed.
    bool WMKeyDown(int key, Qt::KeyboardModifiers modifiers);
    bool WMSysKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // A control + letter command of the subclass; true when it knows the name.
    virtual bool RunCommand(std::string_view name);

    MainLifecycle& lifecycle() { return lifecycle_; }
    // The about box while it shows as the splash.
    QWidget* splash() const { return splash_; }
    // The company open at the last title update (for the title after a close).
    bool everOpenedCompany() const { return everOpened_; }

    // MainWindowPort ------------------------------------------------------------------
    void restoreWindowState(const std::string& state) override;
    void setSplitterPosition(int left) override;
    void placeDefault() override;
    std::vector<std::string> printers() override;
    std::string currentPrinter() override;
    void applyScaling(bool automatic, double percent) override;
    void hideControls() override { HideControls(); }
    void installHelpAndKeys() override;
    void showSplash() override { FrmAbout(true); }
    void setUserProcs(const std::vector<std::string>& captions, const std::vector<ProcFile>& files) override;
    void showInternalButton(bool visible) override;
    void updateTitle() override;
    CompanyUi* companyUi() override;
    void closeAllPages() override { CloseTabs(); }
    // The program is closing: nothing new may open.
    bool closing() const { return closed_; }
    std::string windowState() override;
    int splitterPosition() override;
    void saveNotesWindow() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The settings of the run to and from the lifecycle.
    void takeSettings();
    void giveSettings();

    QPointer<QWidget> splash_;

private:
    // Declared before the lifecycle: the data services it ends may still
    // hold this until they go.
    std::unique_ptr<CompanyUi> companyUi_;
    MainLifecycle lifecycle_;
    // Held as a plain widget: the event filter sees the help window's last
    // events while it is being destroyed, when it is no longer a browser.
    QPointer<QWidget> help_;
    // Where the help was when it was handed to another window, while the
    // window manager may still place the new window elsewhere.
    std::optional<QPoint> helpPlace_;
    QElapsedTimer helpPlaced_;
    int splitterLeft_ = 180;  // narrow enough for the invoice page beside it on 1366 pixels
    int helpTopic_ = 0;
    bool startFailed_ = false;
    bool closed_ = false;
    bool everOpened_ = false;
    bool keysInstalled_ = false;

    // The open help window becomes a window of `owner`, where it was.
    void giveHelpTo(QWidget* owner);
    // The window the help goes to when `leaving`, its owner, goes: the
    // dialog under it still open, else the main window.
    QWidget* helpOwnerAfter(QWidget* leaving);
};

// The application's main form; null before it exists and after it is gone.
TFrmMainMaster* mainForm();

// What stores the entry-notes window's place when the main window closes
// (the entries library installs it; none: nothing is stored).
void setNotesWindowSaver(std::function<void()> saver);

// The read-only guard every modifying action calls first: true (and, with
// `show`, the message) when the user may only read. Without a main form: false.
bool SOLOLECTURA(bool show = true);

// F2: when the control that follows the focused one among its siblings is a
// push button, clicks it.
void CLICKNEXTBUTTON();

}  // namespace tallyra
