// The main window (TFrmMain): the menu bar, the tool bars and the explorer
// bar built from the menu tables (menutable.h), the tab control with the note
// box shown while no page is open, the download bar, and the commands of the
// window itself. Menus, tool bars and control + letter keys reach every entry
// by its command name; a page or dialog class that is not registered, or a
// command that does not exist, answers the pending message.
#pragma once

#include <QPointer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/comandosempresa.h"
#include "shell/frmmainmaster.h"
#include "shell/menutable.h"

class QAction;
class QFile;
class QLabel;
class QMenu;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QToolBar;
class QToolButton;

namespace tallyra {

class TFrmMain;

// A command of the main window that another part of the program brings
// (registered at start-up, like its pages and dialogs); a menu entry whose
// command is registered runs it after the entry's guards.
void registerMainCommand(std::string name, std::function<void(TFrmMain&)> command);
// Whether the main window runs a command of that name: one of its own or a
// registered one (known without a window).
bool mainCommandExists(std::string_view name);

class TFrmMain : public TFrmMainMaster {
    Q_OBJECT
public:
    explicit TFrmMain(MainLifecycle::ServicesFactory factory, UserSettings settings = UserSettings(),
                      QWidget* parent = nullptr);
    ~TFrmMain() override;

    void CreateForm();
    void FormInitialize(const std::vector<std::string>& args) override;

    // Commands --------------------------------------------------------------------
    // Runs the menu entry of a command name (guards, then its target); false
    // when no entry has that name.
    bool RunCommand(std::string_view name) override;
    // The commands the window runs itself (besides pages and dialogs).
    std::vector<std::string> Commands() const;
    bool HasCommand(std::string_view name) const;
    // The menu item or tool button of a command (null when it has none).
    QAction* MenuAction(std::string_view command) const;
    QAction* ToolAction(std::string_view command) const;
    // A menu of the bar by its caption ("&Fichero"), null when none.
    QMenu* BarMenu(std::string_view caption) const;

    void SeleccionarEmpresa();
    void EspecificarImpresora();
    void ExportMod200();
    void ProcExternos();
    void Manual();
    void Licencia();
    void Soporte();
    void Ayuda() { ShowHelp(); }
    // The open company's file (comandosempresa.h): a copy under a new name,
    // sending, receiving, and the plain copy of the "Internal" button's menu.
    void CopiaEmpresa();
    void EnvioEmpresa();
    void RecepcionEmpresa();
    void Desencriptar();

    // Rebuilds the user's processes of the process menu, after its editor
    // and separator: one item per caption running the file at its position.
    void SetUserProcs(const std::vector<std::string>& captions, const std::vector<ProcFile>& files);
    // The callable of a process entry: a script file ("prg") loads in a new
    // user-process page (and runs when the entry says so), anything else
    // runs as a compiled module.
    std::function<void()> BUILDUSEREXEC(const std::vector<ProcFile>& files, std::size_t position);
    void LoadScript(const std::string& file, bool runAtOnce);
    void RunHrb(const std::string& file);

    // The new version's installer downloaded to the desktop under a name of
    // its own; then, on the user's yes, Instalar. `sha256`: the digest the
    // version record published (empty: none). `caFile`: trust only that
    // certificate.
    void Descarga(const std::string& url, const std::string& sha256 = {}, const std::string& caFile = {});
    bool Descargando() const;
    // Starts the downloaded installer with the desktop's program for it and
    // closes the window, only when its SHA-256 is the published one;
    // otherwise it stays on the desktop and the user is told why.
    void Instalar(const std::filesystem::path& installer, const std::string& sha256);

    // MainWindowPort --------------------------------------------------------------------
    void setUserProcs(const std::vector<std::string>& captions, const std::vector<ProcFile>& files) override {
        SetUserProcs(captions, files);
    }
    void showInternalButton(bool visible) override;

    // Controls ----------------------------------------------------------------------------
    QToolBar* oToolBar1 = nullptr;
    QToolBar* oToolBar2 = nullptr;
    QToolBar* oToolBar3 = nullptr;
    QToolBar* oToolBar4 = nullptr;
    QMenu* oProcMenu = nullptr;
    QMenu* oDebugMenu = nullptr;
    QAction* oBtnDebug = nullptr;
    QLabel* oLabelEx1 = nullptr;
    QWidget* obvDescarga = nullptr;
    QLabel* oLabel1 = nullptr;
    QProgressBar* opbDescarga = nullptr;

private:
    void buildMenus();
    void buildToolBars();
    // Runs an entry with its call site named for the error log.
    void runEntry(const MenuEntry& entry);
    void openDocument(const std::string& relativePath);

    // What the menu entries need of the window (menutable.h).
    class Port;
    friend class Port;
    std::unique_ptr<MenuPort> port_;
    // What the company commands need of it (comandosempresa.h).
    class Comandos;
    friend class Comandos;
    std::unique_ptr<ComandosPort> comandos_;

    std::map<std::string, QAction*, std::less<>> menuActions_;
    std::map<std::string, QAction*, std::less<>> toolActions_;
    QNetworkAccessManager* net_ = nullptr;
    QPointer<QNetworkReply> download_;
    QPointer<QFile> partial_;  // the download's file until it is complete
};

}  // namespace tallyra
