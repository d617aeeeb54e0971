// The preprocessor on its own: directives, every match and result marker,
// optional clauses, the standard commands and the errors of malformed rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/error.h"
#include "xbase/preprocessor.h"

namespace tallyra::xbase {
namespace {

// Drives the Preprocessor through its public calls: directive() loads rules, conditionals and
// includes, and translate() rewrites one statement. The tests check either the text translate()
// returns or the RuntimeError that is thrown. Table cases build a fresh Preprocessor per row, so
// rules from one row never reach another. The stateful tests reuse one object, so their assertions
// depend on the order of earlier directive calls. Include tests write their .ch files under the
// build directory and register it with addSearchPath before any #include, and they set limits and
// check callbacks as public members before the directives those limits govern.
struct Case {
    // Fed to directive() in order, so a later rule can override an earlier one, as the duplicate A
    // rule shows.
    std::vector<std::string> rules;
    std::string in;
    // Exact expected text including spacing; a row whose rules must not match expects the input
    // back unchanged.
    std::string out;
};

TEST(XbasePreprocessor, TranslatesStatements) {
    // Spacing in the expected strings is part of the contract, e.g. "G(, )" when both optional
    // markers are absent.
    const Case cases[] = {
        // Standard commands.
        {{}, "? \"Hola\", x", "QOut( \"Hola\", x )"},
        {{}, "?", "QOut( )"},
        {{}, "?? a", "QQOut( a )"},
        {{}, "STORE 0 TO a, b, c", "a := b := c := 0"},
        {{}, "store 1 to x", "x := 1"},
        {{}, "RELEASE a, b", "__MVXRelease( \"a\", \"b\" )"},
        {{}, "RELEASE ALL LIKE n*", "__MVRelease( \"n*\", .T. )"},
        {{}, "SET EXACT ON", "Set( 1, \"ON\" )"},
        {{}, "SET EXACT (lVal)", "Set( 1, lVal )"},
        {{}, "set deci to 4", "Set( 3, 4 )"},
        {{}, "SET DATE FORMAT TO \"yyyy-mm-dd\"", "Set( 4, \"yyyy-mm-dd\" )"},
        {{}, "SET DATE BRITISH", "_DFSet( \"dd/mm/yyyy\", \"dd/mm/yy\" )"},
        {{}, "ERASE datos.txt", "FErase( \"datos.txt\" )"},
        {{}, "ERASE (cFile)", "FErase( (cFile) )"},
        {{}, "ERASE &cFile", "FErase( cFile )"},
        {{}, "RENAME a.txt TO b.txt", "FRename( \"a.txt\", \"b.txt\" )"},
        {{}, "COPY FILE (a) TO \"b.txt\"", "__CopyFile( (a), \"b.txt\" )"},
        // Not commands: names that begin like one, and functions.
        {{}, "Store := 5", "Store := 5"},
        {{}, "Set( _SET_EXACT, .T. )", "Set( 1, .T. )"},
        {{}, "x := 1; ? x", "x := 1;QOut( x )"},
        // Defines.
        {{"#define LIMIT 10"}, "n := LIMIT * 2", "n := 10 * 2"},
        {{"#define LIMIT 10"}, "n := limit", "n := limit"},
        {{"#define SQR(x) ((x)*(x))"}, "y := SQR(a+1)", "y := ((a+1)*(a+1))"},
        {{"#define SUM(a,b) a + b"}, "y := SUM( 1, f(2,3) )", "y := 1 + f(2,3)"},
        // Markers.
        {{"#xcommand SHOW <x> => QOut( <x> )"}, "SHOW a + b * c", "QOut( a + b * c )"},
        {{"#xcommand SHOW <x> => QOut( #<x> )"}, "SHOW a+b", "QOut( \"a+b\" )"},
        {{"#xcommand SHOW <x,...> => F( <\"x\"> )"}, "SHOW a, b+1", "F( \"a\", \"b+1\" )"},
        {{"#xcommand SHOW <x,...> => F( <{x}> )"}, "SHOW a, b", "F( {|| a }, {|| b } )"},
        {{"#xcommand FLAG [<on:ON>] => F( <.on.> )"}, "FLAG ON", "F( .T. )"},
        {{"#xcommand FLAG [<on:ON>] => F( <.on.> )"}, "FLAG", "F( .F. )"},
        {{"#xcommand MODE <m:FAST,SLOW> => F( <\"m\"> )"}, "MODE slow", "F( \"slow\" )"},
        {{"#xcommand MODE <m:FAST,SLOW> => F( <\"m\"> )"}, "MODE other", "MODE other"},
        {{"#xcommand LOG <*rest*> => F( #<rest> )"}, "LOG anything, at all", "F( \"anything, at all\" )"},
        {{"#xcommand USE <!a!> => F( <\"a\"> )"}, "USE cust", "F( \"cust\" )"},
        {{"#xcommand OPEN <(f)> => F( <(f)> )"}, "OPEN \"x.dbf\"", "F( \"x.dbf\" )"},
        // Optional clauses in any order, repeated result clauses.
        {{"#xcommand GO [TO <n>] [STEP <s>] => G( <n>, <s> )"}, "GO STEP 2 TO 5", "G( 5, 2 )"},
        {{"#xcommand GO [TO <n>] [STEP <s>] => G( <n>, <s> )"}, "GO", "G(, )"},
        {{"#xcommand ADD <a> [, <b>] => [F(<b>);] F(<a>)"}, "ADD 1, 2, 3", "F(2);F(3); F(1)"},
        // A clause led by a marker leaves the other clauses' keywords alone,
        // and one whose marker is written once matches once.
        {{"#command SALUDAR [<c>] [VECES <n>] => H(<c>, <n>)"}, "SALUDAR \"Ana\" VECES 2", "H(\"Ana\", 2)"},
        {{"#command SALUDAR [<c>] [VECES <n>] => H(<c>, <n>)"}, "SALUDAR VECES 2 + x \"Ana\"", "H(\"Ana\", 2 + x)"},
        {{"#command SALUDAR [<c>] [VECES <n>] => H(<c>, <n>)"}, "SALUDAR VECES", "SALUDAR VECES"},
        {{"#command SALUDAR [<c>] [VECES <n>] => H(<c>, <n>)"}, "SALUDAR a b", "SALUDAR a b"},
        {{"#command SALUDAR [<c>] [VECES <n>] => H(<c>, <n>)"}, "SALUDAR VECES 1 VECES 2", "SALUDAR VECES 1 VECES 2"},
        {{"#xcommand PUT [<a>] TO <b> => P(<a>, <b>)"}, "PUT TO x", "P(, x)"},
        // #command abbreviates keywords to four letters; #xcommand does not.
        {{"#command DISPLAY <x> => QOut( <x> )"}, "DISP 1", "QOut( 1 )"},
        {{"#xcommand DISPLAY <x> => QOut( <x> )"}, "DISP 1", "DISP 1"},
        // Translations apply anywhere; later rules win.
        {{"#xtranslate Self => ScrSelf()", "#xtranslate :: => ScrSelf():"}, "x := ::nVal + Self:n",
         "x := ScrSelf():nVal + ScrSelf():n"},
        {{"#translate END WITH => END_WITH"}, "END WITH", "END_WITH"},
        {{"#xcommand A => B", "#xcommand A => C"}, "A", "C"},
        // Class declarations of the dialect.
        {{"#xcommand CLASS <x> => FUNCTION <x>();ScrNewClass( <'x'> )",
          "#xcommand CLASS <x> FROM <y> => FUNCTION <x>();ScrNewClass( <'x'>, <'y'> )"},
         "CLASS TPerro FROM TAnimal", "FUNCTION TPerro();ScrNewClass( \"TPerro\", \"TAnimal\" )"},
        {{"#xcommand METHOD <x> => ScrMethodClass( <'x'> )",
          "#xcommand METHOD <x> INLINE <y> => ScrInLineClass( <'x'>, <'y'> )",
          "#xcommand METHOD <x> CLASS <y> => FUNCTION <y>_<x>"},
         "METHOD Suma( a, b ) INLINE a + \"b\"", "ScrInLineClass( \"Suma( a, b )\", 'a + \"b\"' )"},
        {{"#xcommand METHOD <x> => ScrMethodClass( <'x'> )", "#xcommand METHOD <x> CLASS <y> => FUNCTION <y>_<x>"},
         "METHOD Hablar( cTexto ) CLASS TPerro", "FUNCTION TPerro_Hablar( cTexto )"},
        {{"#xcommand DATA <x> [ INIT <y> ] => ScrDataClass( <'x'>, [ <y> ])"}, "DATA aItems INIT {}",
         "ScrDataClass( \"aItems\", {})"},
        {{"#xcommand CATCH [ <x> ] => CATCH_SCR [ <x> ]"}, "CATCH oErr", "CATCH_SCR oErr"},
        {{"#xcommand CATCH [ <x> ] => CATCH_SCR [ <x> ]"}, "CATCH", "CATCH_SCR"},
        {{"#xcommand ENDCLASS => ScrEndClass();RETURN ScrObject()"}, "ENDCLASS", "ScrEndClass();RETURN ScrObject()"},
        // Strings are never translated.
        {{"#define X 1"}, "a := \"X\" + [X] + 'X'", "a := \"X\" + [X] + 'X'"},
    };
    for (const Case& c : cases) {
        // Labels any failure with the input statement, since all rows share one assertion.
        SCOPED_TRACE(c.in);
        Preprocessor pp;
        for (const std::string& r : c.rules) pp.directive(r);
        // A rejected match, such as MODE other or SALUDAR a b, leaves the statement as written
        // rather than failing.
        EXPECT_EQ(pp.translate(c.in), c.out);
    }
}

// One Preprocessor throughout, so each check depends on the conditional stack left by the
// directives before it.
TEST(XbasePreprocessor, ConditionalsAndUndef) {
    Preprocessor pp;
    pp.directive("#define DEBUG");
    pp.directive("#ifdef DEBUG");
    EXPECT_EQ(pp.translate("x := 1"), "x := 1");
    pp.directive("#else");
    // Inside a false branch translate yields an empty string, not the input.
    EXPECT_EQ(pp.translate("x := 2"), "");
    pp.directive("#define HIDDEN 5");  // ignored inside the false branch
    pp.directive("#endif");
    // HIDDEN was defined while the branch was false, so the define never took effect.
    EXPECT_FALSE(pp.isDefined("HIDDEN"));
    pp.directive("#ifndef DEBUG");
    // The inner #ifdef is true on its own, but its outer branch is false, so both of its branches
    // translate to empty text.
    pp.directive("#ifdef DEBUG");  // nested inside a false branch stays false
    EXPECT_EQ(pp.translate("y"), "");
    pp.directive("#else");
    EXPECT_EQ(pp.translate("y"), "");
    pp.directive("#endif");
    pp.directive("#endif");
    // The two #endif directives close both levels, leaving no open conditional.
    EXPECT_EQ(pp.openConditionals(), 0);
    pp.directive("#undef DEBUG");
    EXPECT_FALSE(pp.isDefined("DEBUG"));
    pp.directive("#ifdef DEBUG");
    // With DEBUG undefined, this #ifdef opens a false branch that stays open at the end, so one
    // conditional is counted.
    EXPECT_FALSE(pp.active());
    EXPECT_EQ(pp.openConditionals(), 1);
}

TEST(XbasePreprocessor, IncludeFilesBringTheirRules) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(TALLYRA_BINARY_DIR) / "test-output" / "pp-include";
    fs::create_directories(dir);
    // CRLF line ends, a block comment, a trailing // comment, a rule continued after a trailing
    // semicolon and a * comment line all arrive in one include.
    std::ofstream(dir / "rules.ch") << "/* rules\r\n of a test */\r\n#define TOPE 99 // comment\r\n"
                                     << "#xcommand SUMA <a> A <b> => ;\r\n  <b> := <b> + <a>\r\n"
                                     << "* a comment line\r\nx := 1\r\n";
    Preprocessor pp;
    pp.addSearchPath(dir.string());
    pp.directive("#include \"rules.ch\"");
    // Both rules from the file apply: TOPE becomes 99 and SUMA binds a to 99 and b to n.
    EXPECT_EQ(pp.translate("SUMA TOPE A n"), "n := n + 99");
    // A name not found on the search path throws instead of being skipped.
    EXPECT_THROW(pp.directive("#include \"none.ch\""), RuntimeError);
    pp.includeCheck = [](const std::string&) { return false; };
    // An includeCheck that returns false rejects even a file that exists.
    EXPECT_THROW(pp.directive("#include \"rules.ch\""), RuntimeError);
}

// Every bad directive must throw a RuntimeError tagged with subsystem PP and carrying a non-empty
// description.
TEST(XbasePreprocessor, MalformedDirectivesAndCircularRulesFail) {
    const char* bad[] = {"#define", "#define 1X", "#command FOO", "#command => BAR", "#xcommand FOO [ <x> => BAR",
                         "#else", "#endif", "#frobnicate", "#error stop here", "#xcommand FOO => <y>"};
    for (const char* d : bad) {
        SCOPED_TRACE(d);
        Preprocessor pp;
        try {
            pp.directive(d);
            // Reached only when directive() returned normally.
            ADD_FAILURE() << "accepted";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.info().subSystem, "PP");
            EXPECT_FALSE(e.info().description.empty());
        }
    }
    // Rules that never end, and a chain that ends but doubles at each step.
    Preprocessor pp;
    // The result contains LOOPY again, so every rewrite can match once more.
    pp.directive("#xtranslate LOOPY => LOOPY + 1");
    pp.directive("#define D0 1");
    // Each Dn holds two copies of Dn-1, so D5 ends as 32 ones while D20 would reach 2^20, past the
    // substitution bound named in the message.
    for (int i = 1; i <= 20; ++i) pp.directive("#define D" + std::to_string(i) + " D" + std::to_string(i - 1) + "+D" + std::to_string(i - 1));
    for (const char* s : {"x := LOOPY", "x := D20"}) {
        SCOPED_TRACE(s);
        try {
            pp.translate(s);
            ADD_FAILURE() << "accepted";
        } catch (const RuntimeError& e) {
            // The full message ends with the statement that was being translated.
            EXPECT_EQ(e.info().description,
                      std::string("Too many preprocessor substitutions (over 2000: circular or exploding rules) in: ") + s);
        }
    }
    // The same object still translates after the failures, so a thrown limit leaves it usable.
    EXPECT_NO_THROW(pp.translate("x := D5"));
}

// What a script brings to the preprocessor cannot run it out of memory or
// time: a rule that doubles the statement, a tree of includes, an include
// too big, each refused with its own message before it costs much; and the
// reading asks the caller's interrupt check.
TEST(XbasePreprocessor, GrowthAndIncludesAreBounded) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(TALLYRA_BINARY_DIR) / "test-output" / "pp-bounds";
    // Removing the directory first keeps files from earlier runs out of the search path.
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Each file includes the next ten times, six levels deep.
    for (int n = 1; n <= 6; ++n) {
        std::ofstream f(dir / ("arbol" + std::to_string(n) + ".ch"), std::ios::binary);
        // Reads multiply by ten per level: arbol2 is read 10 times, arbol3 100 times, and so on,
        // so the count passes 1000 long before arbol7 is reached.
        for (int k = 0; k < 10; ++k) f << "#include \"arbol" << n + 1 << ".ch\"\r\n";
    }
    std::ofstream(dir / "arbol7.ch", std::ios::binary) << "#define HOJA 1\r\n";
    // 3002 bytes, above the 2000-byte per-file bound set below.
    std::ofstream(dir / "grande.ch", std::ios::binary) << std::string(3000, '*') << "\r\n";
    // About 905 bytes: below the per-file bound, but four fit under a total of 5000 and eight do
    // not.
    std::ofstream(dir / "mediano.ch", std::ios::binary) << "// " << std::string(900, '-') << "\r\n";
    {
        std::ofstream f(dir / "varios.ch", std::ios::binary);
        // Eight inclusions bring at least 7240 bytes, so the total bound, not the per-file one, is
        // the one that fails.
        for (int k = 0; k < 8; ++k) f << "#include \"mediano.ch\"\r\n";
    }
    struct Caso {
        const char* que;
        std::vector<std::string> directivas;
        std::string sentencia;     // translated after the directives ("": none)
        std::string error;         // the start of the description
        // The tree case passes 0 and still expects the file-count error rather than the
        // total-bytes one.
        std::size_t total = 5000;  // the includes' bound together
    };
    // Each row's rule doubles its argument or list on every rewrite, so the growth check must fire
    // before memory grows; the long-text row starts near 5000 bytes.
    const Caso casos[] = {
        {"a define that doubles", {"#define D(x) D(x+x)"}, "y := D(1)", "Preprocessor rules grow the statement"},
        {"a translation that doubles", {"#xtranslate QQ(<x,...>) => QQ(<x>, <x>)"}, "y := QQ(1)",
         "Preprocessor rules grow the statement"},
        {"a command that doubles", {"#xcommand TWICE <x,...> => TWICE <x>, <x>"}, "TWICE a",
         "Preprocessor rules grow the statement"},
        {"a define that grows a long text", {"#define L(x) L(x+x)"}, "y := L(\"" + std::string(5000, 's') + "\")",
         "Preprocessor rules grow the statement"},
        {"a tree of includes", {"#include \"arbol1.ch\""}, "", "Too many #include files read (over 1000)", 0},
        {"an include past the bound", {"#include \"grande.ch\""}, "",
         "#include file too large (over 2000 bytes): 'grande.ch'"},
        {"includes that bring too much", {"#include \"varios.ch\""}, "",
         "#include files bring too much text (over 5000 bytes)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        Preprocessor pp;
        pp.addSearchPath(dir.string());
        pp.maxIncludeBytes = 2000;
        pp.maxIncludeTotal = c.total;
        try {
            for (const std::string& d : c.directivas) pp.directive(d);
            if (!c.sentencia.empty()) pp.translate(c.sentencia);
            ADD_FAILURE() << "accepted";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.info().subSystem, "PP");
            // Only the start is compared, since a message may go on to quote a file name or
            // statement.
            EXPECT_EQ(e.info().description.substr(0, c.error.size()), c.error);
            // A message shows the start of a long statement only.
            EXPECT_LT(e.info().description.size(), 400u);
        }
    }
    // The bounds leave room for what scripts do: a file included several times.
    Preprocessor pp;
    pp.addSearchPath(dir.string());
    pp.maxIncludeBytes = 2000;
    pp.maxIncludeTotal = 5000;
    // Four copies, about 3620 bytes, stay under the 5000-byte total.
    for (int k = 0; k < 4; ++k) pp.directive("#include \"mediano.ch\"");
    pp.clear();
    pp.addSearchPath(dir.string());
    // arbol6 brings arbol7 ten times, eleven reads in all, well under the file-count bound.
    EXPECT_NO_THROW(pp.directive("#include \"arbol6.ch\""));
    // The leaf's define survives the nested reads.
    EXPECT_TRUE(pp.isDefined("HOJA"));

    // The include reading and a long statement ask the interrupt check, which may stop them.
    struct Parada {};
    int preguntas = 0;
    // Counts each call and throws on the fourth, so the test sees Parada pass unchanged through
    // directive() and translate().
    pp.interruptCheck = [&preguntas] {
        if (++preguntas > 3) throw Parada{};
    };
    // Reading the include tree asks the check more than three times.
    EXPECT_THROW(pp.directive("#include \"arbol1.ch\""), Parada);
    // Reset so the translate() call below gets its own three free calls.
    preguntas = 0;
    pp.directive("#xtranslate NADA(<x>) => <x>");
    std::string larga = "y := 0";
    // NADA returns its argument, so the statement never grows; only its 5000 rewrites make
    // translation long enough to ask the check.
    for (int i = 0; i < 5000; ++i) larga += " + NADA(" + std::to_string(i) + ")";
    EXPECT_THROW(pp.translate(larga), Parada);
}

}  // namespace
}  // namespace tallyra::xbase
