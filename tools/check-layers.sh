#!/usr/bin/env bash
# Fails on an #include that points up the declared order of layers
# (ARCHITECTURE.md), and on a forward declaration of a type that a higher
# layer defines (a "struct Door;" below door/ is an upward dependency the
# includes do not show). A folder may use itself and any folder below it.
# setup/ is the second program: it may use common/ and platform/ only.
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"

layers=(common platform util host serial terminal console session door)
declare -A rank
for i in "${!layers[@]}"; do rank[${layers[$i]}]=$i; done
rank[setup]=${rank[platform]}

files=()
for dir in "${layers[@]}" setup; do
  for file in "$dir"/*.h "$dir"/*.cpp; do
    [[ -e $file ]] && files+=("$file")
  done
done

# The lowest layer that defines each struct or class (a definition has a
# body or a base list; a forward declaration ends at its name).
declare -A home
while IFS=: read -r file name; do
  dir=${file%%/*}
  [[ $dir == setup ]] && continue
  if [[ -z ${home[$name]+x} ]] || (( ${rank[$dir]} < ${rank[${home[$name]}]} )); then
    home[$name]=$dir
  fi
done < <(grep -H -E '^[[:space:]]*(struct|class)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*([[:space:]]+final)?[[:space:]]*[:{]' \
  "${files[@]}" | sed -E 's/^([^:]+):[[:space:]]*(struct|class)[[:space:]]+([A-Za-z0-9_]+).*/\1:\3/')

status=0
while IFS=: read -r file line target; do
  dir=${file%%/*}
  [[ -n ${rank[$target]+x} ]] || continue
  if (( ${rank[$target]} > ${rank[$dir]} )); then
    echo "$file:$line: $dir/ includes $target/, which sits above it" >&2
    status=1
  fi
done < <(grep -H -n -o '^#include "[a-z_]*/' "${files[@]}" |
  sed -E 's|^([^:]+):([0-9]+):#include "([a-z_]+)/|\1:\2:\3|')

while IFS=: read -r file line name; do
  dir=${file%%/*}
  [[ -n ${home[$name]+x} ]] || continue
  owner=${home[$name]}
  if (( ${rank[$owner]} > ${rank[$dir]} )); then
    echo "$file:$line: $dir/ declares $name, which $owner/ above it defines" >&2
    status=1
  fi
done < <(grep -H -n -E '^[^/]*(^|[^A-Za-z0-9_])(struct|class)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*;' "${files[@]}" |
  grep -v -E ':[0-9]+:.*(enum|friend)[[:space:]]+(struct|class)' |
  sed -E 's/^([^:]+):([0-9]+):([^/]*[^A-Za-z0-9_])?(struct|class)[[:space:]]+([A-Za-z0-9_]+)[[:space:]]*;.*/\1:\2:\5/')
exit $status
