// Developer harness of the xBase engine.
//   tallyra-script FILE.prg [FUNCTION [ARGS...]]
// Compiles the file (preprocessing on, the file's folder as include folder)
// and runs FUNCTION (the file's first function by default) with the ARGS as
// texts. Writes the console output ("?", "??") to standard output as UTF-8;
// on a compile or run-time error writes the engine's error text to standard
// error and exits with 1.
//   tallyra-script --company FILE [--user NAME] [--password P] SCRIPT.prg [FUNCTION [ARGS...]]
// Opens the company file through the data services (the installation's
// database password of the data root; the login as the program makes it:
// none when the company has no users, else NAME (default: the system's login
// name) with P), reads and runs the process as the user-processes page does
// (a file saved in UTF-8, with or without its mark, read as the program's
// text; oConta and the object makers declared; a text without FUNCTION runs
// as ProcMain), prints the console output and closes the company. Messages
// the program would show go to standard error, the page's warnings (a
// process or include read from UTF-8 that lost characters) among them.
//   tallyra-script -e "EXPR" [-e "EXPR"...]
// Evaluates each expression (given in UTF-8) in one engine with the program's
// start-up settings and prints its value in literal form, as UTF-8. On an
// error prints the error text to standard error and exits with 1.
//
// There are no windows: a process's reports go to the PDF or spreadsheet
// file it names (TO FILE), laid out with the installed fonts.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/interaction.h"
#include "core/text.h"
#include "framework/ini.h"
#include "framework/platform.h"
#include "scripting/procesousuario.h"
#include "scripting/programfunctions.h"
#include "scripting/scriptfile.h"
#include "scripting/tscript.h"
#include "services/companyui.h"
#include "services/sqlitecontaservicios.h"
#include "shell/contashellservices.h"
#include "xbase/engine.h"
#include "xbase/errors.h"
#include "xbase/library.h"
#include "scripting/scriptreports.h"
// Qt after the engine, whose headers use the name "slots".
#include <QApplication>

using namespace tallyra;

namespace {
int usage() {
    std::fprintf(stderr,
                 "usage: tallyra-script FILE.prg [FUNCTION [ARGS...]]\n"
                 "       tallyra-script --company FILE [--user NAME] [--password P] SCRIPT.prg [FUNCTION [ARGS...]]\n"
                 "       tallyra-script -e \"EXPR\" [-e \"EXPR\"...]\n");
    return 2;
}

// Windows-1252 with CR LF line ends to UTF-8 with LF.
std::string forTerminal(const std::string& ansiText) {
    std::string t = toUtf8(ansiText);
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i)
        if (!(t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n')) out += t[i];
    return out;
}

int evaluate(const std::vector<std::string>& exprs) {
    xbase::Engine engine;
    for (const std::string& text : exprs) {
        try {
            Value v = engine.evaluate(text);
            std::printf("%s\n", toUtf8(xbase::literalForm(engine, v)).c_str());
        } catch (const RuntimeError& e) {
            std::fprintf(stderr, "%s\n", toUtf8(xbase::errorText(e.info())).c_str());
            return 1;
        } catch (const xbase::BreakSignal& b) {
            std::fprintf(stderr, "BREAK %s\n", toUtf8(xbase::literalForm(engine, b.value())).c_str());
            return 1;
        }
    }
    return 0;
}

// What the program would show in a box goes to standard error; questions answer no.
class TerminalInteraction : public Interaction {
public:
    void info(std::string_view text, std::string_view title) override { show(text, title); }
    void stop(std::string_view text, std::string_view title) override { show(text, title); }
    void warning(std::string_view text, std::string_view title) override { show(text, title); }
    bool yesNo(std::string_view text, std::string_view title) override {
        show(text, title);
        return false;
    }
    void setWaitCursor(bool) override {}
    void processEvents() override {}

private:
    static void show(std::string_view text, std::string_view title) {
        std::string t = title.empty() ? std::string(text) : std::string(title) + ": " + std::string(text);
        std::fprintf(stderr, "%s\n", forTerminal(t).c_str());
    }
};

// The login dialog answered once with the credentials given on the command line.
class CommandLineLogin : public CompanyUi {
public:
    CommandLineLogin(std::string user, std::string password) : user_(std::move(user)), password_(std::move(password)) {}
    void setTitle(const std::string&) override {}
    bool closePages() override { return true; }
    bool login(TContaServicios& srv, const std::string&, const std::string& proposed) override {
        std::string user = user_.empty() ? proposed : user_;
        if (srv.CheckLogin(user, password_)) return true;
        std::fprintf(stderr, "%s\n", forTerminal(ansi(u8"Usuario y/o clave incorrectos: ") + user).c_str());
        return false;
    }
    long choose(const std::string&, int, const std::vector<Column>&, const std::vector<std::vector<std::string>>&) override {
        return -1;
    }

private:
    std::string user_, password_;
};

int runOnCompany(const std::string& company, const std::string& user, const std::string& password,
                 const std::string& file, const std::string& function, std::vector<Value> args) {
    TerminalInteraction terminal;
    Interaction* previous = setInteraction(&terminal);
    struct Restore {
        Interaction* p;
        ~Restore() { setInteraction(p); }
    } restore{previous};

    std::string aviso;
    std::optional<std::string> text = scripting::leeProceso(file, &aviso);
    if (!aviso.empty()) terminal.warning(aviso, "");
    if (!text) {
        std::fprintf(stderr, "Can't open script file: %s\n", forTerminal(file).c_str());
        return 1;
    }

    TSqliteContaServicios srv;
    CommandLineLogin login(user, password);
    srv.SetCompanyUi(&login);
    srv.lShowErrors = false;
    srv.Conectar();
    // Relative names are the data folder's; a path on the command line is the file there.
    std::error_code ec;
    std::string path = pathToAnsi(std::filesystem::absolute(ansiToPath(company), ec));
    if (!srv.AbrirEmpresa(path, false)) {
        std::fprintf(stderr, "%s\n", forTerminal(srv.cErrorMsg.empty() ? ansi(u8"No se pudo abrir la empresa: ") + path
                                                                        : srv.cErrorMsg)
                                         .c_str());
        return 1;
    }
    srv.lShowErrors = true;
    OSRV = &srv;

    scripting::TextConsole console;
    int rc = 0;
    {
        scripting::ProcesoUsuario proceso(scripting::programScripts(), srv.cScriptDir());
        proceso.oScript().cIncludePath =
            pathToAnsi(std::filesystem::absolute(ansiToPath(file), ec).parent_path()) + ";" + proceso.oScript().cIncludePath;
        auto r = proceso.ejecuta(*text, &srv, &console, {}, function, std::move(args));
        std::fputs(forTerminal(console.text).c_str(), stdout);
        std::fflush(stdout);
        if (std::string avisos = scripting::avisosDe(proceso.oScript()); !avisos.empty()) terminal.warning(avisos, "");
        if (r.fin == scripting::ProcesoUsuario::Fin::Abortado) {
            std::fprintf(stderr, "Proceso abortado\n");
            rc = 1;
        } else if (r.fin != scripting::ProcesoUsuario::Fin::Terminado) {
            std::fprintf(stderr, "%s\n", forTerminal(proceso.oScript().GetError()).c_str());
            rc = 1;
        }
    }
    OSRV = nullptr;
    srv.CerrarEmpresa(false);
    srv.DesConectar();
    return rc;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    if (std::strcmp(argv[1], "-e") == 0) {
        std::vector<std::string> exprs;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "-e") == 0 && i + 1 < argc) exprs.push_back(fromUtf8(argv[++i]));
            else return usage();
        }
        return evaluate(exprs);
    }
    // Reports are measured and written with the fonts, which need the
    // application (on no screen).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    scripting::installScriptReportFiles();

    std::string company, user, password;
    int i = 1;
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; ++i) {
        std::string opt = argv[i];
        if (i + 1 >= argc) return usage();
        if (opt == "--company") company = fromUtf8(argv[++i]);
        else if (opt == "--user") user = fromUtf8(argv[++i]);
        else if (opt == "--password") password = fromUtf8(argv[++i]);
        else return usage();
    }
    if (i >= argc || (company.empty() && (!user.empty() || !password.empty()))) return usage();
    std::string file = fromUtf8(argv[i]);
    std::string function = i + 1 < argc ? fromUtf8(argv[i + 1]) : std::string();
    std::vector<Value> args;
    for (int k = i + 2; k < argc; ++k) args.push_back(Value::text(fromUtf8(argv[k])));

    if (!company.empty()) return runOnCompany(company, user, password, file, function, std::move(args));

    scripting::ScriptFileResult r = scripting::runScriptFile(scripting::programScripts(), file, function, std::move(args));
    std::fputs(forTerminal(r.output).c_str(), stdout);
    if (!r.ok) {
        std::fflush(stdout);
        std::fprintf(stderr, "%s\n", forTerminal(r.error).c_str());
        return 1;
    }
    return 0;
}
