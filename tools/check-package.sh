#!/usr/bin/env bash
# The Debian package as a sysop gets it: built (tools/make-deb.sh, which also
# fails on a release-build warning or a lintian error), unpacked into a
# scratch directory, and its programs and manual pages run from there.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(./tools/make-deb.sh build-deb 2>/dev/null | tail -1)
[ -f "$deb" ] || { echo "check-package: no package was built" >&2; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin
fail() { echo "check-package: $*" >&2; exit 1; }

"$bin/wallnote" --version | grep -qx 'Wallnotes Door v1.7f (10-5-92)' || fail "wallnote --version"
"$bin/wallset" --version | grep -q 'Wallnotes Door' || fail "wallset --version"
"$bin/wallnote-sample-board" --version | grep -q 'Wallnotes Door' || fail "sample board --version"

# A sample board, checked with the installed door as a host would start it.
"$bin/wallnote-sample-board" "$root/board" --drive C >"$root/settings"
out=$(cd "$root/board/DOOR" && DOSDRIVE_C="$root/board" COMDEV=stdio \
  "$bin/wallnote" --check WALLNOTE.CNF 'C:\PCB') || fail "wallnote --check: $out"
grep -qx 'A call would start.' <<<"$out" || fail "wallnote --check said: $out"
[ ! -e "$root/board/DOOR/\$door.err" ] || fail "wallnote --check wrote \$door.err"

# Each manual page reads without a complaint.
pages=("$root"/usr/share/man/man1/*.1.gz)
[ "${#pages[@]}" -eq 3 ] || fail "expected 3 manual pages, found ${#pages[@]}"
for page in "${pages[@]}"; do
  errors=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null) || fail "man -l $page"
  [ -z "$errors" ] || fail "man -l $page: $errors"
done
echo "check-package: $(basename "$deb") installs and runs"
