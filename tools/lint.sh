#!/usr/bin/env bash
# clang-tidy over the door's and the setup program's sources with the checks
# of .clang-tidy; fails on any finding. JOBS sets the parallel runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-lint}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DWN_TESTS=OFF >/dev/null
# GCC's code-generation tuning means nothing to clang, which stops on it.
sed -i 's/ -mstringop-strategy=[a-z_]*//g' "$build/compile_commands.json"
files=$(git ls-files '*.cpp' | grep -E '^(common|platform|util|host|serial|terminal|console|session|door|setup|tools)/')
# run-clang-tidy takes regular expressions: anchor each path.
patterns=()
for f in $files; do patterns+=("$PWD/${f//./\\.}\$"); done
out=$build/clang-tidy.txt  # the whole output, kept for reading
status=0
# The build's flags are GCC's: clang-tidy skips the warning options it does not know.
run-clang-tidy -quiet -extra-arg=-Wno-unknown-warning-option -p "$build" -j "${JOBS:-$(nproc)}" "${patterns[@]}" >"$out" 2>&1 || status=$?
sed -i "s/\x1b\[[0-9;]*m//g" "$out"
grep -E "warning:|error:" "$out" | grep -v "warnings generated\|warnings and" | sort -u || true
if [ "$status" -ne 0 ] || grep -qE 'warning:|error:' "$out"; then
  echo "lint: clang-tidy found the above" >&2
  exit 1
fi
echo "lint: clean ($(wc -w <<<"$files") files)"
