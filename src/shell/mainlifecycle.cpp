#include "shell/mainlifecycle.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "core/interaction.h"
#include "core/text.h"
#include "framework/platform.h"
#include "framework/reportprint.h"
#include "shell/errorlogsend.h"
#include "shell/firststart.h"
#include "shell/settingsvalues.h"

namespace tallyra {

namespace {

std::vector<std::string> splitAt(const std::string& text, std::string_view sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = text.find(sep, from);
        if (at == std::string::npos) {
            parts.push_back(text.substr(from));
            return parts;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + sep.size();
    }
}

std::string fileNameOf(std::string_view path) {
    std::size_t at = path.find_last_of("/\\");
    return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

}  // namespace

std::vector<UserProc> parseAtajosScript(const std::vector<std::string>& values) {
    std::vector<UserProc> out;
    for (const std::string& v : values) {
        if (v.empty()) continue;
        std::vector<std::string> parts = splitAt(v, "#|#");
        if (parts.size() < 2 || parts[1].find_first_not_of(' ') == std::string::npos) continue;
        UserProc p{parts[0], parts[1], false};
        // A caption left empty by hand would make every later save of the
        // list fail: the file's own name stands in for it.
        if (p.caption.find_first_not_of(' ') == std::string::npos) {
            std::size_t barra = p.file.find_last_of("/\\");
            p.caption = barra == std::string::npos ? p.file : p.file.substr(barra + 1);
        }
        if (parts.size() >= 3) p.runAtOnce = parts[2] == ".T.";
        out.push_back(std::move(p));
    }
    return out;
}

void splitUserProcs(const std::vector<UserProc>& procs, std::vector<std::string>& captions,
                    std::vector<ProcFile>& files) {
    captions.clear();
    files.clear();
    for (const UserProc& p : procs) {
        captions.push_back(p.caption);
        files.emplace_back(p.file, p.runAtOnce);
    }
}

bool isScriptProcess(const std::string& file) {
    std::string name = fileNameOf(file);
    std::size_t dot = name.rfind('.');
    return dot != std::string::npos && upperAscii(name.substr(dot + 1)) == "PRG";
}

bool hasInternalArgument(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(),
                       [](const std::string& a) { return upperAscii(a).find("/INTERNAL") != std::string::npos; });
}

std::string choosePrinter(const std::string& name, const std::vector<std::string>& installed) {
    if (name == kPdfPrinter) return name;
    // No printer at all: the PDF file, the one entry the settings dialog offers then.
    if (installed.empty()) return kPdfPrinter;
    if (std::find(installed.begin(), installed.end(), name) != installed.end()) return name;
    return installed.front();
}

double startupScaleFactor(const UserSettings& settings, bool* automatic) {
    if (automatic) *automatic = false;
    std::optional<MainWindowSettings> m = loadMainWindowSettings(settings, "");
    if (!m) return 1.0;
    if (m->lAutoScale) {
        if (automatic) *automatic = true;
        return 1.0;
    }
    // Qt paints nothing of some widgets below a factor of 1 (tool-bar
    // icons, whole dialogs, the buttons of message boxes): a smaller scale
    // would leave the person unable even to undo it. The settings dialog says so.
    double percent = std::clamp(escaladoValido(m->nAutoScale), 100.0, kEscaladoMaximo);
    return percent / 100.0;
}

std::string mainWindowTitle(bool companyOpen, std::string_view companyFile, int year, bool everOpened) {
    if (companyOpen) {
        std::string y = std::to_string(year);
        if (y.size() < 4) y.insert(0, 4 - y.size(), '0');
        return "Tallyra Local - " + fileNameOf(companyFile) + " (" + y + ")";
    }
    return everOpened ? "Tallyra Local - Ninguna empresa activa" : "Tallyra - Ninguna empresa activa";
}

MainLifecycle::MainLifecycle(MainWindowPort& window, ServicesFactory factory, UserSettings settings)
    : prepareDataRoot([] { return prepareProgramDataRoot(); }),
      sendErrorLog([](int dbVersion) { SENDERRORLOG(dbVersion); }),
      window_(window),
      factory_(std::move(factory)),
      userSettings_(std::move(settings)) {}

MainLifecycle::~MainLifecycle() {
    if (services_) services_->Terminar();
}

bool MainLifecycle::start(const std::vector<std::string>& args) {
    // A new data root gets its template before anything reads or writes there.
    if (prepareDataRoot && !prepareDataRoot()) return false;
    // 1. The one data-services object of the run.
    services_ = factory_();
    if (CompanyUi* ui = window_.companyUi()) services_->SetCompanyUi(ui);
    // 2. (the tab control's close event is the window's own)
    // 3. A pending error log goes to the maker's server.
    if (sendErrorLog) sendErrorLog(services_->DBVersion());
    // 4. The per-user settings.
    std::string current = window_.currentPrinter();
    if (std::optional<MainWindowSettings> m = loadMainWindowSettings(userSettings_, current)) {
        settings = *m;
        // No stored place (a settings file written by something else): the first one.
        if (!settings.frmCoors.empty())
            window_.restoreWindowState(settings.frmCoors);
        else
            window_.placeDefault();
        if (settings.splCoors != 0) window_.setSplitterPosition(static_cast<int>(std::lround(settings.splCoors)));
    } else {
        settings = MainWindowSettings{};
        settings.cPrinter = current;
        window_.placeDefault();
    }
    // 5. The printer reports go to.
    settings.cPrinter = choosePrinter(settings.cPrinter, window_.printers());
    // 6. Scaling.
    window_.applyScaling(settings.lAutoScale, settings.nAutoScale);
    // 7 to 9.
    window_.hideControls();
    window_.installHelpAndKeys();
    // 10. The general database.
    services_->Conectar();
    // 11. Installation and upgrade check; start-up goes on after a failure.
    std::string error;
    if (!services_->CheckActualizacion(error))
        interaction().stop(ansi(u8"Error de instalación/actualización: ") + "\r\n\r\n" + error, "");
    // 12. The company used last (it reports its own failures).
    if (!settings.empresaFile.empty()) services_->AbrirEmpresa(settings.empresaFile);
    window_.updateTitle();
    // 13. The about box as splash.
    window_.showSplash();
    // 14. Arguments in upper case.
    args_.clear();
    for (const std::string& a : args) args_.push_back(upperAscii(a));
    // 15. User-process shortcuts.
    userProcs = parseAtajosScript(atajosScriptEnOrden(userSettings_.ini()));
    if (!userProcs.empty()) {
        std::vector<std::string> captions;
        std::vector<ProcFile> files;
        splitUserProcs(userProcs, captions, files);
        window_.setUserProcs(captions, files);
    }
    // 16. The "Internal" button.
    internal_ = hasDebugInfo() || hasInternalArgument(args_);
    window_.showInternalButton(internal_);
    started_ = true;
    return true;
}

void MainLifecycle::shutdown() {
    if (!started_) return;
    started_ = false;
    window_.closeAllPages();
    settings.frmCoors = window_.windowState();
    settings.splCoors = window_.splitterPosition();
    bool companyOpen = services_ && services_->HayEmpresaActiva();
    if (companyOpen) settings.empresaFile = services_->FicheroEmpresa();
    if (!saveMainWindowSettings(userSettings_, settings, companyOpen)) {
        const int error = errno;
        interaction().warning(msgAjustesNoGuardados(userSettings_.ini(), error), "");
    }
    window_.saveNotesWindow();
    // The data services end before the window goes.
    if (services_) services_->Terminar();
    services_.reset();
}

}  // namespace tallyra
