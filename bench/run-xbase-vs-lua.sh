#!/usr/bin/env bash
# Builds the xBase benchmark optimised (build/release) and runs it beside the
# same tasks in Lua 5.4 (scripts/setup installs lua5.4). Both sides are
# measured the same way: each task runs once in a process of its own and
# reports the processor time of its timed part (start-up, compiling and the
# sort's fill stay outside); xBase and Lua alternate for PAIRS pairs (10 by
# default), so a busy spell of the machine slows both, and their medians are
# compared. Goal: the loop and the sort at most 1x Lua.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
pairs=${PAIRS:-10}
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYRA_BUILD_TESTS=OFF >/dev/null
cmake --build "$here/build/release" --target bench_xbase >/dev/null
bench="$here/build/release/bench/bench_xbase"

echo "bench_xbase on its own (best of three, wall clock):"
"$bench"
echo

# The seconds a run printed on its one timed line.
seconds() { grep -Eo '[0-9]+\.[0-9]+ s$' | tail -n 1 | cut -d' ' -f1; }
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Each case: its name, the bench_xbase task and the Lua script that do the same work.
cases=(
  "loop    script  loop"
  "sort    sort    sort"
  "strings strings strings"
)
echo "processor time of one run, medians of $pairs pairs:"
for c in "${cases[@]}"; do
  read -r name task script <<<"$c"
  xs=() ls=()
  for ((p = 0; p < pairs; p++)); do
    xs+=("$("$bench" --once "$task" | seconds)")
    ls+=("$(lua5.4 "$here/bench/lua/$script.lua" | seconds)")
  done
  x=$(median "${xs[@]}") l=$(median "${ls[@]}")
  awk -v n="$name" -v x="$x" -v l="$l" 'BEGIN { printf "%-8s xbase %.4f s  lua %.4f s  %.2fx Lua\n", n, x, l, x / l }'
done

echo
echo "hashes of 10^4 to 10^6 keys:"
cmake --build "$here/build/release" --target bench_xbase_hash >/dev/null
"$here/build/release/bench/bench_xbase_hash"
lua5.4 "$here/bench/lua/hash.lua"
