#!/usr/bin/env bash
# Fails on a source file that clang-format (.clang-format at the top) would
# change. Tables laid out by hand sit between "clang-format off" and "on".
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null; then
  echo "check-format: $format not found (make deps installs it)" >&2
  exit 1
fi
files=()
for dir in common platform util host serial terminal console session door setup tools tests fuzz bench; do
  while IFS= read -r -d '' f; do files+=("$f"); done \
    < <(find "$dir" -type f \( -name '*.cpp' -o -name '*.h' \) -print0)
done
if ! out=$("$format" --dry-run -Werror "${files[@]}" 2>&1); then
  grep -o '^[^:]*\.\(cpp\|h\):' <<<"$out" | sort -u | while IFS= read -r f; do
    echo "${f%:}: not in the house format (run: $format -i ${f%:})" >&2
  done
  exit 1
fi
