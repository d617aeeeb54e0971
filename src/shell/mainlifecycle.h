// The main window's start-up and shutdown, in their fixed order, as a plain
// class over two interfaces: the window (MainWindowPort) and the data
// services (ShellServices, made by a factory at the first step and ended at
// the last). It owns the settings the main window keeps for the run (printer,
// scaling, shading, auto-refresh) and reads and writes the per-user file.
// No window code here: the order and the rules are tested headless.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/settings.h"
#include "shell/shellservices.h"

namespace tallyra {

// A file of the process menu: a process file and whether a script runs as
// soon as it is loaded (a bare file name runs nothing at once).
struct ProcFile {
    ProcFile(std::string f, bool run = false) : file(std::move(f)), runAtOnce(run) {}  // NOLINT: a bare name is one
    std::string file;
    bool runAtOnce = false;
};

// True for a script file ("prg" in any letter case), which the user-process
// page loads; any other file is run as a compiled module.
bool isScriptProcess(const std::string& file);

// What start-up and shutdown ask of the main window.
class MainWindowPort {
public:
    virtual ~MainWindowPort() = default;
    // Start-up ----------------------------------------------------------------
    // The window's side of the company operations (the login dialog among
    // them), handed to the data services as soon as they exist.
    virtual CompanyUi* companyUi() { return nullptr; }
    virtual void restoreWindowState(const std::string& state) = 0;
    virtual void setSplitterPosition(int left) = 0;
    // 1024 x 768 at 0, 0, then centred on the screen.
    virtual void placeDefault() = 0;
    // The installed printers, in the system's order.
    virtual std::vector<std::string> printers() = 0;
    // The printer reports go to when the user has none set.
    virtual std::string currentPrinter() = 0;
    virtual void applyScaling(bool automatic, double percent) = 0;
    virtual void hideControls() = 0;
    // The help request and the program-wide keys (F2, F7).
    virtual void installHelpAndKeys() = 0;
    virtual void showSplash() = 0;
    virtual void setUserProcs(const std::vector<std::string>& captions, const std::vector<ProcFile>& files) = 0;
    virtual void showInternalButton(bool visible) = 0;
    // The title after the company state changed.
    virtual void updateTitle() = 0;
    // Shutdown ----------------------------------------------------------------
    virtual void closeAllPages() = 0;
    virtual std::string windowState() = 0;
    virtual int splitterPosition() = 0;
    // The entry-notes window keeps its place ([Coors] "ObservCoors").
    virtual void saveNotesWindow() = 0;
};

// One [Atajos Script] entry: caption, process file and the run-at-once flag.
struct UserProc {
    std::string caption;
    std::string file;
    bool runAtOnce = false;
};
// Values split at "#|#": three parts or more give caption, file and ".T."
// to run at once; two parts a process not run at once; fewer are ignored.
std::vector<UserProc> parseAtajosScript(const std::vector<std::string>& values);
// The captions and files of the process menu from the shortcuts.
void splitUserProcs(const std::vector<UserProc>& procs, std::vector<std::string>& captions,
                    std::vector<ProcFile>& files);

// True when an argument (compared in upper case) contains "/INTERNAL".
bool hasInternalArgument(const std::vector<std::string>& args);

// The printer chosen at start-up: the one named when installed (or the PDF
// file), else the first installed one; with none installed the PDF file.
std::string choosePrinter(const std::string& name, const std::vector<std::string>& installed);

// The application's scale factor at start-up from the per-user settings:
// none with automatic scaling or a scale of 100 (or no file); else the
// percentage, kept to 100..150, as a factor (75..95 start at 100).
double startupScaleFactor(const UserSettings& settings, bool* automatic = nullptr);

// The main window's title: "Tallyra - Ninguna empresa activa" until a
// company was opened; "Tallyra Local - " + file name + " (" + year + ")"
// with one, "Tallyra Local - Ninguna empresa activa" after it was closed.
std::string mainWindowTitle(bool companyOpen, std::string_view companyFile, int year, bool everOpened);

class MainLifecycle {
public:
    using ServicesFactory = std::function<std::unique_ptr<ShellServices>()>;

    MainLifecycle(MainWindowPort& window, ServicesFactory factory, UserSettings settings = UserSettings());
    ~MainLifecycle();

    // The start-up sequence; `args` are the command-line arguments after the
    // program. False when the data root could not be set up (the user was
    // told): nothing else ran and the program ends.
    bool start(const std::vector<std::string>& args);
    // Closes the pages, writes the settings and ends the data services.
    void shutdown();

    ShellServices* services() const { return services_.get(); }
    bool started() const { return started_; }
    bool internalShown() const { return internal_; }
    // The arguments as start-up kept them (upper case).
    const std::vector<std::string>& arguments() const { return args_; }
    std::vector<UserProc> userProcs;

    // The main window's settings for the run (cPrinter, nAutoScale,
    // lAutoScale, lAutoRefresh, lReportPijama and the last company file).
    MainWindowSettings settings;
    UserSettings& userSettings() { return userSettings_; }

    // Step hooks, replaceable in tests: setting a new data root up from the
    // template (false: it could not be, and the user was told), sending a
    // pending error log.
    std::function<bool()> prepareDataRoot;
    std::function<void(int dbVersion)> sendErrorLog;

private:
    MainWindowPort& window_;
    ServicesFactory factory_;
    UserSettings userSettings_;
    std::unique_ptr<ShellServices> services_;
    std::vector<std::string> args_;
    bool started_ = false;
    bool internal_ = false;
};

}  // namespace tallyra
