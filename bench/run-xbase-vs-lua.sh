#!/usr/bin/env bash
# Builds the xBase benchmark optimised (build/release) and runs it beside the
# same tasks in Lua 5.4 (Debian's lua5.4, not installed by scripts/setup).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALLYRA_BUILD_TESTS=OFF >/dev/null
cmake --build "$here/build/release" --target bench_xbase >/dev/null
"$here/build/release/bench/bench_xbase"
for f in loop strings sort; do lua5.4 "$here/bench/lua/$f.lua"; done
