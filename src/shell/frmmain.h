// The main window (TFrmMain): the menu bar, the tool bars, the explorer bar,
// the tab control with the note box shown while no page is open, the
// download bar, and the commands the menus, tool bars and control + letter
// keys run. The menus hold the commands whose pages and dialogs exist.
#pragma once

#include <QPointer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/frmmainmaster.h"

class QAction;
class QLabel;
class QMenu;
class QNetworkAccessManager;
class QNetworkReply;
class QProgressBar;
class QToolBar;
class QToolButton;

namespace tallyra {

class TFrmMain : public TFrmMainMaster {
    Q_OBJECT
public:
    explicit TFrmMain(MainLifecycle::ServicesFactory factory, UserSettings settings = UserSettings(),
                      QWidget* parent = nullptr);
    ~TFrmMain() override;

    void CreateForm();
    void FormInitialize(const std::vector<std::string>& args) override;

    // Commands --------------------------------------------------------------------
    bool RunCommand(std::string_view name) override;
    // Names of the commands the window knows (menus, tool bars, keys).
    std::vector<std::string> Commands() const;
    void SeleccionarEmpresa();
    // The users page, for administrators only.
    void Usuarios();
    void RangoTrabajo();
    void Config();
    void EspecificarImpresora();
    void Manual();
    void Licencia();
    void Soporte();
    void Ayuda() { ShowHelp(); }
    // Year-end: the regularization and closing dialogs and the questions of
    // their undos, for a company the user may change.
    void ProcRegul() { procesoModal("Regul"); }
    void ProcAnulRegul() { procesoModal("AnulRegul"); }
    void ProcCierre() { procesoModal("Cierre"); }
    void ProcAnulaCierre() { procesoModal("AnulaCierre"); }

    // User processes: the items of the process menu after its separator.
    void SetUserProcs(const std::vector<std::string>& captions, const std::vector<std::string>& files);
    // The callable of a process entry: a ".prg" file loads in the
    // user-process page, anything else runs as a compiled module.
    std::function<void()> BUILDUSEREXEC(const std::vector<std::string>& files, std::size_t position,
                                        bool runAtOnce);
    void LoadScript(const std::string& file, bool runAtOnce);
    void RunHrb(const std::string& file);

    // The new version's installer downloaded to the desktop (never started here).
    void Descarga(const std::string& url, const std::string& caFile = {});
    bool Descargando() const;

    // MainWindowPort --------------------------------------------------------------------
    void setUserProcs(const std::vector<std::string>& captions, const std::vector<std::string>& files) override {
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
    QAction* addMenuItem(QMenu* menu, const std::string& caption, const std::string& hint,
                         std::function<void()> action);
    void openDocument(const std::string& relativePath);
    // Company; read-only guard; the dialog "TFrm" + name, modal.
    void procesoModal(const char* dialogo);

    std::map<std::string, std::function<void()>> commands_;
    QNetworkAccessManager* net_ = nullptr;
    QPointer<QNetworkReply> download_;
};

}  // namespace tallyra
