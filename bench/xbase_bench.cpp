// Timing of the xBase engine against Lua 5.4 on three tasks: a loop summing
// 1 to 10,000,000, building a text of 100,000 pieces, and sorting 100,000
// numbers with a block. The same tasks in Lua are in bench/lua/; the script
// bench/run-xbase-vs-lua.sh builds this program optimised and runs both.
//
// The loop runs three ways. As a script: a FOR ... NEXT with LOCAL variables
// compiled and run by the script engine (TScript), which is what user
// processes do. Driven from C++ exactly as the script run time drives a FOR
// statement (a compiled start, then per round the compiled body and the
// compiled step-and-test), with the variables as private (dynamic) variables,
// as script variables are; and the same with local slots.
//
// Arguments name the tasks to run (script, private, local, strings, sort);
// none runs them all. Each task reports the best of three runs (wall clock)
// and checks its result (a wrong one ends the run with status 1). With
// --once each task runs once and reports its processor time, as the Lua
// scripts do theirs: bench/run-xbase-vs-lua.sh compares the two that way.
// Goal: the loop and the sort at most as slow as Lua's.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "bench_checks.h"
#include "core/error.h"
#include "scripting/tscript.h"
#include "xbase/engine.h"
#include "xbase/errors.h"

using namespace tallyra;
using namespace tallyra::xbase;

namespace {

bool gOnce = false;

double processorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The time of `work` (after an untimed `prepare`): the best of `runs` by the
// wall clock, or with --once a single run's processor time.
double bestOf(int runs, const std::function<void()>& work, const std::function<void()>& prepare = {}) {
    double (*clock)() = gOnce ? processorSeconds : wallSeconds;
    double best = 1e9;
    for (int r = 0; r < (gOnce ? 1 : runs); ++r) {
        if (prepare) prepare();
        const double t0 = clock();
        work();
        const double s = clock() - t0;
        if (s < best) best = s;
    }
    return best;
}

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "bench: wrong result in %s\n", what);
        std::exit(1);
    }
}

const int kRuns = 3;
// The sizes of the tasks (smaller in a reduced run, see bench_checks.h).
const long kLoop = bench::tamano(10000000, 1000);
const long kPieces = bench::tamano(100000, 100);
const long kSort = bench::tamano(100000, 100);
const double kLoopSum = static_cast<double>(kLoop) * static_cast<double>(kLoop + 1) / 2;
const std::string kLoopEnd = std::to_string(kLoop);

void scriptLoop(Engine& e) {
    scripting::ScriptRuntime rt(e);
    scripting::TScript script(rt);
    bool compiled = script.Compile(
        "FUNCTION Suma()\r\n"
        "   LOCAL n := 0, i\r\n"
        "   FOR i := 1 TO " + kLoopEnd + "\r\n"
        "      n := n + i\r\n"
        "   NEXT\r\n"
        "RETURN n\r\n");
    check(compiled, "script compile");
    Value sum;
    double t = bestOf(kRuns, [&] { sum = script.Run("Suma"); });
    check(script.cError.empty() && sum.asNumber() == kLoopSum, "script loop");
    std::printf("script FOR loop 1..10^7 (TScript):      %.4f s\n", t);
}

void privateLoop(Engine& e) {
    auto start = e.compile("n := 0, i := 1");
    auto test = e.compile("i <= " + kLoopEnd);
    auto body = e.compile("n := n + i");
    auto step = e.compile("i := i + 1, i <= " + kLoopEnd);
    double t = bestOf(kRuns, [&] {
        e.eval(*start);
        if (e.test(*test)) {
            do e.exec(*body);
            while (e.test(*step));
        }
    });
    check(e.evaluate("n").asNumber() == kLoopSum, "loop");
    std::printf("xbase loop 1..10^7 (private variables): %.4f s\n", t);
}

void localLoop(Engine& e) {
    LocalScope scope;
    scope.add(e.symbol("ln"));
    scope.add(e.symbol("li"));
    auto lstart = e.compile("ln := 0, li := 1", &scope);
    auto ltest = e.compile("li <= " + kLoopEnd, &scope);
    auto lbody = e.compile("ln := ln + li", &scope);
    auto lstep = e.compile("li := li + 1, li <= " + kLoopEnd, &scope);
    double sum = 0;
    double t = bestOf(kRuns, [&] {
        Activation act(e, scope.size());
        e.eval(*lstart, act);
        if (e.test(*ltest, act)) {
            do e.exec(*lbody, act);
            while (e.test(*lstep, act));
        }
        sum = act.get(0).asNumber();
    });
    check(sum == kLoopSum, "local loop");
    std::printf("xbase loop 1..10^7 (local slots):       %.4f s\n", t);
}

void strings(Engine& e) {
    auto sStart = e.compile("s := '', k := 1");
    auto sBody = e.compile("s += AllTrim(Str(k)) + ';'");
    auto sStep = e.compile("k := k + 1, k <= " + std::to_string(kPieces));
    double t = bestOf(kRuns, [&] {
        e.eval(*sStart);
        do e.exec(*sBody);
        while (e.test(*sStep));
    });
    long largo = 0;  // each number's digits and its ";"
    for (long k = 1; k <= kPieces; ++k) largo += static_cast<long>(std::to_string(k).size()) + 1;
    check(e.evaluate("Len(s)").asNumber() == static_cast<double>(largo), "string building");
    std::printf("xbase string of 100,000 pieces:         %.4f s\n", t);
}

void sorting(Engine& e) {
    // The numbers come from a fixed linear congruential sequence, as in the Lua script.
    auto fill = e.compile("a := Array(" + std::to_string(kSort) +
                          "), x := 12345, AEval(a, {|v, j| x := (x * 1103515245 + 12345) % 2147483648, a[j] := x})");
    auto sort = e.compile("ASort(a, , , {|p, q| p < q})");
    double t = bestOf(kRuns, [&] { e.eval(*sort); }, [&] { e.eval(*fill); });
    check(e.evaluate("o := .T., AEval(a, {|v, j| o := o .AND. (j == 1 .OR. a[j - 1] <= v)}), o").asLogical() &&
              e.evaluate("Len(a)").asNumber() == static_cast<double>(kSort),
          "sort");
    std::printf("xbase sort 100,000 numbers with block:  %.4f s\n", t);
}

}  // namespace

int main(int argc, char** argv) {
    int tasks = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--once") == 0) gOnce = true;
        else ++tasks;
    }
    auto wanted = [&](const char* task) {
        if (tasks == 0) return true;
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], task) == 0) return true;
        return false;
    };
    bench::objetivo("the loop and the sort with a block at most as slow as Lua 5.4's");
    try {
        Engine e;
        if (wanted("script")) scriptLoop(e);
        if (wanted("private")) privateLoop(e);
        if (wanted("local")) localLoop(e);
        if (wanted("strings")) strings(e);
        if (wanted("sort")) sorting(e);
    } catch (const RuntimeError& err) {
        std::fprintf(stderr, "bench: %s\n", xbase::errorText(err.info()).c_str());
        return 1;
    }
    return bench::resultado();
}
