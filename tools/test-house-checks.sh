#!/usr/bin/env bash
# The house checks themselves: on a scratch copy of the tree, the clean copy
# passes check-format.sh and check-layers.sh, and each planted fault fails
# the check that guards against it: a file out of format, an upward
# include, a forward declaration of Door below door/.
set -euo pipefail
src=$(cd "${1:-$(dirname "$0")/..}" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

dirs=(common platform util host serial terminal console session door setup tools tests fuzz bench)
tar -C "$src" -cf - .clang-format "${dirs[@]}" | tar -C "$scratch" -xf -

failures=0
expect() {  # pass|fail, what, check script
  local want=$1 what=$2 check=$3 got=pass
  "$scratch/tools/$check" "$scratch" >"$scratch/out" 2>&1 || got=fail
  if [[ $got != "$want" ]]; then
    echo "FAILED: $check should $want on $what; it said:" >&2
    cat "$scratch/out" >&2
    failures=$((failures + 1))
  else
    echo "ok: $check, $want on $what"
  fi
}
# A fault planted in a file (text appended after its line 1) must fail
# the check; the file is put back afterwards.
expect_planted() {  # file, text, what, check script
  cp "$scratch/$1" "$scratch/saved"
  sed -i "1a $2" "$scratch/$1"
  expect fail "$3" "$4"
  cp "$scratch/saved" "$scratch/$1"
}

expect pass "the clean tree" check-format.sh
expect pass "the clean tree" check-layers.sh

expect_planted util/strings.cpp 'int   badly_spaced ( ){return 0 ;}' \
  "a file out of format" check-format.sh
expect_planted util/strings.h '#include "door/door.h"' \
  "an include of door/ from util/" check-layers.sh
expect_planted serial/port_state.h 'namespace wn { struct Door; }' \
  "a declaration of Door in serial/" check-layers.sh
expect_planted serial/port_state.h 'namespace wn {\nstruct TerminalContext;\n}' \
  "a declaration of TerminalContext in serial/" check-layers.sh

expect pass "the restored tree" check-layers.sh
exit $((failures > 0))
