/*
 * Turns runtime errors into a log file and a choice for the user. PELLAMERROR, installed as the
 * error block, settles a few errors silently. Otherwise it builds a message from the procedure
 * stack and ERRORMESSAGE, writes Error.log through LOGERROR, and asks the current ErrorUi to
 * choose among Salir, Reintentar and Ignorar, mapping the answer to retry, default or an
 * ErrorBreak. VX_BREAK and reportEscapedError record the call stack in the error's cargo, so the
 * log can show frames that have already unwound. The exit code, the net-error flag, the
 * program-end function and the UI are file-level state behind small accessors.
 */
#include "shell/errorsys.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "core/date.h"
#include "core/interaction.h"
#include "core/runinfo.h"
#include "core/secrets.h"
#include "core/text.h"
#include "framework/ini.h"
#include "framework/platform.h"

namespace tallyra {

namespace {

const std::string kCrLf = "\r\n";

// Set to 1 by each logged or escaped error; runGuarded returns it when the body itself returns 0.
int exitCode = 0;
bool netErrFlag = false;
// When set, errorLogEnvironment returns it instead of reading the machine.
std::optional<ErrorLogEnvironment> fixedEnv;

ProgramEnd& programEnd() {
    // Built on first use, so endProgram and setProgramEnd work whenever they are called.
    static ProgramEnd end = [](int code) { std::exit(code); };
    return end;
}

[[noreturn]] void endProgram(int code) {
    ProgramEnd end = programEnd();
    end(code);
    std::exit(code);  // a replacement that returns still ends the program
}

class HeadlessErrorUi : public ErrorUi {
public:
    // With no UI, every error answers option 1, which is "&Salir" in PELLAMERROR.
    int showError(std::string_view, const std::vector<std::string>&, std::string_view) override { return 1; }
    void showSendProgress() override {}
    void closeSendProgress() override {}
    void appendMainTitle(std::string_view) override {}
};
HeadlessErrorUi headless;
// Never null: setErrorUi puts the headless UI back when given null.
ErrorUi* currentUi = &headless;

std::string num(long long n) { return std::to_string(n); }

// The text centred in `width` characters, the odd fill character on the right.
std::string centred(const std::string& text, std::size_t width, char fill) {
    if (text.size() >= width) return text;
    std::size_t left = (width - text.size()) / 2;
    // Text of 20 characters in width 79 gets 29 fill characters on the left and 30 on the right.
    return std::string(left, fill) + text + std::string(width - text.size() - left, fill);
}

std::string numberText(const Value& v) {
    double n = v.asNumber();
    char buf[400];
    // Integers, and numbers with no set count of decimals, use the shortest fixed form; the others
    // use exactly v.decimals() places, so 2.5 with 2 decimals gives "2.50".
    std::to_chars_result r = v.isInteger() || v.decimals() < 0
                                 ? std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed)
                                 : std::to_chars(buf, buf + sizeof buf, n, std::chars_format::fixed, v.decimals());
    return std::string(buf, r.ptr);
}

std::string clockText(int seconds) {
    char buf[16];
    // Hours wrap at 24, so 90061 seconds gives "01:01:01".
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
    return buf;
}

// A value as the log shows it.
std::string valueText(const Value& in) {
    const Value& v = in.deref();
    switch (v.type()) {
        case ValueType::Nil: return "NIL";
        case ValueType::Logical: return v.asLogical() ? ".T." : ".F.";
        case ValueType::Number: return numberText(v);
        case ValueType::Text: return v.asText();
        case ValueType::Date: return formatDate(v.asDay());
        case ValueType::Timestamp: {
            char ms[8];
            // Only the millisecond part, padded to three digits: 1234 ms gives "00:00:01" followed
            // by ".234".
            std::snprintf(ms, sizeof ms, ".%03d", v.asMillis() % 1000);
            return formatDate(v.asDay()) + " " + clockText(v.asMillis() / 1000) + ms;
        }
        case ValueType::Array: return "{ Array of " + num(static_cast<long long>(v.items().size())) + " items }";
        case ValueType::Hash: return "{ Hash }";
        case ValueType::Object: return "{ " + (v.asObject() ? v.asObject()->className() : std::string("?")) + " Object }";
        case ValueType::Block: return "{|| ... }";
        default: return "?";
    }
}

// A recorded stack is an array cargo whose first item is the kStackTraceTag text; the items after
// it are {procedure, line} pairs.
bool recordedStack(const ErrorInfo& e) {
    const Value& c = e.cargo.deref();
    if (!c.isArray() || c.items().empty()) return false;
    const Value& tag = c.items().front().deref();
    return tag.isText() && tag.asText() == kStackTraceTag;
}

// The recorded {procedure, line} pairs of the cargo.
std::vector<std::pair<std::string, long long>> recordedFrames(const ErrorInfo& e) {
    std::vector<std::pair<std::string, long long>> out;
    if (!recordedStack(e)) return out;
    const auto& items = e.cargo.deref().items();
    for (std::size_t i = 1; i < items.size(); ++i) {
        const Value& p = items[i].deref();
        // Items that are not pairs are skipped instead of failing.
        if (!p.isArray() || p.items().size() < 2) continue;
        out.emplace_back(p.items()[0].deref().asText(), static_cast<long long>(p.items()[1].deref().asNumber()));
    }
    return out;
}

// Procedures of the error machinery itself, stepped over so that the message names the code where
// the error happened.
bool skippedProcedure(const std::string& name) {
    return name == "XSERROR" || name == "(b)ERRORSYS" || name == "__ERRRT" || name == "HBOBJECT" ||
           name == "(b)HBOBJECT";
}

std::string summary(const ErrorInfo& e, const std::string& errorWord, const std::string& warningWord, bool note) {
    // Severity above 1 counts as an error; anything lower gets the caller's warning word.
    std::string m = static_cast<int>(e.severity) > 1 ? errorWord : warningWord;
    m += " " + (e.subSystem.empty() ? std::string("???") : e.subSystem);
    m += "/" + num(e.subCode);
    m += "  " + e.description;
    // The file name takes precedence over the operation. Secrets are redacted from the finished
    // line.
    if (!e.fileName.empty())
        m += ": " + e.fileName;
    else if (!e.operation.empty())
        m += ": " + e.operation;
    if (note) m += NILOBJECT(e);
    return redactSecrets(m);
}

// While the handler runs, an error inside it cannot be handled again: it is
// shown and the program ends.
[[noreturn]] void fatalNestedError(const ErrorInfo& nested) {
    // An error inside the handler is shown with the current procedure line, and the program ends
    // with code 1; endProgram never returns.
    std::string text = ansi(u8"%1 en módulo ERRORSYS, línea: %2");
    std::string what = ERRORMESSAGE(nested);
    std::string line = num(runInfo().procLine(0));
    text.replace(text.find("%1"), 2, what);
    text.replace(text.find("%2"), 2, line);
    interaction().stop(text, "Error");
    endProgram(1);
}


}  // namespace

// Summaries -------------------------------------------------------------------

std::string NILOBJECT(const ErrorInfo& e) {
    // Only subsystem BASE code 1004 whose first argument is missing or NIL gets the note; every
    // other error gets an empty string.
    bool noObject = e.args.empty() || e.args.front().deref().isNil();
    if (e.subSystem == "BASE" && e.subCode == 1004 && noObject) return "   *** El objeto es NIL o no existe ***";
    return {};
}

// ERRORMESSAGE and ERRORSHORTINFO differ only in the warning word and in whether NILOBJECT's note
// is added.
std::string ERRORMESSAGE(const ErrorInfo& e) { return summary(e, "Error", "Warning", true); }

std::string ERRORSHORTINFO(const ErrorInfo& e) { return summary(e, "Error", "Aviso", false); }

std::string ARGUMENTS(const ErrorInfo& e) {
    std::string out;
    for (std::size_t i = 0; i < e.args.size(); ++i) {
        std::string pos = num(static_cast<long long>(i + 1));
        // Positions are right-aligned to two characters, giving " [ 1]" up to " [99]".
        if (pos.size() < 2) pos.insert(0, 2 - pos.size(), ' ');
        // An argument is a value: one that is a secret goes whole, whatever its length.
        out += " [" + pos + "] = Tipo: " + std::string(1, e.args[i].deref().typeLetter()) + " Valor: " +
               redactSecrets(valueText(e.args[i]));
    }
    return out;
}

// The log ---------------------------------------------------------------------

std::filesystem::path errorLogFile() { return dataRoot().dir / "Error.log"; }

void appendErrorLogNote(std::string_view title, std::string_view text) {
    const std::filesystem::path file = errorLogFile();
    std::error_code ec;
    // Writes only to a regular file or to a path with nothing on it. A directory, another kind of
    // entry or a failed status leaves the log alone.
    const auto type = std::filesystem::status(file, ec).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found) return;
    const auto size = std::filesystem::file_size(file, ec);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char when[32];
    std::strftime(when, sizeof when, "%d-%m-%Y %H:%M:%S", localtime_r(&now, &local));
    const std::string note = "*** " + std::string(title) + " (" + when + ") ***\r\n" + redactSecrets(text) + "\r\n\r\n";
    constexpr std::uintmax_t kMaxLog = 1 << 20;
    // Past 1 MiB (1 << 20 bytes) the note starts the file afresh instead of appending. When the
    // size cannot be read, as for a file not yet there, it appends, which creates the file.
    std::ofstream log(file, std::ios::binary | std::ios::out | (!ec && size > kMaxLog ? std::ios::trunc : std::ios::app));
    log << toUtf8(note);
}

ErrorLogEnvironment errorLogEnvironment() {
    if (fixedEnv) return *fixedEnv;
    ErrorLogEnvironment env;
    env.exe = pathToAnsi(programFile());
    env.version = programVersion();
    env.build = programBuild();
    env.user = userName();
    env.computer = computerName();
    std::time_t now = std::time(nullptr);
    std::tm lt{};
    localtime_r(&now, &lt);
    // struct tm counts years from 1900 and months from 0, hence the offsets. Seconds count from
    // local midnight, so 13:05:09 gives 47109.
    env.day = dayNumber(lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
    env.seconds = lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec;
    env.freeMemory = freeMemoryKb();
    env.framework = frameworkVersion();
    env.runtime = runtimeVersion();
    env.compiler = compilerName();
    env.platform = platformName();
    return env;
}

void setFixedErrorLogEnvironment(std::optional<ErrorLogEnvironment> env) { fixedEnv = std::move(env); }

std::string errorLogText(const ErrorInfo& e, int level, const ErrorLogEnvironment& env) {
    const RunInfo& run = runInfo();
    std::string out;
    // Every line ends in CR LF.
    auto line = [&out](const std::string& s) { out += s + kCrLf; };

    line(centred(" Registro de errores ", 79, '*'));
    line("");
    line("             Exe: " + env.exe);
    line("         Version: " + env.version);
    if (!env.build.empty()) line("           Build: " + env.build);
    line("       User name: " + env.user);
    line("   Computer name: " + env.computer);
    line("           Fecha: " + formatDate(env.day));
    line("            Hora: " + clockText(env.seconds));
    line("   Memoria libre: " + num(env.freeMemory));
    line("     Area actual: " + num(run.currentArea()));
    line("");
    line(centred(ansi(u8" Información del compilador "), 79, '-'));
    line("");
    line(ansi(u8"  Versión Fenwix: ") + env.framework);
    line("      Compilador: " + env.runtime);
    line("Compilador C/C++: " + env.compiler);
    line("      Plataforma: " + env.platform);
    line("");
    line(centred(ansi(u8" Información detallada del error "), 79, '-'));
    line("");
    line("      Subsistema: " + redactSecrets(e.subSystem));
    line(ansi(u8" Código de error: ") + num(e.subCode));
    line(std::string("          Estado: ") + (e.canDefault ? ".T." : ".F."));
    line(ansi(u8"     Descripción: ") + redactSecrets(e.description) + NILOBJECT(e));
    line(ansi(u8"       Operación: ") + redactSecrets(e.operation));
    line("      Argumentos: " + ARGUMENTS(e));
    line("         Fichero: " + redactSecrets(e.fileName));
    line(ansi(u8" Código error SO: ") + num(e.osCode));
    line("");
    line("Pila de llamadas:");
    // The recorded frames stand for the innermost live ones; the live stack
    // goes on past as many levels as were recorded.
    std::vector<std::pair<std::string, long long>> recorded = recordedFrames(e);
    for (const auto& [proc, ln] : recorded) line("  " + proc + " (" + num(ln) + ")");
    // With a recorded stack, the live stack resumes past as many levels as were recorded, so 3
    // recorded frames skip live levels 0 to 2; otherwise it starts at `level`. The loop stops at
    // the first empty procedure name.
    int from = recordedStack(e) ? static_cast<int>(recorded.size()) : level;
    for (int l = from;; ++l) {
        std::string proc = run.procName(l);
        if (proc.empty()) break;
        line("  " + proc + " (" + num(run.procLine(l)) + ")");
    }
    line("");

    std::vector<WorkAreaInfo> areas;
    for (WorkAreaInfo& a : run.workAreas())
        if (a.area >= 1 && a.area <= 600) areas.push_back(std::move(a));
    if (!areas.empty()) {
        line(centred(ansi(u8" Información detallada de áreas de trabajo "), 79, '-'));
        for (const WorkAreaInfo& a : areas) {
            line("");
            line("            Area: " + num(a.area));
            line("           Alias: " + a.alias);
            line("        Registro: " + num(a.recNo));
            line("          Filtro: " + redactSecrets(a.filter));
            line(ansi(u8"        Relación: ") + redactSecrets(a.relation));
            line(ansi(u8"Orden del índice: ") + num(a.indexOrder));
            line("    Clave activa: " + a.indexKey);
        }
    }
    return out;
}

std::string readErrorLog() {
    std::string bytes = readFileBytes(errorLogFile()).value_or(std::string());
    // A log left by an older version is Windows-1252 already.
    std::string text = fromUtf8(bytes);
    // If re-encoding the decoded text reproduces the bytes, the file was UTF-8 and the decoded
    // text is used; otherwise the raw bytes are returned as they are.
    return toUtf8(text) == bytes ? text : bytes;
}

bool LOGERROR(const ErrorInfo& e, int level) {
    // A file for people to read on this platform: UTF-8.
    writeFileAtomic(errorLogFile(), toUtf8(errorLogText(e, level, errorLogEnvironment())));
    // Every logged error sets exit code 1, and the result is false whatever happened.
    setProgramExitCode(1);
    return false;
}

// Handlers --------------------------------------------------------------------

int SHOWERROR(std::string_view message, const std::vector<std::string>& options) {
    int choice = errorUi().showError(redactSecrets(message), options, readErrorLog());
    // Any answer out of range, such as 0 or one past the last option, falls back to option 1.
    return choice < 1 || choice > static_cast<int>(options.size()) ? 1 : choice;
}

Value PELLAMERROR(ErrorInfo& e, int level, bool show) {
    // A division by zero yields 0 without a log or a form.
    if (e.genCode == gencode::ZeroDiv) return Value::integer(0);
    // An open failing with OS code 32, or an append lock, when a default is allowed, only raises
    // the net-error flag and returns false, again with no log or form.
    if (((e.genCode == gencode::Open && e.osCode == 32) || e.genCode == gencode::AppendLock) && e.canDefault) {
        setNetErr(true);
        return Value::logical(false);
    }

    std::string chosen;
    {
        // While the message is built and shown, any further runtime error goes to fatalNestedError
        // instead of back into this handler; the replacement lasts only for this block.
        ScopedErrorBlock nested([](ErrorInfo& inner) -> Value { fatalNestedError(inner); });
        try {
            std::string where;
            int found = level;
            if (recordedStack(e)) {
                auto frames = recordedFrames(e);
                // A recorded stack names its innermost frame; otherwise the live stack is walked
                // from `level`, past the handler's own procedures.
                if (!frames.empty()) where = frames.front().first + "(" + num(frames.front().second) + ") " + kCrLf;
            } else {
                const RunInfo& run = runInfo();
                while (skippedProcedure(run.procName(found))) ++found;
                std::string proc = run.procName(found);
                // C++ code has no procedure to name.
                if (!proc.empty()) where = proc + "(" + num(run.procLine(found)) + ") " + kCrLf;
            }
            std::string message = where + ERRORMESSAGE(e) + kCrLf;
            std::string args = ansi(u8"Argumentos: (%1)");
            args.replace(args.find("%1"), 2, ARGUMENTS(e));
            message += args;
            // Only a nonzero OS code adds this line.
            if (e.osCode != 0) message += kCrLf + "(DOS Error " + num(e.osCode) + ")";

            // "&Salir" is always option 1, so a headless run or a closed form quits. Reintentar
            // and Ignorar follow only when the error allows them.
            std::vector<std::string> options{"&Salir"};
            if (e.canRetry) options.emplace_back("&Reintentar");
            if (e.canDefault) options.emplace_back("&Ignorar");

            // The log is written before any form appears, whether or not one is shown, using the
            // stack depth found above.
            LOGERROR(e, found);
            // SHOWERROR returns a number from 1 to options.size(), so the index is in range.
            if (show) chosen = options[static_cast<std::size_t>(SHOWERROR(message, options) - 1)];
        } catch (const ErrorBreak&) {
            // ErrorBreak passes through untouched; any other std::exception thrown in here is
            // handled as a nested error.
            throw;
        } catch (const std::exception& x) {
            fatalNestedError(errorFromException(x));
        }
    }
    // Reintentar returns true and Ignorar false. Salir, or no form shown, throws ErrorBreak to
    // unwind to the outermost level.
    if (chosen == "&Reintentar") return Value::logical(true);
    if (chosen == "&Ignorar") return Value::logical(false);
    throw ErrorBreak(e);
}

Value VX_BREAK(ErrorInfo& e) {
    if (e.genCode == gencode::ZeroDiv) return Value::integer(0);
    // Only the first time: the whole live stack is stored in the cargo under kStackTraceTag, so a
    // log written after unwinding still shows where the break happened.
    if (e.cargo.isNil()) {
        const RunInfo& run = runInfo();
        std::vector<Value> stack{Value::text(std::string(kStackTraceTag))};
        for (int l = 0;; ++l) {
            std::string proc = run.procName(l);
            if (proc.empty()) break;
            stack.push_back(Value::array({Value::text(proc), Value::integer(run.procLine(l))}));
        }
        e.cargo = Value::array(std::move(stack));
    }
    throw ErrorBreak(e);
}

void installErrorHandler() {
    // PELLAMERROR runs with its default level and show arguments.
    setErrorBlock([](ErrorInfo& e) { return PELLAMERROR(e); });
}

// The outermost level -----------------------------------------------------------

ErrorInfo errorFromException(const std::exception& x) {
    ErrorInfo e;
    e.subSystem = "TALLYRA";
    e.severity = ErrorSeverity::Error;
    // what() is read as UTF-8 and converted to the handler's Windows-1252 text.
    e.description = fromUtf8(x.what());
    return e;
}

namespace {

// The call stack of an error that escaped C++ code: the sites the exception
// unwound through, the place it was caught, then the sites still running.
void recordEscapedStack(ErrorInfo& e, const std::string& where) {
    std::vector<std::pair<std::string, int>> unwound = takeUnwoundSites();
    // With nothing more to tell than the live stack, the handler walks it itself.
    if (recordedStack(e) || (unwound.empty() && where.empty())) return;
    std::vector<Value> stack{Value::text(std::string(kStackTraceTag))};
    for (auto& [name, line] : unwound) stack.push_back(Value::array({Value::text(name), Value::integer(line)}));
    if (!where.empty()) stack.push_back(Value::array({Value::text(where), Value::integer(0)}));
    const RunInfo& run = runInfo();
    for (int l = 0;; ++l) {
        std::string proc = run.procName(l);
        if (proc.empty()) break;
        stack.push_back(Value::array({Value::text(proc), Value::integer(run.procLine(l))}));
    }
    // The cargo is stored only when at least one frame was added after the tag.
    if (stack.size() > 1) e.cargo = Value::array(std::move(stack));
}

}  // namespace

bool reportEscapedError(std::exception_ptr p, const std::string& where, bool canContinue) {
    std::optional<ErrorInfo> e;
    try {
        std::rethrow_exception(p);
    } catch (const ErrorBreak&) {
        // Already through the handler, whose "&Salir" ends the program.
        takeUnwoundSites();
        setProgramExitCode(1);
        return true;
    } catch (const RuntimeError& r) {
        e = r.info();
    } catch (const std::exception& x) {
        e = errorFromException(x);
    } catch (...) {
        e = ErrorInfo{};
        e->subSystem = "TALLYRA";
        e->description = "Unknown exception";
    }
    // Nothing is left to retry once the stack has unwound; inside the event
    // loop the action can be abandoned ("&Ignorar") and the program goes on.
    e->canRetry = false;
    e->canDefault = canContinue;
    // An escaped division by zero must be reported, so its code is cleared; otherwise PELLAMERROR
    // would quietly turn it into 0.
    if (e->genCode == gencode::ZeroDiv) e->genCode = 0;
    recordEscapedStack(*e, where);
    bool quit = true;
    try {
        // If PELLAMERROR returns, the user chose Ignorar and the program may go on. The ErrorBreak
        // that Salir throws is swallowed, and quit stays true. Retrying cannot happen, since
        // canRetry is false.
        PELLAMERROR(*e);
        quit = false;
    } catch (const ErrorBreak&) {
    }
    // The exit code becomes 1 whichever way the user answered.
    setProgramExitCode(1);
    return quit;
}

int runGuarded(const std::function<int()>& body) {
    try {
        int rc = body();
        // A nonzero result from the body wins; otherwise the code left by any logged error is
        // returned.
        return rc != 0 ? rc : programExitCode();
    } catch (...) {
        reportEscapedError(std::current_exception());
        // Returns 1 whatever reportEscapedError decided.
        return 1;
    }
}

// Program state ---------------------------------------------------------------

int programExitCode() { return exitCode; }
void setProgramExitCode(int code) { exitCode = code; }
bool netErr() { return netErrFlag; }
void setNetErr(bool on) { netErrFlag = on; }

ProgramEnd setProgramEnd(ProgramEnd end) {
    ProgramEnd prev = std::move(programEnd());
    // An empty function restores the default std::exit. The previous function is returned, so the
    // caller can put it back.
    programEnd() = end ? std::move(end) : [](int code) { std::exit(code); };
    return prev;
}

ErrorUi& errorUi() { return *currentUi; }

ErrorUi* setErrorUi(ErrorUi* ui) {
    // The headless UI is reported as null, so passing the returned value back to setErrorUi
    // restores it.
    ErrorUi* prev = currentUi == &headless ? nullptr : currentUi;
    currentUi = ui ? ui : &headless;
    return prev;
}

}  // namespace tallyra
