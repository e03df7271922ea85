#!/bin/sh
# Runs every benchmark program of a build directory and prints its results.
# Usage: tools/run-bench.sh BUILD_DIR
set -eu
build=${1:?usage: $0 BUILD_DIR}
dir="$build/bench"
[ -d "$dir" ] || { echo "no benchmarks in $dir (configure with -DWN_BENCH=ON)" >&2; exit 1; }
status=0
for prog in "$dir"/*; do
  [ -f "$prog" ] && [ -x "$prog" ] || continue
  echo "== $(basename "$prog")"
  "$prog" --benchmark_counters_tabular=true || status=1
done
exit $status
