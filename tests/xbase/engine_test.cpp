// The engine's embedding API: what the script compiler and the program's
// bindings build on (dynamic variable scopes, local slots and detached
// locals, the function registry, host objects, the error protocol from C++).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/text.h"
#include "xbase/engine.h"
#include "xbase/errors.h"
#include "xbase/library.h"
#include "xbase/object.h"

namespace tallyra::xbase {
namespace {

TEST(XbaseEngine, PrivatesAreReleasedWithTheirScopeAndHidePublics) {
    Engine e;
    Symbol* x = e.symbol("x");
    e.variables().declarePublic(x, Value::integer(1));
    {
        PrivateScope scope(e.variables());
        e.variables().declarePrivate(x, Value::integer(2));
        EXPECT_EQ(e.evaluate("x").asNumber(), 2);
        e.evaluate("made := 3");  // an undeclared name becomes a private of this level
        EXPECT_NE(e.variable("made"), nullptr);
        {
            PrivateScope inner(e.variables());
            e.evaluate("x := 5");  // assigns the visible private, creates nothing
        }
        EXPECT_EQ(e.evaluate("x").asNumber(), 5);
    }
    EXPECT_EQ(e.variable("made"), nullptr);
    EXPECT_EQ(e.evaluate("x").asNumber(), 1);
    // PRIVATE of a name already private at the same level reuses it.
    PrivateScope scope(e.variables());
    std::size_t before = e.variables().mark();
    e.variables().declarePrivate(x, Value::integer(7));
    e.variables().declarePrivate(x, Value::integer(8));
    EXPECT_EQ(e.variables().mark(), before + 1);
    // A public declared while a private hides the name goes underneath it.
    Symbol* y = e.symbol("y");
    e.variables().declarePrivate(y, Value::text("private"));
    e.variables().declarePublic(y);
    EXPECT_EQ(e.evaluate("y").asText(), "private");
    e.variables().releaseTo(before);
    EXPECT_TRUE(e.evaluate("y").isLogical());  // the public, .F. by default
    EXPECT_TRUE(e.variables().releasePublic(y));
    EXPECT_THROW(e.evaluate("y"), RuntimeError);
}

TEST(XbaseEngine, LocalsLiveInSlotsAndBlocksKeepThemAfterTheCall) {
    Engine e;
    LocalScope scope;
    int n = scope.add(e.symbol("nCount"));
    auto inc = e.compile("nCount := nCount + 1", &scope);
    auto maker = e.compile("{|| nCount * 10}", &scope);
    Value block;
    {
        Activation act(e, scope.size());
        act.set(n, Value::integer(1));
        e.eval(*inc, act);
        block = e.eval(*maker, act);
        e.eval(*inc, act);  // the block sees later changes: it shares the local
        EXPECT_EQ(act.get(n).asNumber(), 3);
        // A local is not a dynamic variable.
        EXPECT_EQ(e.variable("nCount"), nullptr);
    }
    // The call is over; the block still holds its local.
    EXPECT_EQ(e.evalBlock(block).asNumber(), 30);
    // Code compiled against locals never runs without them.
    EXPECT_THROW(e.eval(*inc), std::logic_error);
}

// The in-place additions and counted steps on local slots end where the same
// loop on private variables ends, also where they must hand over to the
// general way (past 2^53, decimals, a limit the body changes, a step down).
TEST(XbaseEngine, LocalSlotLoopsEndAsPrivateOnes) {
    struct Case {
        const char* start;
        const char* body;
        const char* step;
    } cases[] = {
        {"n := 0, i := 1, k := 3, x := 0.5", "n := n + i", "i := i + 1, i <= 1000"},
        {"n := 9007199254740980, i := 1, k := 3, x := 0.5", "n += i", "i += 1, i <= 20"},
        {"n := 0, i := 1, k := 3, x := 0.5", "n := n + x", "i := i + 1, i <= 5"},
        {"n := 100, i := 1, k := 3, x := 0.5", "n := n - i", "i := i + 1, i <= n"},
        {"n := 0, i := 10, k := 3, x := 0.5", "n -= i", "i := i - 2, i >= 1"},
        {"n := 0, i := 1, k := 3, x := 0.5", "n := n + k", "i := i + 1, i <= k * 2"},
        {"n := 0, i := 1, k := 3, x := 0.5", "n := n + 2", "i := i + 1.5, i <= 9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.body) + " / " + c.step);
        Engine p;
        p.exec(*p.compile(c.start));
        do p.exec(*p.compile(c.body));
        while (p.test(*p.compile(c.step)));
        std::string privates = p.evaluate("Str(n) + '|' + Str(i)").asText();

        Engine l;
        LocalScope scope;
        for (const char* name : {"n", "i", "k", "x"}) scope.add(l.symbol(name));
        auto start = l.compile(c.start, &scope);
        auto body = l.compile(c.body, &scope);
        auto step = l.compile(c.step, &scope);
        auto shown = l.compile("Str(n) + '|' + Str(i)", &scope);
        Activation act(l, scope.size());
        l.exec(*start, act);
        do l.exec(*body, act);
        while (l.test(*step, act));
        EXPECT_EQ(l.eval(*shown, act).asText(), privates);
        EXPECT_EQ(l.variable("n"), nullptr);
    }
}

TEST(XbaseEngine, RegistryAndUnresolvedCalls) {
    Engine e;
    e.registerFunction("Doble", [](Args& a) { return Value::integer(a.integer(0) * 2); });
    EXPECT_EQ(e.evaluate("doble(21)").asNumber(), 42);
    EXPECT_NE(e.function("DOBLE"), nullptr);

    e.unresolvedCall = [](Engine&, const Symbol& s, Args& a, Value& r) {
        if (s.name != "SCRIPTFN") return false;
        r = Value::text("script:" + std::to_string(a.count()));
        return true;
    };
    EXPECT_EQ(e.evaluate("ScriptFn(1, 2)").asText(), "script:2");
    EXPECT_THROW(e.evaluate("OtherFn()"), RuntimeError);

    EXPECT_TRUE(e.unregisterFunction("doble"));
    EXPECT_THROW(e.evaluate("Doble(1)"), RuntimeError);

    // A denied capability makes its functions undefined.
    e.setDeniedFlags(kWritesFiles | kReadsEnvironment);
    EXPECT_EQ(e.function("MemoWrit"), nullptr);
    try {
        e.evaluate("GetEnv('HOME')");
        FAIL();
    } catch (const RuntimeError& err) {
        EXPECT_EQ(err.info().genCode, gencode::NoFunc);
    }
    EXPECT_NE(e.function("MemoRead"), nullptr);
}

// A host object with a property and a method that writes a by-reference argument.
class Account : public XObject {
public:
    std::string className() const override { return "TCUENTA"; }
    bool send(Engine&, const Symbol& m, Args& a, Value& r) override {
        if (m.name == "CCODIGO") {
            r = Value::text(code);
        } else if (m.name == "SALDO") {  // Saldo(@nDebe, @nHaber) -> balance
            a.setRef(0, Value::number(100.5, 0, 2));
            a.setRef(1, Value::number(40.25, 0, 2));
            r = Value::number(60.25, 0, 2);
        } else {
            return false;
        }
        return true;
    }
    bool assign(Engine&, const Symbol& m, const Value& v) override {
        if (m.name != "CCODIGO") return false;
        code = v.asText();
        return true;
    }
    std::string code = "430";
};

TEST(XbaseEngine, HostObjectsAnswerMessagesCaseInsensitively) {
    Engine e;
    auto acc = std::make_shared<Account>();
    e.setVariable("oCta", Value::object(acc));
    EXPECT_EQ(e.evaluate("oCta:cCodigo").asText(), "430");
    e.evaluate("oCta:CCODIGO := '572'");
    EXPECT_EQ(acc->code, "572");
    e.evaluate("oCta:cCodigo += '1'");
    EXPECT_EQ(acc->code, "5721");
    e.evaluate("d := 0, h := 0");
    EXPECT_EQ(e.evaluate("oCta:saldo(@d, @h)").asNumber(), 60.25);
    EXPECT_EQ(e.evaluate("Str(d) + '/' + Str(h)").asText(), "       100.50/        40.25");
    try {
        e.evaluate("oCta:Borrar()");
        FAIL();
    } catch (const RuntimeError& err) {
        EXPECT_EQ(err.info().genCode, gencode::NoMethod);
        EXPECT_EQ(err.info().operation, "BORRAR");
    }
}

TEST(XbaseEngine, ErrorsFromCppGoThroughTheErrorBlock) {
    Engine e;
    // Default handler: division by zero answers 0, anything else breaks.
    EXPECT_EQ(e.raise(baseError(gencode::ZeroDiv, subcode::ZeroDivide, "/")).asNumber(), 0);
    EXPECT_THROW(e.raise(baseError(gencode::Arg, 1, "x")), RuntimeError);
    // A handler may substitute; one that returns for an error that does not
    // allow substitution still breaks.
    e.setErrorBlock(nativeBlock([](const Value*, std::size_t) { return Value::text("sub"); }));
    EXPECT_EQ(e.raise(baseError(gencode::Arg, 1, "x")).asText(), "sub");
    EXPECT_THROW(e.raise(baseError(gencode::Arg, 1, "x", {}, false)), RuntimeError);
    // A handler that fails itself cannot loop for ever.
    e.setErrorBlock(e.compileBlock("1 + 'x'"));
    e.setErrorBlock(e.evaluate("{|oErr| oErr:NoSuchMember}"));
    EXPECT_THROW(e.evaluate("undefinedVar"), RuntimeError);
}

// A single library call that takes long asks the interrupt check (the stop
// button, a script's time bound) from inside its loop, and a text search
// takes linear time however its needle nearly matches.
TEST(XbaseEngine, LongLibraryCallsAskTheInterruptCheck) {
    Engine e;
    e.evaluate("aTextos := {}");
    for (int i = 0; i < 2000; ++i) e.evaluate("AAdd(aTextos, 'a' + Str(" + std::to_string(i) + "))");
    e.evaluate("aLargo := Array(100000)");
    e.evaluate("cLineas := Replicate(Chr(13) + Chr(10), 100000)");
    e.evaluate("cA := Replicate('a', 200000)");
    e.evaluate("cX := Replicate('x', 100000)");
    e.evaluate("cMascara := '*' + Replicate('a', 200) + 'b'");
    struct Parada {};
    e.interruptCheck = [] { throw Parada{}; };
    // The inputs are made before: only the call itself runs long.
    const char* largas[] = {
        "hb_WildMatch(cMascara, cA)",
        "hb_WildMatchI(Upper(cMascara), cA)",
        "hb_StrReplace(cA, aTextos, aTextos)",
        "MLCount(cX, 1)",
        "MemoLine(cX, 1, 99999)",
        "MemoTran(cLineas)",
        "hb_jsonEncode(aLargo)",
        "hb_ValToExp(aLargo)",
        "hb_StrToHex(cX, '-')",
    };
    for (const char* x : largas) {
        SCOPED_TRACE(x);
        EXPECT_THROW(e.evaluate(x), Parada);
    }
    e.interruptCheck = nullptr;
    // A needle that matches everywhere but at its end.
    e.evaluate("cPajar := Replicate('a', 4000000)");
    e.evaluate("cAguja := Replicate('a', 2000000) + 'b'");
    EXPECT_EQ(e.evaluate("At(cAguja, cPajar)").asNumber(), 0);
    EXPECT_EQ(e.evaluate("RAt(cAguja, cPajar)").asNumber(), 0);
    EXPECT_EQ(e.evaluate("hb_At(cAguja, cPajar, 2)").asNumber(), 0);
    EXPECT_EQ(e.evaluate("hb_RAt(cAguja, cPajar)").asNumber(), 0);
    EXPECT_FALSE(e.evaluate("cAguja $ cPajar").asLogical());
    EXPECT_EQ(e.evaluate("Len(StrTran(cPajar, cAguja, 'x'))").asNumber(), 4000000);
    EXPECT_EQ(e.evaluate("RAt(Replicate('a', 40) + 'b', 'b' + Replicate('a', 40) + 'b' + Replicate('a', 40) + 'b')").asNumber(),
              43);
}

// Every function that builds a text refuses one past 256 MB with the string
// overflow error, before it is built (or as soon as it passes the bound).
TEST(XbaseEngine, TextsPastTheBoundAreRefused) {
    Engine e;
    e.evaluate("c := Space(140000000)");  // two of them pass the bound
    e.evaluate("cLineas := Replicate(Chr(13) + Chr(10), 1000000)");
    // Texts that grow as they are written: a blank to 300, a control character to six.
    e.evaluate("cMillon := Space(1000000)");
    e.evaluate("aControl := AFill(Array(50), Replicate(Chr(1), 1000000))");
    const char* casos[] = {
        "Stuff(c, 1, 0, c)",
        "MemoTran(cLineas, Space(300))",
        "hb_StrReplace(cMillon, {' '}, {Space(300)})",
        "hb_jsonEncode(aControl)",
        "hb_ValToExp({c, c})",
        "MemoLine('x', 1000000000)",
        "hb_NumToHex(1, 1000000000)",
    };
    for (const char* x : casos) {
        SCOPED_TRACE(x);
        try {
            e.evaluate(x);
            ADD_FAILURE() << "built";
        } catch (const RuntimeError& err) {
            EXPECT_EQ(err.info().genCode, gencode::StrOverflow);
            EXPECT_EQ(err.info().description, "Desbordamiento de cadena");
        }
    }
    // The engine goes on.
    EXPECT_EQ(e.evaluate("Len(Stuff('abc', 2, 1, 'XY'))").asNumber(), 4);
}

// The whole-file and handle readers take regular files only: a FIFO would
// wait for a writer past every bound, a device never end. A file past what
// a text holds is refused before it is read.
TEST(XbaseEngine, FileReadersTakeRegularFilesOnly) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(TALLYRA_BINARY_DIR) / "test-output" / "xbase-fifo";
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "tuberia").c_str(), 0600), 0);
    {
        std::ofstream grande(dir / "grande.txt");
    }
    fs::resize_file(dir / "grande.txt", std::uintmax_t{300} << 20);  // sparse: no room taken
    std::ofstream(dir / "bien.txt", std::ios::binary) << "hola";
    Engine e;
    e.setVariable("cDir", Value::text(pathToAnsi(dir) + "/"));
    for (const char* f : {"tuberia", "/dev/zero"}) {
        SCOPED_TRACE(f);
        std::string ruta = std::string(f)[0] == '/' ? std::string("'") + f + "'" : std::string("cDir + '") + f + "'";
        EXPECT_EQ(e.evaluate("MemoRead(" + ruta + ")").asText(), "");
        EXPECT_EQ(e.evaluate("FError()").asNumber(), 5);
        EXPECT_EQ(e.evaluate("FOpen(" + ruta + ")").asNumber(), -1);
    }
    try {
        e.evaluate("MemoRead(cDir + 'grande.txt')");
        ADD_FAILURE() << "read";
    } catch (const RuntimeError& err) {
        EXPECT_EQ(err.info().genCode, gencode::StrOverflow);
    }
    EXPECT_EQ(e.evaluate("MemoRead(cDir + 'bien.txt')").asText(), "hola");
    EXPECT_EQ(e.evaluate("h := FOpen(cDir + 'bien.txt')").asNumber() >= 0, true);
    EXPECT_EQ(e.evaluate("FReadStr(h, 10)").asText(), "hola");
    e.evaluate("FClose(h)");
}

TEST(XbaseEngine, DeepRecursionIsAnErrorNotACrash) {
    Engine e;
    e.evaluate("bRec := {|n| Eval(bRec, n + 1)}");
    try {
        e.evaluate("Eval(bRec, 1)");
        FAIL();
    } catch (const RuntimeError& err) {
        EXPECT_EQ(err.info().genCode, gencode::Limit);
    }
    // The engine is usable afterwards.
    EXPECT_EQ(e.evaluate("1 + 1").asNumber(), 2);
}

TEST(XbaseEngine, FileAccessCheckRefusesPaths) {
    Engine e;
    std::vector<std::pair<std::string, bool>> asked;
    e.fileAccessCheck = [&](const std::string& path, bool write) {
        asked.emplace_back(path, write);
        return !write;
    };
    EXPECT_FALSE(e.evaluate("MemoWrit('/tmp/tallyra-denied.txt', 'x')").asLogical());
    EXPECT_EQ(e.evaluate("FError()").asNumber(), 5);
    EXPECT_FALSE(e.evaluate("File('/tmp/tallyra-denied.txt')").asLogical());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_TRUE(asked[0].second);
    EXPECT_FALSE(asked[1].second);
}

TEST(XbaseEngine, SortWithAFailingOrInconsistentBlockKeepsTheArray) {
    Engine e;
    e.evaluate("a := {5, 3, 9, 1, 7, 2, 8, 6, 4, 0, 11, 15, 13, 12, 14, 10, 19, 17, 16, 18}");
    // An order that is no order: every element must survive.
    e.evaluate("ASort(a, , , {|x, y| hb_RandomInt(0, 1) == 1})");
    EXPECT_EQ(e.evaluate("Len(a)").asNumber(), 20);
    EXPECT_EQ(e.evaluate("s := 0, AEval(a, {|x| s += x}), s").asNumber(), 190);
    // A block that fails half-way leaves the array as it was.
    EXPECT_THROW(e.evaluate("ASort(a, , , {|x, y| IIF(x == 11 .OR. y == 11, x + 'boom', x < y)})"), RuntimeError);
    EXPECT_EQ(e.evaluate("s := 0, AEval(a, {|x| s += x}), s").asNumber(), 190);
}

}  // namespace
}  // namespace tallyra::xbase

namespace tallyra::xbase {
namespace {

TEST(XbaseEngine, DeeplyNestedTextIsRefusedNotACrash) {
    Engine e;
    std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    try {
        e.compile(deep);
        FAIL();
    } catch (const RuntimeError& err) {
        EXPECT_EQ(err.info().genCode, gencode::CompTooBig);
    }
    EXPECT_EQ(e.evaluate(std::string(50, '(') + "2" + std::string(50, ')')).asNumber(), 2);
    EXPECT_THROW(e.evaluate(std::string(100000, '-') + "1"), RuntimeError);
}

}  // namespace
}  // namespace tallyra::xbase

namespace tallyra::xbase {
namespace {

// A chain of one operator is parsed by a loop but is a tree one level deeper
// per term; the walks over the tree must not exhaust the machine stack.
TEST(XbaseEngine, LongOperatorChainsAreRefusedNotACrash) {
    struct Chain {
        const char* head;  // what the chain starts with
        const char* link;  // what each term adds
        const char* tail;  // what closes it
        int fine;                // terms of a chain that still runs
        const char* fineValue;   // its value ("": not checked)
    };
    const Chain chains[] = {
        {"", "1+", "1", 900, "901"},
        {"1000", "-1", "", 900, "100"},
        {"", "1*", "1", 900, "1"},
        {"", "2^", "0", 900, "1.00"},
        {"", ".T. .AND. ", ".T.", 900, ".T."},
        {"", ".F. .OR. ", ".T.", 900, ".T."},
        {"", ".T. == ", ".T.", 900, ".T."},
        {"", "1 < ", "2", 900, ""},  // (1 < 1) < 2 compares a logical with a number
        {"'a'", " $ 'abc'", "", 900, ""},
        {"aChain", "[1]", "", 900, "{{{{{{{{{{...}}}}}}}}}}"},
        {"oChain", ":cargo", "", 900, ""},
        // Assignments nest to the right, as parentheses do.
        {"", "xChain := ", "7", 50, "7"},
    };
    Engine e;
    e.evaluate("aChain := {}, AAdd(aChain, aChain)");
    e.evaluate("oChain := ErrorNew(), oChain:cargo := oChain");
    for (const Chain& c : chains) {
        auto text = [&](int terms) {
            std::string s = c.head;
            for (int i = 0; i < terms; ++i) s += c.link;
            return s + c.tail;
        };
        SCOPED_TRACE(text(3));
        const std::string longChain = text(100000);
        e.setVariable("cChain", Value::text(longChain));
        try {
            e.evaluate("&cChain");
            ADD_FAILURE();
        } catch (const RuntimeError& err) {
            EXPECT_EQ(err.info().genCode, gencode::CompTooBig);
        }
        EXPECT_EQ(e.evaluate("Type(cChain)").asText(), "UE");
        // A long chain of a reasonable length still runs.
        e.setVariable("cChain", Value::text(text(c.fine)));
        EXPECT_NE(e.evaluate("Type(cChain)").asText(), "UE");
        if (*c.fineValue) {
            EXPECT_EQ(toUtf8(literalForm(e, e.evaluate("&cChain"))), c.fineValue);
        }
    }
    // Inside a code block made by a macro.
    std::string block = "{|| ";
    for (int i = 0; i < 100000; ++i) block += "1+";
    e.setVariable("cChain", Value::text(block + "1}"));
    try {
        e.evaluate("Eval(&cChain)");
        ADD_FAILURE();
    } catch (const RuntimeError& err) {
        EXPECT_EQ(err.info().genCode, gencode::CompTooBig);
    }
    // Calls that each hold a deeply nested expression run out of machine
    // stack before the call limit: that is the recursion error too.
    std::string nested = "Eval(bDeep, n + 1)";
    for (int i = 0; i < 80; ++i) nested = "Max(" + nested + ", 0)";
    e.evaluate("bDeep := {|n| " + nested + "}");
    try {
        e.evaluate("Eval(bDeep, 1)");
        ADD_FAILURE();
    } catch (const RuntimeError& err) {
        EXPECT_EQ(err.info().genCode, gencode::Limit);
    }
    EXPECT_EQ(e.evaluate("1 + 1").asNumber(), 2);
}

}  // namespace
}  // namespace tallyra::xbase

namespace tallyra::xbase {
namespace {

// Sorts long enough to merge runs: pairs ordered by their first element keep
// the order of their second (the sort is stable), in whatever range is asked.
TEST(XbaseEngine, SortWithABlockIsStableInEveryRange) {
    struct Case {
        int size, start, count;  // count 0: to the end
    } cases[] = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {8, 1, 0}, {9, 1, 0}, {17, 1, 0},
                 {64, 1, 0}, {1000, 1, 0}, {1000, 5, 700}, {77, 9, 60}, {30, 20, 0}, {40000, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " from " + std::to_string(c.start));
        Engine e;
        std::vector<std::pair<int, int>> ref;
        for (int s = 1; s <= c.size; ++s) ref.emplace_back((s * 7919) % 13, s);
        e.evaluate("a := Array(" + std::to_string(c.size) + "), AEval(a, {|v, s| a[s] := {(s * 7919) % 13, s}})");
        const int first = std::min(c.start - 1, c.size);
        const int count = c.count ? c.count : c.size - first;
        std::stable_sort(ref.begin() + first, ref.begin() + first + count,
                         [](const auto& x, const auto& y) { return x.first < y.first; });
        e.evaluate("ASort(a, " + std::to_string(c.start) + ", " + (c.count ? std::to_string(c.count) : "") +
                   ", {|x, y| x[1] < y[1]})");
        std::string expected;
        for (const auto& p : ref) expected += std::to_string(p.second) + ",";
        EXPECT_EQ(e.evaluate("c := '', AEval(a, {|p| c += AllTrim(Str(p[2])) + ','}), c").asText(), expected);
    }
}

// The order block is called with a fresh frame each time: blocks made inside
// keep that call's parameters, parameters beyond the two start as NIL, and a
// sort inside the block sorts its own array.
TEST(XbaseEngine, EachCallOfTheOrderBlockStartsAfresh) {
    Engine e;
    e.evaluate("a := {15, 3, 9, 1, 7, 2, 8, 6, 4, 20, 11, 5, 13, 12, 14, 10, 19, 17, 16, 18}");
    e.evaluate("seen := {}, keep := {}, fresh := .T., b := {}");
    e.evaluate("ASort(a, , , {|x, y, z| fresh := fresh .AND. z == NIL, z := 1, AAdd(seen, x), AAdd(keep, {|| x}),"
               " b := {3, 1, 2, 9, 7, 8, 6, 5, 4, 10}, ASort(b, , , {|p, q| p > q}), x < y})");
    EXPECT_TRUE(e.evaluate("fresh").asLogical());
    EXPECT_GT(e.evaluate("Len(keep)").asNumber(), 20);
    EXPECT_TRUE(e.evaluate("ok := .T., AEval(keep, {|k, i| ok := ok .AND. Eval(k) == seen[i]}), ok").asLogical());
    EXPECT_EQ(e.evaluate("c := '', AEval(a, {|v| c += AllTrim(Str(v)) + ','}), c").asText(),
              "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,");
    EXPECT_EQ(e.evaluate("c := '', AEval(b, {|v| c += AllTrim(Str(v)) + ','}), c").asText(), "10,9,8,7,6,5,4,3,2,1,");
}

// A block that fails at any point of the sort (while runs are ordered, in a
// merge) leaves the array in its order and the engine's stack as it was.
TEST(XbaseEngine, SortFailingAtAnyCallLeavesTheArrayAsItWas) {
    Engine e;
    const std::string fill =
        "a := Array(40), AEval(a, {|v, s| a[s] := 'e' + StrZero((s * 17) % 41, 2)}), "
        "o := '', AEval(a, {|v| o += v + ','})";
    e.evaluate(fill);
    const std::string order = e.evaluate("o").asText();
    const double calls = e.evaluate("n := 0, ASort(AClone(a), , , {|x, y| ++n, x < y}), n").asNumber();
    ASSERT_GT(calls, 100);
    for (double k : {1.0, calls / 4, calls / 2, calls * 3 / 4, calls}) {
        SCOPED_TRACE(k);
        Value* top = e.stackTop();
        e.evaluate("k := " + std::to_string(static_cast<int>(k)) + ", n := 0");
        EXPECT_THROW(e.evaluate("ASort(a, , , {|x, y| IIF(++n == k, x + 1, x < y)})"), RuntimeError);
        EXPECT_EQ(e.stackTop(), top);
        EXPECT_EQ(e.evaluate("c := '', AEval(a, {|v| c += v + ','}), c").asText(), order);
    }
    e.evaluate("ASort(a, , , {|x, y| x < y})");
    EXPECT_EQ(e.evaluate("a[1] + a[40]").asText(), "e01e40");
}

}  // namespace
}  // namespace tallyra::xbase
