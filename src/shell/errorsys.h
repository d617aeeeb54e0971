// The program's error handling: the handler every run-time error reaches when
// no protected block catches it (PELLAMERROR), the handler of protected blocks
// (VX_BREAK), the diagnostic file Error.log in the data root, the one-line
// summaries of an error, and the outermost catch that sends an error escaping
// C++ code to the same handler. Windows are reached through ErrorUi, which the
// GUI installs; without it the handler works headless (the dialog answers its
// first option).
#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/errorblock.h"
#include "core/value.h"

namespace tallyra {

// The tag that opens a call stack recorded in an error's cargo.
inline constexpr std::string_view kStackTraceTag = "Fenwix: Error stack trace.";

// The handler installed as the program's error block. `level` is the call
// level (0: the innermost procedure of the live stack) where the search for the
// failing procedure starts. Answers 0 (division by zero), true (retry) or false
// (take the default); otherwise breaks (throws ErrorBreak).
Value PELLAMERROR(ErrorInfo& e, int level = 0, bool show = true);
// The error block of protected blocks: 0 for a division by zero; otherwise
// records the call stack in the cargo (once) and breaks.
Value VX_BREAK(ErrorInfo& e);
// Writes Error.log for the error, the live stack taken from `level`; sets the
// exit code to 1. Always answers false.
bool LOGERROR(const ErrorInfo& e, int level);
// The error dialog: the message, one button per caption, Error.log as details.
// Answers the chosen option (1-based), 1 when none was chosen.
int SHOWERROR(std::string_view message, const std::vector<std::string>& options);
std::string ERRORMESSAGE(const ErrorInfo& e);
std::string ERRORSHORTINFO(const ErrorInfo& e);
std::string ARGUMENTS(const ErrorInfo& e);
std::string NILOBJECT(const ErrorInfo& e);

// Installs PELLAMERROR as the calling thread's error block (start-up).
void installErrorHandler();

// A protected block (begin ... recover): while `body` runs, raised errors go to
// VX_BREAK; a break, a RuntimeError or any other C++ exception thrown from the
// body runs `recover` with the error, after the block's handler is removed.
template <class Body, class Recover>
auto protectedBlock(Body&& body, Recover&& recover) -> decltype(body());

// The outermost level of the program: runs `body`; an error that escapes it
// reaches the handler (log and dialog, quitting the only choice) and the
// answer is exit code 1. Otherwise the body's code, or 1 after a logged error.
int runGuarded(const std::function<int()>& body);
// Reports an escaped exception through the handler (log and dialog). `where`
// names the place it was caught (the window and control of an event); the
// log's call stack also holds the program's call sites it unwound through.
// With `canContinue` (an event handler's error) the dialog offers "&Ignorar"
// besides "&Salir": the action is abandoned and the program goes on. Answers
// true when the program must end.
bool reportEscapedError(std::exception_ptr p, const std::string& where = {}, bool canContinue = false);
// The run-time error for a C++ exception that is not one.
ErrorInfo errorFromException(const std::exception& x);

// The process exit code the handler asks for (1 after an error was logged).
int programExitCode();
void setProgramExitCode(int code);

// The run time's network-error flag, raised for a sharing violation.
bool netErr();
void setNetErr(bool on);

// How a fatal error ends the program (tests replace it; it must not return).
using ProgramEnd = std::function<void(int)>;
ProgramEnd setProgramEnd(ProgramEnd end);

// Windows of the error handling, implemented by the GUI.
class ErrorUi {
public:
    virtual ~ErrorUi() = default;
    // The modal error form owned by the main window.
    virtual int showError(std::string_view message, const std::vector<std::string>& options,
                          std::string_view details) = 0;
    // The progress window of the log upload, shown without waiting.
    virtual void showSendProgress() = 0;
    virtual void closeSendProgress() = 0;
    // Appends a text to the main window's title.
    virtual void appendMainTitle(std::string_view text) = 0;
};
ErrorUi& errorUi();
ErrorUi* setErrorUi(ErrorUi* ui);

// Facts about the program written at the head of Error.log.
struct ErrorLogEnvironment {
    std::string exe;
    std::string version;
    std::string build;  // "" when the program has none
    std::string user;
    std::string computer;
    std::int32_t day = 0;  // day number
    int seconds = 0;       // seconds since midnight
    long long freeMemory = 0;
    std::string framework;
    std::string runtime;
    std::string compiler;
    std::string platform;
};
// The facts as they stand now (or the fixed ones set for tests).
ErrorLogEnvironment errorLogEnvironment();
void setFixedErrorLogEnvironment(std::optional<ErrorLogEnvironment> env);

// Error.log in the data root, and the text written into it (program text;
// the file holds it in UTF-8).
std::filesystem::path errorLogFile();
std::string errorLogText(const ErrorInfo& e, int level, const ErrorLogEnvironment& env);
// The text of Error.log as program text ("" without one).
std::string readErrorLog();
// Appends a dated note (program text; secrets redacted) to Error.log, for
// support: something that could not be done and was not shown. A log past
// 1 MB starts over; something else than a file in its place keeps nothing.
void appendErrorLogNote(std::string_view title, std::string_view text);

// ---------------------------------------------------------------------------

template <class Body, class Recover>
auto protectedBlock(Body&& body, Recover&& recover) -> decltype(body()) {
    std::optional<ErrorInfo> caught;
    try {
        ScopedErrorBlock guard([](ErrorInfo& e) { return VX_BREAK(e); });
        return body();
    } catch (const RuntimeError& r) {
        caught = r.info();
    } catch (const std::exception& x) {
        caught = errorFromException(x);
    }
    return recover(*caught);
}

}  // namespace tallyra
