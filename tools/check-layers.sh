#!/usr/bin/env bash
# Fails on an #include that points up the declared order of layers
# (ARCHITECTURE.md). A folder may include itself and any folder below it.
# setup/ is the second program: it may use common/ and platform/ only.
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"

layers=(common platform util host serial terminal console session door)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done

status=0
check() {  # file, its folder, the highest folder it may use
  local file=$1 dir=$2 ceiling=$3
  while IFS=: read -r line target; do
    [[ -n ${rank[$target]+x} ]] || continue
    if (( ${rank[$target]} > ceiling )); then
      echo "$file:$line: $dir/ includes $target/, which sits above it" >&2
      status=1
    fi
  done < <(grep -n -o '^#include "[a-z_]*/' "$file" | sed -E 's|^([0-9]+):#include "([a-z_]+)/|\1:\2|')
}

for dir in "${layers[@]}"; do
  for file in "$dir"/*.h "$dir"/*.cpp; do
    [[ -e $file ]] && check "$file" "$dir" "${rank[$dir]}"
  done
done
for file in setup/*.h setup/*.cpp; do
  [[ -e $file ]] && check "$file" setup "${rank[platform]}"
done
exit $status
