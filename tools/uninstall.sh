#!/usr/bin/env bash
# make uninstall [DESTDIR=...]: removes exactly the files the last install
# put in place (CMake's install_manifest.txt, under DESTDIR as given again),
# then the door's own documentation directories once they are empty. The
# standard directories of the prefix (bin, share/man/man1) stay.
set -euo pipefail
manifest=${1:?install_manifest.txt of the build that installed}
if [ ! -f "$manifest" ]; then
  echo "uninstall: $manifest not found: nothing was installed from this build" >&2
  exit 1
fi
dirs=()
while IFS= read -r installed || [ -n "$installed" ]; do
  [ -n "$installed" ] || continue
  file="${DESTDIR:-}$installed"
  if [ -e "$file" ] || [ -L "$file" ]; then
    rm -f -- "$file"
    echo "removed $file"
  fi
  case $file in
    */share/doc/wallnote/*) dirs+=("$(dirname "$file")") ;;
  esac
done < "$manifest"
# Deepest first: examples/ before the doc directory itself.
for dir in $(printf '%s\n' "${dirs[@]}" | sort -u -r); do
  rmdir -- "$dir" 2>/dev/null || true
  case $dir in */examples) rmdir -- "$(dirname "$dir")" 2>/dev/null || true ;; esac
done
