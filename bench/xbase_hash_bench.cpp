// Timing of script hashes against Lua 5.4's tables: a script builds a hash
// of n text keys ("C1", "C2", ...) and reads every key back, at n = 10^4,
// 10^5 and 10^6. The keys are made beforehand, out of the time, so that the
// figures are the hash's and the loop's. The same in Lua is bench/lua/hash.lua;
// bench/run-xbase-vs-lua.sh builds this program optimised and runs both.
//
// Goal: 10^6 keys built and read in at most twice Lua's time, and the time
// per key about the same at every size (a hash that searched its keys would
// take a hundred times as long per key at 10^6 as at 10^4). Each size reports
// the best of three runs, in processor time as Lua's os.clock counts it, and
// checks the hash it built: its size, its order and the sum of the values read.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>

#include "bench_checks.h"
#include "core/hashdata.h"
#include "scripting/tscript.h"
#include "xbase/engine.h"

using namespace tallyra;

namespace {

const char* const kScript =
    "FUNCTION Claves(n)\r\n"
    "   LOCAL a := Array(n), i\r\n"
    "   FOR i := 1 TO n\r\n"
    "      a[i] := \"C\" + hb_NToS(i)\r\n"
    "   NEXT\r\n"
    "RETURN a\r\n"
    "FUNCTION Llena(a)\r\n"
    "   LOCAL h := {=>}, i, n := Len(a)\r\n"
    "   FOR i := 1 TO n\r\n"
    "      h[a[i]] := i\r\n"
    "   NEXT\r\n"
    "RETURN h\r\n"
    "FUNCTION Lee(h, a)\r\n"
    "   LOCAL s := 0, i, n := Len(a)\r\n"
    "   FOR i := 1 TO n\r\n"
    "      s += h[a[i]]\r\n"
    "   NEXT\r\n"
    "RETURN s\r\n";

double seconds(std::clock_t t0) { return static_cast<double>(std::clock() - t0) / CLOCKS_PER_SEC; }

}  // namespace

int main() {
    bench::objetivo("a hash of 10^6 text keys built and read in at most 2x Lua 5.4's time; the time per key "
                    "about the same from 10^4 to 10^6 keys");
    xbase::Engine e;
    scripting::ScriptRuntime rt(e);
    scripting::TScript script(rt);
    if (!bench::comprueba(script.Compile(kScript), "the script compiles: " + script.cError)) return bench::resultado();
    for (long full : {10000L, 100000L, 1000000L}) {
        const long n = bench::tamano(full, 100);
        Value keys = script.Run("Claves", {Value::integer(n)});
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            const std::clock_t t0 = std::clock();
            Value h = script.Run("Llena", {keys});
            Value sum = script.Run("Lee", {h, keys});
            const double t = seconds(t0);
            best = std::min(best, t);
            HashData* d = h.hashData();
            const std::string last = "C" + std::to_string(n);
            bench::comprueba(script.cError.empty(), "the script runs: " + script.cError);
            bench::comprueba(d && d->size() == static_cast<std::size_t>(n) && d->pairs().back().first.asText() == last &&
                                 d->position(Value::text("C" + std::to_string(n / 2))) == n / 2 - 1,
                             "the hash holds every key in order");
            bench::comprueba(sum.asNumber() == static_cast<double>(n) * static_cast<double>(n + 1) / 2,
                             "every key was read back");
        }
        std::printf("xbase hash of %8ld keys, built and read: %7.3f s  (%.3f us per key)\n", n, best,
                    best * 1e6 / static_cast<double>(n));
    }
    return bench::resultado();
}
