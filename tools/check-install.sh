#!/usr/bin/env bash
# make install and make uninstall on a build: everything lands under
# DESTDIR and PREFIX where a sysop looks for it, the installed door runs,
# and uninstall leaves no file behind.
set -euo pipefail
build=${1:?the build directory}
src=$(cd "$(dirname "$0")/.." && pwd)
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
for f in bin/wallnote bin/wallset bin/wallnote-sample-board \
  share/man/man1/wallnote.1 share/man/man1/wallset.1 share/man/man1/wallnote-sample-board.1 \
  share/doc/wallnote/README.md share/doc/wallnote/examples/telnet-socat.sh; do
  [ -f "$dest/usr/$f" ] || fail "/usr/$f was not installed"
done
[ -x "$dest/usr/bin/wallnote-sample-board" ] || fail "the sample board maker is not executable"
ASAN_OPTIONS=detect_leaks=0 "$dest/usr/bin/wallnote" --version | grep -q 'Wallnotes Door' ||
  fail "the installed wallnote does not run"

DESTDIR=$dest "$src/tools/uninstall.sh" "$build/install_manifest.txt" >/dev/null
left=$(find "$dest" -type f)
[ -z "$left" ] || fail "left after uninstall: $left"
[ ! -e "$dest/usr/share/doc/wallnote" ] || fail "the documentation directory is left"
echo "check-install: installed and uninstalled"
