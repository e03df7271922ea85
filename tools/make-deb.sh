#!/usr/bin/env bash
# make deb: the Debian package of the release programs, built with Debian's
# own tools (debhelper) from a copy of the tree in OUT/, where
# dpkg-buildpackage leaves its results beside the copy - nothing is written
# outside OUT. Fails on a compiler warning in the release build and on a
# lintian error; prints the package's name last.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-deb}
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(dpkg-parsechangelog -S Version)
src=$out/wallnote-$version

rm -rf "$src" "$out"/wallnote_* "$out"/wallnote-dbgsym_*
mkdir -p "$src"
# The tree as it is now, committed or not, without builds, demo or history.
tar --exclude='./build*' --exclude=./demo --exclude=./.git --exclude=./fuzz-out -cf - . |
  tar -xf - -C "$src"

# debhelper gives the build a HOME of its own; the shared compiler cache stays.
if command -v ccache >/dev/null; then
  CCACHE_DIR=$(ccache -k cache_dir)
  export CCACHE_DIR CCACHE_BASEDIR=$src
fi
log=$out/build.log
if ! (cd "$src" && dpkg-buildpackage -b -us -uc -j"$(nproc)") >"$log" 2>&1; then
  tail -40 "$log" >&2
  echo "make-deb: dpkg-buildpackage failed; the whole log is $log" >&2
  exit 1
fi
if grep -n 'warning:' "$log" | grep -v '^[0-9]*:dpkg-' >&2; then
  echo "make-deb: the release build printed warnings (above; log in $log)" >&2
  exit 1
fi
deb=$(ls "$out"/wallnote_"$version"_*.deb)
lintian --fail-on error --tag-display-limit 0 "$deb" | tee "$out/lintian.txt" >&2
echo "$deb"
