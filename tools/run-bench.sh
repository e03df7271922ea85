#!/bin/sh
# Runs every benchmark program of a build directory, then the benchmark
# scripts of bench/, and prints their results. With BENCH_COMPARE set to
# another build directory (say a release build of main), door_vs_yardsticks
# measures that build's door too, round by round in the same run.
# Usage: [BENCH_COMPARE=DIR] tools/run-bench.sh BUILD_DIR
set -eu
build=${1:?usage: $0 BUILD_DIR}
dir="$build/bench"
[ -d "$dir" ] || { echo "no benchmarks in $dir (configure with -DWN_BENCH=ON)" >&2; exit 1; }
status=0
for prog in "$dir"/*; do
  [ -f "$prog" ] && [ -x "$prog" ] || continue
  echo "== $(basename "$prog")"
  if [ "$(basename "$prog")" = door_vs_yardsticks ]; then
    "$prog" ${BENCH_COMPARE:+--compare "$BENCH_COMPARE"} || status=1
  else
    "$prog" --benchmark_counters_tabular=true || status=1
  fi
done
# Benchmarks that need more than one program are scripts beside them,
# given the build directory.
src=$(cd "$(dirname "$0")/.." && pwd)
for script in "$src"/bench/*.sh; do
  [ -f "$script" ] || continue
  echo "== $(basename "$script")"
  sh "$script" "$build" || status=1
done
exit $status
