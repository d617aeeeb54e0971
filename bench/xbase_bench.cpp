// Timing of the xBase engine against Lua 5.4 on three tasks: a loop summing
// 1 to 10,000,000, building a text of 100,000 pieces, and sorting 100,000
// numbers with a block. The same tasks in Lua are in bench/lua/; the script
// bench/run-xbase-vs-lua.sh builds this program optimised and runs both.
//
// The loop is driven from C++ exactly as the script run time drives a FOR
// statement: a compiled start, then per round the compiled body and the
// compiled step-and-test (i := i + 1, i <= limit). It runs twice: with the
// variables as private (dynamic) variables, as script variables are, and as
// local slots.
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include "core/error.h"
#include "xbase/engine.h"
#include "xbase/errors.h"

using namespace tallyra;
using namespace tallyra::xbase;

namespace {

double bestOf(int runs, const std::function<void()>& f) {
    double best = 1e9;
    for (int r = 0; r < runs; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        f();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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

}  // namespace

int main() {
    try {
        Engine e;
        const int runs = 3;

        // 1. Sum 1..10,000,000 with private variables.
        auto start = e.compile("n := 0, i := 1");
        auto test = e.compile("i <= 10000000");
        auto body = e.compile("n := n + i");
        auto step = e.compile("i := i + 1, i <= 10000000");
        double loopPrivate = bestOf(runs, [&] {
            e.eval(*start);
            if (e.test(*test)) {
                do e.exec(*body);
                while (e.test(*step));
            }
        });
        check(e.evaluate("n").asNumber() == 50000005000000.0, "loop");

        // The same with local slots.
        LocalScope scope;
        scope.add(e.symbol("ln"));
        scope.add(e.symbol("li"));
        auto lstart = e.compile("ln := 0, li := 1", &scope);
        auto ltest = e.compile("li <= 10000000", &scope);
        auto lbody = e.compile("ln := ln + li", &scope);
        auto lstep = e.compile("li := li + 1, li <= 10000000", &scope);
        double sumLocal = 0;
        double loopLocal = bestOf(runs, [&] {
            Activation act(e, scope.size());
            e.eval(*lstart, act);
            if (e.test(*ltest, act)) {
                do e.exec(*lbody, act);
                while (e.test(*lstep, act));
            }
            sumLocal = act.get(0).asNumber();
        });
        check(sumLocal == 50000005000000.0, "local loop");

        // 2. A text of 100,000 pieces.
        auto sStart = e.compile("s := '', k := 1");
        auto sBody = e.compile("s += AllTrim(Str(k)) + ';'");
        auto sStep = e.compile("k := k + 1, k <= 100000");
        double build = bestOf(runs, [&] {
            e.eval(*sStart);
            do e.exec(*sBody);
            while (e.test(*sStep));
        });
        check(e.evaluate("Len(s)").asNumber() == 588895, "string building");

        // 3. Sorting 100,000 numbers with a block (the numbers made by a
        // fixed linear congruential sequence, as in the Lua script).
        auto fill = e.compile("a := Array(100000), x := 12345, AEval(a, {|v, j| x := (x * 1103515245 + 12345) % 2147483648, a[j] := x})");
        auto sort = e.compile("ASort(a, , , {|p, q| p < q})");
        double sorting = bestOf(runs, [&] {
            e.eval(*fill);
            e.eval(*sort);
        });
        check(e.evaluate("a[1] <= a[2] .AND. a[99999] <= a[100000]").asLogical(), "sort");
        double fillOnly = bestOf(runs, [&] { e.eval(*fill); });

        std::printf("xbase loop 1..10^7 (private variables): %.3f s\n", loopPrivate);
        std::printf("xbase loop 1..10^7 (local slots):       %.3f s\n", loopLocal);
        std::printf("xbase string of 100,000 pieces:         %.3f s\n", build);
        // The fill is timed alone and taken off, so only the sort is compared.
        std::printf("xbase sort 100,000 numbers with block:  %.3f s\n", sorting - fillOnly);
    } catch (const RuntimeError& err) {
        std::fprintf(stderr, "bench: %s\n", xbase::errorText(err.info()).c_str());
        return 1;
    }
    return 0;
}
