#!/bin/sh
# Runs every fuzz target of a build directory for SECONDS each (default 60).
# Each starts from the seeds kept in fuzz/corpus/<target> (valid inputs of
# its kind, read only) and from what earlier runs found; the corpus grows
# in BUILD_DIR/fuzz-corpus/<target>, kept between runs. A finding is
# written to BUILD_DIR/fuzz-artifacts/ and makes the script fail.
# Usage: tools/run-fuzz.sh BUILD_DIR [SECONDS]
set -u
build=${1:?usage: $0 BUILD_DIR [SECONDS]}
seconds=${2:-60}
src=$(cd "$(dirname "$0")/.." && pwd)
dir="$build/fuzz"
[ -d "$dir" ] || { echo "no fuzz targets in $dir (configure with CXX=clang++ -DWN_FUZZ=ON)" >&2; exit 1; }
# Absolute paths: a target may change its directory (the DOS names' one
# works inside a board tree), and libFuzzer writes the corpus as it goes.
build=$(cd "$build" && pwd)
dir="$build/fuzz"
mkdir -p "$build/fuzz-artifacts"
status=0
for prog in "$dir"/*; do
  [ -f "$prog" ] && [ -x "$prog" ] || continue
  name=$(basename "$prog")
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  set -- -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
         -artifact_prefix="$build/fuzz-artifacts/$name-"
  [ -f "$src/fuzz/$name.dict" ] && set -- "$@" -dict="$src/fuzz/$name.dict"
  # New inputs go to the first directory only: the seeds stay as they are.
  set -- "$@" "$corpus"
  if [ -d "$src/fuzz/corpus/$name" ]; then
    set -- "$@" "$src/fuzz/corpus/$name"
  else
    echo "== $name: no seeds in fuzz/corpus/$name" >&2
  fi
  echo "== $name: $seconds s"
  if "$prog" "$@"; then
    echo "== $name: no finding"
  else
    echo "== $name: FINDING (see $build/fuzz-artifacts/)" >&2
    status=1
  fi
done
exit $status
