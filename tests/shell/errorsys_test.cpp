/*
 * Tests the central error handler against a recording UI. It checks the log text against a golden
 * file, the dialog message and options, and how the chosen option turns into retry, default or
 * break. A fixture fills a fake script run with call frames and work areas, which the handler
 * reads for the error's place and for the log. Further tests cover quiet answers to division by
 * zero and sharing failures, protected blocks and their recorded call stack, and errors escaping
 * the program. They also cover call sites when no script runs, masking of registered secrets, a
 * failure inside the handler, and the summary helpers.
 */
#include "shell/errorsys.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/secrets.h"
#include "core/text.h"
#include "shell/shell_test_support.h"

using namespace tallyra;

namespace {

// A method called on nothing, deep in an entry save.
ErrorInfo sampleError() {
    // Holds one argument of each type, so the log and dialog show how nil, text, a number with two
    // decimals, a date and a logical are printed.
    ErrorInfo e;
    e.genCode = gencode::NoMethod;
    e.subSystem = "BASE";
    e.subCode = 1004;
    e.description = ansi(u8"No existe el método");
    e.operation = "GRABAR";
    e.args = {Value(), Value::text(ansi(u8"Compañía")), Value::number(12.5, 0, 2), Value::date(dayNumber(2024, 3, 15)),
              Value::logical(true)};
    return e;
}

// A create failure that allows both retry and default, so the dialog offers all three options;
// osCode 2 appears as "(DOS Error 2)" in the message.
ErrorInfo retryableError() {
    ErrorInfo e;
    e.genCode = gencode::Create;
    e.subSystem = "DBFCDX";
    e.subCode = 1004;
    e.description = "Create error";
    e.fileName = "/datos/tmp.dbf";
    e.osCode = 2;
    e.canRetry = true;
    e.canDefault = true;
    return e;
}

// Thrown by the replaced program-end hook so a test can catch the exit code instead of ending the
// process.
struct EndedProgram {
    int code;
};

class ErrorSysTest : public ErrorHandlerTest {
protected:
    void SetUp() override {
        ErrorHandlerTest::SetUp();
        // Frames go innermost first; the message names TASIENTOCONTABLE:GRABA(310), so the
        // HBOBJECT frame is passed over when picking the place.
        run.frames = {{"HBOBJECT", 0}, {"TASIENTOCONTABLE:GRABA", 310}, {"TFLDAPUNTES:SAVE", 88}, {"MAIN", 25}};
        run.area = 3;
        // Area 3 is the selected area, and its filter and order are what the log prints for it.
        run.areas = {{3, "CUENTAS", 17, "Codigo = '430'", "", 1, "Codigo"}, {700, "FUERA", 1, "", "", 0, ""}};
    }
};

TEST_F(ErrorSysTest, LogMatchesTheGoldenFileByteForByte) {
    ErrorInfo e = sampleError();
    // A no-method error offers only quitting, so the handler logs, shows the dialog, sets exit
    // code 1 and breaks.
    EXPECT_THROW(PELLAMERROR(e), ErrorBreak);
    std::string golden = slurp(std::filesystem::path(TALLYRA_SOURCE_DIR) / "tests/fixtures/shell/error_log.golden");
    ASSERT_FALSE(golden.empty());
    // Compared byte for byte, so any change to layout, line endings or field order in the log
    // fails here.
    EXPECT_EQ(log(), golden);
    EXPECT_EQ(programExitCode(), 1);

    // The dialog: location, summary with the note, arguments; the log as details.
    ASSERT_EQ(ui.shown.size(), 1u);
    // The NIL note follows the summary, numbers keep their two decimals and logicals print as .T.;
    // the lines are joined with CR LF.
    EXPECT_EQ(ui.shown[0].message,
              ansi(u8"TASIENTOCONTABLE:GRABA(310) \r\nError BASE/1004  No existe el método: GRABAR   *** El objeto es "
                   u8"NIL o no existe ***\r\nArgumentos: ( [ 1] = Tipo: U Valor: NIL [ 2] = Tipo: C Valor: Compañía "
                   u8"[ 3] = Tipo: N Valor: 12.50 [ 4] = Tipo: D Valor: 15-03-2024 [ 5] = Tipo: L Valor: .T.)"));
    EXPECT_EQ(ui.shown[0].options, (std::vector<std::string>{"&Salir"}));
    // The file is UTF-8; the dialog shows the same text.
    EXPECT_EQ(ui.shown[0].details, fromUtf8(golden));
}

TEST_F(ErrorSysTest, LogLeavesOutTheBuildAndWorkAreasWhenThereAreNone) {
    ErrorLogEnvironment env = sampleEnvironment();
    // With no build text and no areas or frames, those sections are dropped, but an empty
    // call-stack heading stays and the text still ends with a blank line.
    env.build = "";
    run.areas.clear();
    run.frames.clear();
    std::string text = errorLogText(sampleError(), 0, env);
    EXPECT_EQ(text.find("Build:"), std::string::npos);
    EXPECT_EQ(text.find("trabajo"), std::string::npos);
    EXPECT_NE(text.find("Pila de llamadas:\r\n\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
}

TEST_F(ErrorSysTest, DivisionByZeroAndSharingViolationsAreAnsweredQuietly) {
    ErrorInfo zero;
    zero.genCode = gencode::ZeroDiv;
    zero.subSystem = "BASE";
    zero.subCode = 1340;
    // Division by zero is answered with integer 0, with no dialog and no log.
    EXPECT_EQ(PELLAMERROR(zero), Value::integer(0));

    // Inside a protected block the operation goes on with 0 too.
    installErrorHandler();
    // Inside the block raiseError also yields 0, so the work goes on to 0 + 1 = 1 and the
    // recovery's -1 is never used.
    double r = protectedBlock([&] { return raiseError(zero).asNumber() + 1; }, [](const ErrorInfo&) { return -1.0; });
    EXPECT_EQ(r, 1.0);
    EXPECT_EQ(raiseError(zero), Value::integer(0));

    ErrorInfo shared;
    shared.genCode = gencode::Open;
    // OS code 32 on an open that can default is answered quietly: false comes back and netErr is
    // set.
    shared.osCode = 32;
    shared.canDefault = true;
    EXPECT_EQ(PELLAMERROR(shared), Value::logical(false));
    EXPECT_TRUE(netErr());
    // netErr stays set until cleared, so it is reset to prove the append-lock case sets it on its
    // own.
    setNetErr(false);
    ErrorInfo lock;
    lock.genCode = gencode::AppendLock;
    lock.canDefault = true;
    EXPECT_EQ(PELLAMERROR(lock), Value::logical(false));
    EXPECT_TRUE(netErr());

    // None of the quiet cases showed a dialog, wrote a log or changed the exit code.
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FALSE(logExists());
    EXPECT_EQ(programExitCode(), 0);

    // Another open failure is a real error.
    shared.osCode = 2;
    // With OS code 2 the same open error is no longer quiet: it shows the dialog, writes the log
    // and breaks.
    EXPECT_THROW(PELLAMERROR(shared), ErrorBreak);
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(logExists());
}

TEST_F(ErrorSysTest, TheChosenOptionDecidesRetryDefaultOrBreak) {
    struct Case {
        int answer;
        const char* outcome;
    };
    // Answer 2 retries (true) and 3 defaults (false); 1 and any answer out of range, such as 0 or
    // 9, break.
    for (Case c : std::vector<Case>{{2, "retry"}, {3, "default"}, {1, "break"}, {0, "break"}, {9, "break"}}) {
        SCOPED_TRACE(c.answer);
        ui.shown.clear();
        ui.answers = {c.answer};
        ErrorInfo e = retryableError();
        std::string outcome;
        try {
            outcome = PELLAMERROR(e).asLogical() ? "retry" : "default";
        } catch (const ErrorBreak&) {
            outcome = "break";
        }
        EXPECT_EQ(outcome, c.outcome);
        ASSERT_EQ(ui.shown.size(), 1u);
        // A retryable, defaultable error offers quit, retry and ignore in this order, matching the
        // answer numbers 1, 2 and 3.
        EXPECT_EQ(ui.shown[0].options, (std::vector<std::string>{"&Salir", "&Reintentar", "&Ignorar"}));
        // No procedure in the stack skipped list: the innermost real one names the place.
        EXPECT_EQ(ui.shown[0].message,
                  "TASIENTOCONTABLE:GRABA(310) \r\nError DBFCDX/1004  Create error: /datos/tmp.dbf\r\n"
                  "Argumentos: ()\r\n(DOS Error 2)");
    }
    // Without the show flag the error is logged and breaks at once.
    ui.shown.clear();
    std::filesystem::remove(errorLogFile());
    ErrorInfo e = retryableError();
    EXPECT_THROW(PELLAMERROR(e, 0, false), ErrorBreak);
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_TRUE(logExists());
}

TEST_F(ErrorSysTest, QuittingInsideAProtectedBlockRunsItsRecovery) {
    installErrorHandler();
    // The handler breaks with "&Salir"; the block's recovery gets the error.
    std::string recovered = protectedBlock(
        [&]() -> std::string {
            // The block set inside the protected block runs the handler, and its quit breaks out
            // to the block's recovery instead of ending the program, while the log is still
            // written.
            ScopedErrorBlock handler([](ErrorInfo& e) { return PELLAMERROR(e); });
            raiseError(sampleError());
            return "not reached";
        },
        [](const ErrorInfo& e) { return e.description; });
    EXPECT_EQ(recovered, ansi(u8"No existe el método"));
    EXPECT_TRUE(logExists());

    // A C++ exception inside a block is recovered as an error too.
    std::string what = protectedBlock([]() -> std::string { throw std::runtime_error("disk full"); },
                                      [](const ErrorInfo& e) { return e.subSystem + ": " + e.description; });
    // A C++ exception becomes an error with the program's own subsystem name and the exception's
    // what() text as description.
    EXPECT_EQ(what, "TALLYRA: disk full");
}

TEST_F(ErrorSysTest, ProtectedBlocksRecordTheCallStackOnce) {
    run.frames = {{"CALCULA", 40}, {"PROCESO", 12}, {"MAIN", 3}};
    ErrorInfo seen;
    // The recovery's copy of the error carries the stack in cargo: a tag, then one name and line
    // pair per frame, so 1 + 3 = 4 items.
    protectedBlock([&] { raiseError(retryableError()); }, [&](const ErrorInfo& e) { seen = e; });
    ASSERT_TRUE(seen.cargo.isArray());
    const auto& c = seen.cargo.items();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].asText(), kStackTraceTag);
    EXPECT_EQ(c[1].items()[0].asText(), "CALCULA");
    EXPECT_EQ(c[1].items()[1].asNumber(), 40);
    EXPECT_EQ(c[3].items()[0].asText(), "MAIN");

    // An error that carries a stack keeps it.
    run.frames = {{"OTRO", 1}};
    ErrorInfo again = seen;
    // Breaking again under a different live stack leaves the recorded stack in place, still 4
    // items.
    EXPECT_THROW(VX_BREAK(again), ErrorBreak);
    EXPECT_EQ(again.cargo.items().size(), 4u);

    // Reported later, the recorded stack comes first and names the place; the
    // live stack goes on past the recorded depth.
    run.frames = {{"RECUPERA", 50}, {"PROCESO", 14}, {"MAIN", 3}, {"EXTERIOR", 7}};
    // The recorded frames CALCULA, PROCESO and MAIN come first; the live stack has 4 frames, so
    // its fourth, EXTERIOR, is added past the recorded depth of 3.
    EXPECT_THROW(PELLAMERROR(seen), ErrorBreak);
    EXPECT_EQ(ui.shown.back().message.substr(0, 13), "CALCULA(40) \r");
    std::string text = log();
    EXPECT_NE(text.find("Pila de llamadas:\r\n  CALCULA (40)\r\n  PROCESO (12)\r\n  MAIN (3)\r\n  EXTERIOR (7)\r\n\r\n"),
              std::string::npos);
}

TEST_F(ErrorSysTest, AnErrorEscapingTheProgramIsLoggedAndEndsItWithCodeOne) {
    // Raised with the handler installed, quit chosen.
    int rc = runGuarded([] {
        installErrorHandler();
        raiseError(retryableError());
        return 0;
    });
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(ui.shown.size(), 1u);
    std::string first = log();
    EXPECT_NE(first.find("Create error"), std::string::npos);

    // A C++ exception: the same handler, and only quitting is offered. The
    // second error replaces the whole log.
    setErrorBlock(nullptr);
    setProgramExitCode(0);
    rc = runGuarded([]() -> int { throw std::out_of_range("vector index 7"); });
    EXPECT_EQ(rc, 1);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].options, (std::vector<std::string>{"&Salir"}));
    EXPECT_EQ(ui.shown[1].message.rfind("TASIENTOCONTABLE:GRABA(310) \r\nError TALLYRA/0  vector index 7", 0), 0u);
    std::string second = log();
    EXPECT_NE(second.find("vector index 7"), std::string::npos);
    // Each logged error rewrites the log file, so the first error's text is gone.
    EXPECT_EQ(second.find("Create error"), std::string::npos);

    // A program that ends normally after a logged error still answers 1.
    EXPECT_EQ(runGuarded([] { return 0; }), 1);
    setProgramExitCode(0);
    EXPECT_EQ(runGuarded([] { return 0; }), 0);
}

TEST_F(ErrorSysTest, WithoutAScriptThePlaceIsTheProgramsOwnCallSite) {
    // The program's own stack: no script runs.
    setRunInfo(nullptr);
    {
        CallSite menu("TFrmMain:Usuarios");
        CallSite action("TFldUsuarios:AddRecord");
        ErrorInfo e = sampleError();
        EXPECT_THROW(PELLAMERROR(e), ErrorBreak);
    }
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].message.rfind("TFldUsuarios:AddRecord(", 0), 0u) << ui.shown[0].message;
    std::string text = log();
    std::size_t at = text.find("Pila de llamadas:\r\n  TFldUsuarios:AddRecord (");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_NE(text.find("\r\n  TFrmMain:Usuarios (", at), std::string::npos);

    // An exception that left its sites behind: they are still named, then the sites still running.
    ui.shown.clear();
    ui.answers = {2};  // "&Ignorar": the action is abandoned
    CallSite outer("TFrmMain:Config");
    try {
        CallSite inner("TFrmConfig:Aceptar");
        throw std::runtime_error("sin espacio");
    } catch (...) {
        EXPECT_FALSE(reportEscapedError(std::current_exception(), "TFrmConfig:Aceptar (MouseButtonRelease)", true));
    }
    ASSERT_EQ(ui.shown.size(), 1u);
    // An escaped exception offers quit and ignore but no retry.
    EXPECT_EQ(ui.shown[0].options, (std::vector<std::string>{"&Salir", "&Ignorar"}));
    text = log();
    EXPECT_NE(text.find("Pila de llamadas:\r\n  TFrmConfig:Aceptar ("), std::string::npos) << text;
    EXPECT_NE(text.find("  TFrmConfig:Aceptar (MouseButtonRelease) (0)\r\n  TFrmMain:Config ("), std::string::npos)
        << text;
    // The first option quits.
    try {
        throw std::runtime_error("otra vez");
    } catch (...) {
        EXPECT_TRUE(reportEscapedError(std::current_exception(), "", true));
    }
}

TEST_F(ErrorSysTest, SecretsNeverReachTheLogNorTheDialog) {
    const std::string password = "Pa$$w0rd-13ch";
    // A registered secret is masked as ***** in the description, operation, file name, arguments
    // and filter, in the log, the dialog and both summary helpers.
    registerSecret(password);
    ErrorInfo e = sampleError();
    e.description = "Login failed for " + password;
    e.operation = "CONNECT " + password;
    e.fileName = "/tmp/" + password + ".db";
    e.args = {Value::text("admin"), Value::text(password)};
    run.areas[0].filter = "Clave = '" + password + "'";
    EXPECT_THROW(PELLAMERROR(e), ErrorBreak);
    std::string text = log();
    EXPECT_EQ(text.find(password), std::string::npos);
    EXPECT_NE(text.find("Login failed for *****"), std::string::npos);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].message.find(password), std::string::npos);
    EXPECT_EQ(ERRORMESSAGE(e).find(password), std::string::npos);
    EXPECT_EQ(ERRORSHORTINFO(e).find(password), std::string::npos);
    // Forgets the secret so that later tests see their texts unmasked.
    forgetSecret(password);
}

TEST_F(ErrorSysTest, AShortPasswordIsMaskedWhereItIsAValueAndTheTextStaysReadable) {
    // A user's password of two letters, as a process passed it on to a call that failed.
    const std::string password = "ro";
    // A two-letter secret also occurs inside ordinary words such as ERROR and ROTAR, so masking
    // must replace whole values only.
    registerSecret(password);
    ErrorInfo e = sampleError();
    e.subSystem = "ERROR";
    e.description = ansi(u8"Error de conexión con el servidor");
    e.operation = "ROTAR";
    e.args = {Value::text("ADMIN"), Value::text(password)};
    run.areas[0].filter = "Clave = '" + password + "'";
    EXPECT_THROW(PELLAMERROR(e), ErrorBreak);
    const std::string text = log();
    // Nothing garbled: the texts read as they were written.
    EXPECT_NE(text.find("      Subsistema: ERROR\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find(toUtf8(ansi(u8"     Descripción: Error de conexión con el servidor\r\n"))), std::string::npos)
        << text;
    // This is what masking inside the word "Error" would have produced.
    EXPECT_EQ(text.find("Er*****r"), std::string::npos);
    // The places that carry it do not tell it.
    EXPECT_NE(text.find(" [ 1] = Tipo: C Valor: ADMIN [ 2] = Tipo: C Valor: *****\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("          Filtro: Clave = '*****'\r\n"), std::string::npos) << text;
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].message.find("Valor: ro"), std::string::npos);
    EXPECT_NE(ui.shown[0].message.find(ansi(u8"Error de conexión")), std::string::npos);
    forgetSecret(password);
}

TEST_F(ErrorSysTest, AnErrorInsideTheHandlerIsShownAndEndsTheProgram) {
    // A UI whose showError throws, so the handler fails while it is itself running.
    class FailingUi : public RecordingErrorUi {
        int showError(std::string_view, const std::vector<std::string>&, std::string_view) override {
            throw std::runtime_error("form broken");
        }
    } failing;
    setErrorUi(&failing);
    // The program-end hook is swapped for one that throws EndedProgram, so the end can be caught;
    // the previous hook is put back at the end.
    ProgramEnd previous = setProgramEnd([](int code) { throw EndedProgram{code}; });
    ErrorInfo e = sampleError();
    try {
        PELLAMERROR(e);
        ADD_FAILURE() << "the handler returned";
    } catch (const EndedProgram& end) {
        EXPECT_EQ(end.code, 1);
    }
    ASSERT_FALSE(said.messages.empty());
    EXPECT_EQ(said.messages.back().kind, "stop");
    EXPECT_EQ(said.messages.back().title, "Error");
    EXPECT_EQ(said.messages.back().text, ansi(u8"Error TALLYRA/0  form broken en módulo ERRORSYS, línea: 0"));
    // The handler's own block is gone again.
    EXPECT_FALSE(errorBlock());
    setProgramEnd(previous);
}

TEST_F(ErrorSysTest, SummariesOfAnError) {
    struct Case {
        ErrorInfo e;
        const char* message;
        const char* shortInfo;
    };
    ErrorInfo warning;
    warning.severity = ErrorSeverity::Warning;
    warning.subCode = 7;
    warning.description = "Aviso";
    ErrorInfo both = retryableError();
    both.operation = "OPEN";  // the file name wins
    ErrorInfo noObject = sampleError();
    noObject.args = {Value::text("x")};
    for (const Case& c : std::vector<Case>{
             {warning, "Warning ?\?\?/7  Aviso", "Aviso ?\?\?/7  Aviso"},
             {both, "Error DBFCDX/1004  Create error: /datos/tmp.dbf", "Error DBFCDX/1004  Create error: /datos/tmp.dbf"},
             {noObject, "Error BASE/1004  No existe el m\xE9todo: GRABAR", "Error BASE/1004  No existe el m\xE9todo: GRABAR"},
         }) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ERRORMESSAGE(c.e), c.message);
        EXPECT_EQ(ERRORSHORTINFO(c.e), c.shortInfo);
    }
    ErrorInfo nil = sampleError();
    EXPECT_EQ(NILOBJECT(nil), "   *** El objeto es NIL o no existe ***");
    EXPECT_EQ(ERRORSHORTINFO(nil), "Error BASE/1004  No existe el m\xE9todo: GRABAR");
    // The NIL note depends on the subcode: 1004 gives it and 1005 gives none.
    nil.subCode = 1005;
    EXPECT_EQ(NILOBJECT(nil), "");
    // With no arguments the text is empty, not an empty pair of parentheses as in the dialog.
    EXPECT_EQ(ARGUMENTS(ErrorInfo{}), "");
}

TEST_F(ErrorSysTest, ALogThatCannotBeWrittenStillLeavesTheDialog) {
    // The data root lies under a plain file, so the log folder cannot be created.
    setDataRoot(dir.path() / "missing" / "deeper");
    std::ofstream(dir.path() / "missing") << "a file, not a folder";
    ErrorInfo e = retryableError();
    ui.answers = {3};
    // The log cannot be written, yet the dialog still shows with empty details, option 3 answers
    // false and the exit code is still set to 1.
    EXPECT_EQ(PELLAMERROR(e), Value::logical(false));
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].details, "");
    EXPECT_EQ(programExitCode(), 1);
}

}  // namespace
