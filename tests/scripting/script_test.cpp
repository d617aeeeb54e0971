// The engine object's API as the program's callers use it: include folders,
// the function tables shared by engine objects, publics across runs, running
// by name with by-reference arguments, the hooks, the debugger's views, the
// saved text form, the error texts and box, the live call stack and the
// routing of the program's own errors while a script runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>

#include "core/errorblock.h"
#include "core/interaction.h"
#include "core/runinfo.h"
#include "core/text.h"
#include "scripting_fixture.h"
#include "test_support/files.h"
#include "test_support/tempdir.h"
#include "xbase/errors.h"
#include "xbase/library.h"

namespace tallyra::scripting::test {
namespace {

namespace fs = std::filesystem;

// Compile fails before reading any source when cIncludePath names a folder that does not exist,
// and the error quotes that path; a script compiled without lPreprocess rejects a directive and
// quotes the whole offending line.
TEST(ScriptEngine, IncludeFoldersMustExistAndDirectivesNeedThePreprocessor) {
    TestScripts t;
    TScript s(t.runtime);
    s.lPreprocess = true;
    s.cIncludePath = "/no/such/folder";
    EXPECT_FALSE(s.Compile("FUNCTION Main()\r\nRETURN 1\r\n"));
    EXPECT_EQ(s.cError, "Include Directory /no/such/folder not found");

    // plain keeps the default lPreprocess, which this test shows is off, so the #define line alone
    // makes Compile return false.
    TScript plain(t.runtime);
    EXPECT_FALSE(plain.Compile("#define X 1\r\nFUNCTION Main()\r\nRETURN X\r\n"));
    EXPECT_EQ(plain.cError, "The pre-processor engine must be turned ON to compile this source line: #define X 1");

    // A file in the current folder is not found once the path names other folders.
    TempDir here, other;
    // The include file is written only into here, and the working folder is switched to it, so a
    // lookup relative to the current folder would find it; the failure below shows that
    // cIncludePath, naming only other, replaces the current folder in the search.
    std::ofstream(here.path() / "local.ch") << "#define LOCALONE 1\r\n";
    fs::path cwd = fs::current_path();
    fs::current_path(here.path());
    TScript inc(t.runtime);
    inc.lPreprocess = true;
    inc.cIncludePath = pathToAnsi(other.path());
    EXPECT_FALSE(inc.Compile("#include \"local.ch\"\r\nFUNCTION Main()\r\nRETURN 1\r\n"));
    EXPECT_EQ(inc.cError, "Can't open #include file: 'local.ch'");
    // EXPECT macros do not return, so the original working folder is restored even when the checks
    // above fail, and later tests resolve relative paths as before.
    fs::current_path(cwd);
}

TEST(ScriptEngine, PreprocessedTextCarriesTheSourceLineOfEachStatement) {
    TestScripts t;
    TScript s(t.runtime);
    s.lPreprocess = true;
    s.cIncludePath = ".";
    // Input lines end in CRLF except the last, which ends in a lone LF.
    std::string out = s.PreProcess(
        "// comment\r\n#define N 2\r\nFUNCTION Main()\r\n   x := N + ;\r\n      1\r\n   ? x\r\nRETURN x\n");
    EXPECT_EQ(out, "#00002\r\n#00003FUNCTION Main()\r\n#00005x := 2 + 1\r\n#00006QOut( x )\r\n#00007RETURN x\r\n");
    EXPECT_EQ(s.cPPO, out);
    // More than 99999 lines do not fit the line field.
    std::string huge = "FUNCTION Main()\r\n";
    for (int i = 0; i < 100000; ++i) huge += "\r\n";
    EXPECT_FALSE(s.Compile(huge + "RETURN 1\r\n"));
    EXPECT_EQ(s.cError, "Script too long: more than 99999 lines");
}

TEST(ScriptEngine, FunctionTablesAreSharedAndStaticFunctionsBelongToTheirObject) {
    TestScripts t;
    TScript a(t.runtime), b(t.runtime);
    // a compiles one public and one STATIC function; b then sees the public one, because function
    // tables belong to the runtime both objects share.
    ASSERT_TRUE(a.Compile("FUNCTION Foo()\r\nRETURN 1\r\nSTATIC FUNCTION Priv()\r\nRETURN 2\r\n"));
    // Lookups ignore case and surrounding spaces. A static function is found only by its own
    // object, and only when the second argument is true. An empty name is never found.
    EXPECT_TRUE(b.IsFunction("foo"));
    EXPECT_FALSE(b.IsFunction("PRIV", true));
    EXPECT_TRUE(a.IsFunction(" priv ", true));
    EXPECT_FALSE(a.IsFunction("PRIV"));
    EXPECT_FALSE(a.IsFunction(""));
    EXPECT_EQ(b.Run("FOO").asNumber(), 1);
    // A later compile of the same name (any case) wins for every engine object.
    ASSERT_TRUE(b.Compile("FUNCTION FOO()\r\nRETURN 10\r\n"));
    EXPECT_EQ(a.Run("Foo").asNumber(), 10);
    EXPECT_EQ(a.Run("Priv").asNumber(), 2);
    // Passing an empty argument list behaves like passing none.
    EXPECT_TRUE(a.Run("Priv", {}).isNumber());
    // DelFunction reports true only when something was removed, so the second call on the same
    // name returns false.
    EXPECT_TRUE(a.DelFunction("priv", true));
    EXPECT_FALSE(a.DelFunction("priv", true));
    // Resetting one object empties the public functions of all.
    b.Reset();
    EXPECT_FALSE(a.IsFunction("FOO"));
    EXPECT_TRUE(a.Run().isNil());
    EXPECT_EQ(a.cError, "Function not found on script");
    ASSERT_TRUE(a.oError);
    EXPECT_EQ(a.oError->operation, "No functions available(...)");
    EXPECT_EQ(a.oError->subSystem, "TSCRIPT");
    EXPECT_EQ(a.oError->genCode, gencode::NoFunc);
    a.Run("Nada");
    EXPECT_EQ(a.oError->operation, "NADA(...)");
    // The conflict check can be switched off.
    a.lCheckFunctionExists = false;
    EXPECT_TRUE(a.Compile("FUNCTION Upper(c)\r\nRETURN c\r\n"));
}

TEST(ScriptEngine, RunTakesArgumentsAndGivesByReferenceOnesBack) {
    TestScripts t;
    TScript s(t.runtime);
    ASSERT_TRUE(s.Compile("FUNCTION First(a, b)\r\n   a := a * 2\r\nRETURN b\r\nFUNCTION Second()\r\nRETURN 2\r\n"));
    auto cell = std::make_shared<Value>(Value::integer(21));
    // An empty name runs the first function compiled, First, which returns its second argument
    // "x". Value::ref shares cell with the script, so a := a * 2 writes 21 * 2 = 42 back into it.
    Value r = s.Run("", {Value::ref(cell), Value::text("x")});
    EXPECT_EQ(r.asText(), "x");
    EXPECT_EQ(cell->asNumber(), 42);
}

TEST(ScriptEngine, ProgramFunctionsOfTheTaxReturns) {
    TestScripts t;
    TScript s(t.runtime);
    ASSERT_TRUE(s.Compile("FUNCTION Main(c)\r\nRETURN AEATFORMAT(c) + AEATFORMAT(7)\r\n"));
    // AEATFORMAT upper-cases, drops the accents on vowels and keeps Ñ, so "Peña Ibáñez" becomes
    // "PEÑA IBAÑEZ". AEATFORMAT(7) adds nothing to the text.
    EXPECT_EQ(s.Run("", {Value::text(ansi(u8"Peña Ibáñez"))}).asText(), ansi(u8"PEÑA IBAÑEZ"));
}

TEST(ScriptEngine, PublicsLiveAcrossRunsUntilCompiledAgainOrReset) {
    TestScripts t;
    TScript s(t.runtime);
    const std::string text = "FUNCTION Main()\r\n   PUBLIC nVeces := 0\r\n   nVeces++\r\nRETURN nVeces\r\n";
    ASSERT_TRUE(s.Compile(text));
    // The PUBLIC initialiser does not run again on the second run, so the counter climbs to 2. The
    // runtime keeps the declaration text in cPublics.
    EXPECT_EQ(s.Run().asNumber(), 1);
    EXPECT_EQ(s.Run().asNumber(), 2);
    EXPECT_EQ(t.runtime.cPublics, "nVeces := 0,");
    // Compiling the same text again sets the public back to its initial value, so the next run
    // gives 1.
    ASSERT_TRUE(s.Compile(text));
    EXPECT_EQ(s.Run().asNumber(), 1);
    // Reset removes the public from the engine and clears aPublics.
    s.Reset();
    EXPECT_EQ(t.engine.variable("NVECES"), nullptr);
    EXPECT_TRUE(t.runtime.aPublics.empty());
}

TEST(ScriptEngine, HooksSeeEveryStatementAndCanStopOrRewrite) {
    TestScripts t;
    TScript s(t.runtime);
    std::vector<int> lines;
    s.bRun = [&](TScrLin& l, int line) {
        lines.push_back(line);
        EXPECT_EQ(l.nLine, line);
        return line != 4;
    };
    ASSERT_TRUE(s.Compile("FUNCTION Main()\r\n   LOCAL n := 1\r\n   n++\r\n   n++\r\nRETURN n\r\n"));
    EXPECT_TRUE(s.Run().isNil());
    // A stop from the hook is not an error: Run returns NIL and cError stays empty.
    EXPECT_EQ(s.cError, "");
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 4}));

    TScript c(t.runtime);
    // bCompile receives each statement's text and line and returns the text to compile, so
    // rewriting "n := 0" as "n := 5" makes Main return 5.
    c.bCompile = [](const std::string& text, int) { return text == "n := 0" ? std::string("n := 5") : text; };
    ASSERT_TRUE(c.Compile("FUNCTION Main()\r\n   LOCAL n\r\n   n := 0\r\nRETURN n\r\n"));
    EXPECT_EQ(c.Run().asNumber(), 5);
    c.bCompile = [&c](const std::string& text, int line) {
        // An AddError call made inside the compile hook makes Compile fail, and cError holds the
        // text passed to AddError.
        if (line == 2) c.AddError("Rechazado");
        return text;
    };
    EXPECT_FALSE(c.Compile("FUNCTION Main()\r\n   x := 1\r\nRETURN x\r\n"));
    EXPECT_EQ(c.cError, "Rechazado");
}

TEST(ScriptEngine, TheDebuggerSeesVariablesAndTheListing) {
    TestScripts t;
    TScript s(t.runtime);
    Value rows;
    s.bRun = [&](TScrLin& l, int) {
        // Rows are taken at the RETURN statement, so LOCAL n already holds 3 + 10 = 13.
        if (l.cLine == "RETURN n") rows = l.oFunction->GetVars();
        return true;
    };
    ASSERT_TRUE(s.Compile(
        "PUBLIC cPub := 'p'\r\nFUNCTION Main(nPar)\r\n   STATIC nSta := 7\r\n   LOCAL n := 3\r\n   IF n > 1\r\n"
        "      n := n + nPar\r\n   ENDIF\r\nRETURN n\r\n"));
    EXPECT_EQ(s.Run("Main", {Value::integer(10)}).asNumber(), 13);
    // The engine's line and the function's state are those of the last statement run.
    EXPECT_EQ(s.nLine, 8);
    EXPECT_EQ(s.cLine, "RETURN n");
    EXPECT_EQ(s.GetFunction("MAIN")->nState, code::Return);
    ASSERT_TRUE(rows.isArray());
    std::vector<std::string> got;
    for (const Value& r : rows.items())
        got.push_back(r.items()[0].asText() + " " + r.items()[1].asText() + "=" +
                      xbase::literalForm(t.engine, r.items()[2]));
    // Each row is {kind, name, value}, with names upper-cased. The order is publics, parameters,
    // statics, then locals.
    EXPECT_EQ(got, (std::vector<std::string>{"Public CPUB=\"p\"", "Param NPAR=10", "Static NSTA=7", "LOCAL N=13"}));

    // Debug lists the function's statements as "order * code * statement * nJump". The IF, the
    // third statement after STATIC and LOCAL, jumps to 5, its ENDIF. The ENDIF has no jump (0).
    std::string listing = s.GetFunction("MAIN")->Debug();
    EXPECT_EQ(listing.substr(0, listing.find('\r')), "Order * C\xF3" "digo * Statement * nJump");
    EXPECT_NE(listing.find("3 * IF n > 1 * IF * 5"), std::string::npos) << listing;
    EXPECT_NE(listing.find("5 * ENDIF * ENDIF * 0"), std::string::npos) << listing;
}

TEST(ScriptEngine, ErrorTextsAndTheErrorBox) {
    TestScripts t;
    RecordingInteraction ui;
    Interaction* previous = setInteraction(&ui);
    TScript s(t.runtime);
    // With no error yet, MsgError shows nothing and returns false, and GetError is empty.
    EXPECT_FALSE(s.MsgError());
    EXPECT_EQ(s.GetError(), "");
    ASSERT_TRUE(s.Compile("FUNCTION Main()\r\n   x := 1\r\n   y := x + &cMacro\r\nRETURN y\r\n"));
    s.Run();
    // The macro names an undefined variable. cError holds only the error line; GetError adds the
    // line number, a blank line and the statement's source.
    EXPECT_EQ(s.cError, "Error BASE/1003  No existe la variable: CMACRO");
    EXPECT_EQ(s.GetError(), "Error BASE/1003  No existe la variable: CMACRO on line: 3:\r\n\r\ny := x + &cMacro");
    // MsgError shows GetError's text as a warning titled "vxScript Error" and returns true once
    // there is an error.
    EXPECT_TRUE(s.MsgError());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, "warning");
    EXPECT_EQ(ui.messages[0].title, "vxScript Error");
    EXPECT_EQ(ui.messages[0].text, s.GetError());
    // AddError returns the text it is given, and afterwards IsError reports true.
    EXPECT_EQ(s.AddError("otro", false), "otro");
    EXPECT_TRUE(s.IsError());
    setInteraction(previous);
}

TEST(ScriptEngine, SavedTextFormRoundTrip) {
    TestScripts t;
    TScript s(t.runtime);
    ASSERT_TRUE(s.Compile(
        "PUBLIC nA := 1, cB\r\nFUNCTION Main(x)\r\n   LOCAL i\r\n   FOR EACH i IN {1, 2}\r\n      x += i\r\n   NEXT\r\n"
        "   TRY\r\n      x := x + Nada()\r\n   CATCH e\r\n      x := -x\r\n   END\r\nRETURN x\r\n"
        "STATIC FUNCTION Aux()\r\nRETURN NIL\r\n"));
    TempDir dir;
    std::string file = pathToAnsi(dir.path() / "saved.txt");
    // SavePCode writes the same text it returns. The PUBLIC line is kept as written. Each function
    // line holds the upper-cased name, \x01 and its parameters, and a static function adds a third
    // field, STATIC. Each statement is a code right-aligned to three characters, \x01 and its text
    // after the keyword.
    std::string saved = s.SavePCode(file);
    EXPECT_EQ(saved,
              "PUBLIC nA := 1, cB\r\n"
              "FUNCTION MAIN\x01x\r\n"
              " 17\x01i\r\n"
              " 10\x01" "EACH i IN {1, 2}\r\n"
              "  1\x01x += i\r\n"
              " 11\x01\r\n"
              " 20\x01\r\n"
              "  1\x01x := x + Nada()\r\n"
              " 22\x01" "e\r\n"
              "  1\x01x := -x\r\n"
              " 21\x01\r\n"
              "  2\x01x\r\n"
              "FUNCTION AUX\x01\x01STATIC\r\n"
              "  2\x01NIL\r\n");
    EXPECT_EQ(slurp(dir.path() / "saved.txt"), saved);

    s.Reset();
    // LoadPCode rebuilds the functions from the saved form and returns a source-like listing of
    // them.
    std::string listing = s.LoadPCode(file);
    EXPECT_EQ(s.cError, "");
    EXPECT_EQ(listing,
              "STATIC nA := 1, cB\r\nFUNCTION MAIN(x)\r\nLOCAL i\r\nFOR EACH i IN {1, 2}\r\nx += i\r\nNEXT\r\nTRY\r\n"
              "x := x + Nada()\r\nCATCH   e\r\nx := -x\r\nEND TRY\r\nRETURN x\r\nSTATIC FUNCTION AUX()\r\nRETURN NIL\r\n");
    // Main(1) adds 1 and 2 to x, making 4. Nada() is undefined and fails, so the CATCH branch
    // turns x into -4.
    EXPECT_EQ(s.Run("Main", {Value::integer(1)}).asNumber(), -4);
    EXPECT_TRUE(s.IsFunction("AUX", true));

    // Jump statements without their blocks are refused, and the failure stays visible.
    RecordingInteraction ui;
    Interaction* previous = setInteraction(&ui);
    // Each text holds one function with a single jump statement and no block around it. Code 21 is
    // the END that closes TRY in the saved form above.
    for (const char* bad : {"FUNCTION F\x01\r\n 14\x01\r\n", "FUNCTION F\x01\r\n 21\x01\r\n"}) {
        SCOPED_TRACE(bad);
        s.LoadPCode(bad);
        EXPECT_TRUE(s.IsError());
        EXPECT_FALSE(s.IsFunction("F"));
    }
    // Each refused load shows one message through the interaction, so there are two in all.
    EXPECT_EQ(ui.messages.size(), 2u);
    setInteraction(previous);
}

TEST(ScriptEngine, LongOperatorChainsInTheSourceAndTheSavedFormAreRefused) {
    TestScripts t;
    RecordingInteraction ui;
    Interaction* previous = setInteraction(&ui);
    std::string chain = "x := ";
    // 100000 additions in one expression go beyond what the compiler accepts, whether in the
    // source or in the saved form.
    for (int i = 0; i < 100000; ++i) chain += "x + ";
    chain += "1";
    TScript s(t.runtime);
    s.lPreprocess = true;
    s.cIncludePath = ".";
    EXPECT_FALSE(s.Compile("FUNCTION Main()\r\n   LOCAL x := 0\r\n   " + chain + "\r\nRETURN x\r\n"));
    EXPECT_EQ(s.cError.substr(0, 45), ansi(u8"Error BASE/1449  Operación demasiado compleja"));
    EXPECT_EQ(s.nLine, 3);
    s.Reset();
    s.LoadPCode("FUNCTION MAIN\x01\r\n  1\x01" + chain + "\r\n  2\x01x\r\n");
    EXPECT_TRUE(s.IsError());
    EXPECT_FALSE(s.IsFunction("MAIN"));
    setInteraction(previous);
}

TEST(ScriptEngine, TheErrorLogSeesTheScriptCallStack) {
    TestScripts t;
    std::vector<std::string> seen;
    t.engine.registerFunction("PILA", [&](xbase::Args&) -> Value {
        // Levels 0 to 2 of the call stack are read from inside a program function called by the
        // script.
        for (int l = 0; l < 3; ++l) seen.push_back(runInfo().procName(l) + ":" + std::to_string(runInfo().procLine(l)));
        return Value();
    });
    TScript s(t.runtime);
    ASSERT_TRUE(s.Compile("FUNCTION Main()\r\n   x := 1\r\n   Inner()\r\nRETURN x\r\nFUNCTION Inner()\r\n   Pila()\r\nRETURN NIL\r\n"));
    s.Run();
    EXPECT_EQ(seen, (std::vector<std::string>{"INNER:6", "MAIN:3", ":0"}));
    EXPECT_EQ(runInfo().procName(0), "");
}

TEST(ScriptEngine, ProgramErrorsAndBreaksInsideAScriptStayInTheScript) {
    TestScripts t;
    int programHandler = 0;
    // The program's own error handler counts its calls and breaks. The count stays 0, so errors
    // raised while a script runs go to the script and never reach this handler.
    ScopedErrorBlock handler([&](ErrorInfo&) -> Value {
        ++programHandler;
        throw ErrorBreak(ErrorInfo{});
    });
    t.engine.registerFunction("FALLAPROGRAMA", [](xbase::Args&) -> Value {
        ErrorInfo e;
        e.genCode = gencode::Arg;
        e.subSystem = "TALLYRA";
        e.subCode = 7;
        e.description = "Origen de datos incorrecto";
        return raiseError(std::move(e));
    });
    TScript s(t.runtime);
    ASSERT_TRUE(s.Compile(
        "FUNCTION Main()\r\n   TRY\r\n      FallaPrograma()\r\n   CATCH e\r\n      QOut(e:Description)\r\n   END\r\n"
        "   FallaPrograma()\r\nRETURN NIL\r\nFUNCTION Corta()\r\n   Break('fin')\r\nRETURN 1\r\n"));
    s.Run();
    // The error inside TRY is caught and its description printed. The second, unguarded call ends
    // the run, and cError reads "Error subsystem/subCode  description" with nLine 7.
    EXPECT_EQ(t.console.text, "Origen de datos incorrecto\r\n");
    EXPECT_EQ(s.cError, "Error TALLYRA/7  Origen de datos incorrecto");
    EXPECT_EQ(s.nLine, 7);
    EXPECT_EQ(programHandler, 0);
    // A sharing failure that allows a default sets the network-error flag and
    // the operation takes its default.
    t.engine.registerFunction("ABREOCUPADO", [](xbase::Args& a) -> Value {
        // The error can take a default, so the operation returns NIL instead of failing, and
        // NetErr() reports .T.
        ErrorInfo e = xbase::baseError(gencode::Open, 2011, "ABRIR", {}, false);
        e.osCode = 32;
        e.canDefault = true;
        return a.engine().raise(std::move(e));
    });
    ASSERT_TRUE(s.Compile("FUNCTION Red()\r\n   l := AbreOcupado()\r\nRETURN {l, NetErr()}\r\n"));
    Value red = s.Run("Red");
    ASSERT_TRUE(red.isArray()) << s.cError;
    EXPECT_TRUE(red.items()[0].isNil());
    EXPECT_TRUE(red.items()[1].asLogical());
    ASSERT_TRUE(s.Compile("FUNCTION Corta()\r\n   Break('fin')\r\nRETURN 1\r\n"));
    // A BREAK ends the run without an exception reaching the caller.
    EXPECT_TRUE(s.Run("Corta").isNil()) << s.cError;
    EXPECT_TRUE(s.lBreak);
    EXPECT_EQ(s.cError, "BREAK");
}

TEST(ScriptEngine, BankRuleScriptsReportWithLogError) {
    TestScripts t;
    TScript s(t.runtime);
    s.lPreprocess = true;
    s.cIncludePath = ".";
    s.profile = ScriptProfile::BankRule;
    // The rule maps LogError to Scr_AddCustomError. The first call sets the text, and the second,
    // with .F., appends to it, giving "Sin cuenta para 1234".
    s.AddRule("#xtranslate LogError( <cText> [, <lZap> ] ) => Scr_AddCustomError( <cText>, <lZap> )");
    ASSERT_TRUE(s.Compile(
        "FUNCTION ScriptBancos(oReg, lAsistido)\r\n   LogError('Sin cuenta')\r\n   LogError(' para ' + oReg, .F.)\r\n"
        "RETURN NIL\r\n"));
    s.Run("ScriptBancos", {Value::text("1234"), Value::logical(false)});
    EXPECT_EQ(s.cError, "Sin cuenta para 1234");
    // The engine handle scripts get forgets its engine object when that ends.
    Value handle;
    {
        TScript inner(t.runtime);
        ASSERT_TRUE(inner.Compile("FUNCTION H()\r\nRETURN ScriptEngine()\r\n"));
        handle = inner.Run("H");
        ASSERT_TRUE(handle.isObject());
    }
    TScript probe(t.runtime);
    ASSERT_TRUE(probe.Compile("FUNCTION P(o)\r\nRETURN o:cError\r\n"));
    probe.Run("P", {handle});
    EXPECT_EQ(probe.cError.substr(0, 15), "Error BASE/1004");
}

// A failed allocation while a script is preprocessed, compiled or run is
// that script's error ("Memoria insuficiente"), never the end of the program.
TEST(ScriptEngine, AFailedAllocationEndsTheScriptNotTheProgram) {
    TestScripts t;
    const std::string texto = "#define UNO 1\r\nFUNCTION Main()\r\n   LOCAL x := UNO\r\nRETURN x + 1\r\n";
    struct Caso {
        const char* que;
        bool preproceso;
        std::function<void()> falla;
        bool enEjecucion;
    };
    // Each case throws at a different stage: interruptCheck fires during Compile, with and without
    // preprocessing, and bRun fires during Run. Both bad_alloc and length_error become the
    // script's error, with genCode Mem.
    const Caso casos[] = {
        {"preprocessing", true, [] { throw std::bad_alloc(); }, false},
        {"compiling", false, [] { throw std::length_error("grande"); }, false},
        {"running", true, [] { throw std::bad_alloc(); }, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        TScript s(t.runtime);
        s.lPreprocess = c.preproceso;
        s.cIncludePath = ".";
        const std::string fuente = c.preproceso ? texto : "FUNCTION Main()\r\n   LOCAL x := 1\r\nRETURN x + 1\r\n";
        if (c.enEjecucion) {
            ASSERT_TRUE(s.Compile(fuente)) << s.cError;
            s.bRun = [&c](TScrLin&, int) -> bool {
                c.falla();
                return true;
            };
            EXPECT_TRUE(s.Run("Main").isNil());
        } else {
            // interruptCheck belongs to the shared engine, so it is cleared right after the
            // failing compile; the recompile below would fail otherwise.
            t.runtime.engine().interruptCheck = c.falla;
            EXPECT_FALSE(s.Compile(fuente));
            t.runtime.engine().interruptCheck = nullptr;
        }
        EXPECT_NE(s.cError.find("Memoria insuficiente"), std::string::npos) << s.cError;
        ASSERT_NE(s.oError, nullptr);
        EXPECT_EQ(s.oError->genCode, gencode::Mem);
        // The engine goes on.
        s.bRun = nullptr;
        ASSERT_TRUE(s.Compile(fuente)) << s.cError;
        EXPECT_EQ(s.Run("Main").asNumber(), 2);
    }
}

TEST(ScriptEngine, TextsWithLoneLineFeedsAndCompiledModules) {
    TestScripts t;
    TScript s(t.runtime);
    // Lone LF line endings compile like CRLF, so x is 2 * 3 = 6.
    ASSERT_TRUE(s.Compile("FUNCTION Main()\n   x := 2\n   x := x * 3\nRETURN x\n"));
    EXPECT_EQ(s.Run().asNumber(), 6);
    TempDir dir;
    std::ofstream(dir.path() / "proc.hrb") << "binary";
    std::string hrb = pathToAnsi(dir.path() / "proc.hrb");
    // A file that exists but is not a loadable module and a missing file get different messages,
    // each followed by a blank line and the path.
    EXPECT_EQ(hrbLoadFailure(hrb), "Error en carga de fichero: \r\n\r\n" + hrb);
    EXPECT_EQ(hrbLoadFailure("/no/such.hrb"), "Fichero inexistente: \r\n\r\n/no/such.hrb");
}

}  // namespace
}  // namespace tallyra::scripting::test

namespace tallyra::scripting::test {
namespace {

// The message functions reach the installed interaction with their kind,
// text and title, and the questions answer what the user chose; without
// windows the prompts answer "not accepted" and the forms an error.
TEST(ScriptDialogs, MessagesGoToTheInteractionAndPromptsNeedWindows) {
    TestScripts t;
    ScopedRecordingInteraction ui;
    // Question functions take these answers in order. MsgYesNo("d") comes after all three are used
    // and gets .F.
    ui.answers = {true, false, true};
    TScript s(t.runtime);
    ASSERT_TRUE(s.Compile(
        "FUNCTION Main()\r\n"
        "   LOCAL n := 7, d := 0d20240101\r\n"
        "   MsgInfo(\"Hecho\", \"Copia\")\r\n"
        "   MsgAlert(12.5)\r\n"
        "   MsgStop(d, \"Fecha\")\r\n"
        "   QQOut(MsgYesNo(\"a\"), MsgNoYes(\"b\", \"B\"), MsgRetryCancel(\"c\"), MsgYesNo(\"d\"))\r\n"
        "   QQOut(\"|\", MsgEditValid(3, 5, 10), MsgEditValid(11, 5, 10), MsgEditValid(7, 5, 10), MsgEditValid(7))\r\n"
        "   QQOut(\"|\", MsgInput(\"Valor\", , @n), n, MsgArray({}), MsgArray({1, 2}))\r\n"
        "RETURN NIL\r\n"))
        << s.cError;
    s.Run("Main");
    EXPECT_FALSE(s.IsError()) << s.GetError();
    // MsgEditValid gives .F. with a message for 3 below 5 and 11 above 10, and .T. for 7 or when
    // there are no bounds. Without windows MsgInput gives .F. and leaves n at 7. MsgArray gives 0
    // both times, but only the empty array shows a message.
    EXPECT_EQ(t.console.text, ".T. .F. .T. .F.| .F. .F. .T. .T.| .F. 7 0 0");
    std::vector<std::vector<std::string>> seen;
    for (const auto& m : ui.messages) seen.push_back({m.kind, m.text, m.title});
    // A number is shown as "12.5", a date as dd-mm-yyyy, and a missing title as empty. MsgInput
    // and the non-empty MsgArray add no message.
    std::vector<std::vector<std::string>> expected = {
        {"info", "Hecho", "Copia"},
        {"warning", "12.5", ""},
        {"stop", "01-01-2024", "Fecha"},
        {"yesno", "a", ""},
        {"noyes", "b", "B"},
        {"retry", "c", ""},
        {"yesno", "d", ""},
        {"info", "El l\xEDmite inferior es 5", "Valor incorrecto"},
        {"info", "El l\xEDmite superior es 10", "Valor incorrecto"},
        {"info", "Matriz sin datos, imposible continuar", ""},
    };
    EXPECT_EQ(seen, expected);

    TScript f(t.runtime);
    // Creating a form needs windows, so without them the run ends in an error whose text says
    // there are none.
    ASSERT_TRUE(f.Compile("FUNCTION Main()\r\nRETURN TForm():New(\"x\")\r\n"));
    f.Run("Main");
    EXPECT_TRUE(f.IsError());
    EXPECT_NE(f.GetError().find("No hay ventanas"), std::string::npos) << f.GetError();
}

}  // namespace
}  // namespace tallyra::scripting::test
