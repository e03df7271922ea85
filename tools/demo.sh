#!/usr/bin/env bash
# make demo: a sample BBS under demo/ and the door in local mode on this
# terminal, as the sysop sees it at the console. The wall is kept between
# runs, so a wallnote added now is on the wall next time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build
demo=$root/demo

for program in wallnote make-sample-bbs; do
  if [ ! -x "$build/$program" ]; then
    echo "demo: $build/$program is missing; run 'make demo' (it builds first)" >&2
    exit 1
  fi
done

# The host tree is made once; later runs reuse it with the wall as it is.
# Host files name each other as drive C:, which DOSDRIVE_C maps onto demo/.
tree_options=(--drive C --nodes 3 --users 12 --unvalidated 3 --wallnotes 6)
if [ ! -f "$demo/settings" ]; then
  rm -rf "$demo"
  mkdir -p "$demo"
  "$build/make-sample-bbs" "$demo" "${tree_options[@]}" > "$demo/settings.new"
  mv "$demo/settings.new" "$demo/settings"
else
  # A fresh door file for this call, as a host writes one for every call:
  # the last one may have been released by a call that ended (a caller of
  # the telnet recipe below who hung up).
  "$build/make-sample-bbs" "$demo" "${tree_options[@]}" --door-file-only >/dev/null
fi
system_dir=$(sed -n 's/^SYSTEM_DIR=//p' "$demo/settings")
door_dir=$(sed -n 's/^DOOR_DIR=//p' "$demo/settings")
drive_map=$(sed -n 's/^DOSDRIVE_C=//p' "$demo/settings")

if [ ! -t 0 ] || [ ! -t 1 ]; then
  echo "demo: the door runs at the console and needs a terminal; run 'make demo' in one." >&2
  exit 1
fi

cat <<TEXT
WALLNOTE demo: the door runs in local mode, as the sysop testing at the
console. It shows the stat screen offer, the wall (answer Y to add a
wallnote), the greeting, the last callers, the users waiting for
validation, the sysop's presence line and the node panel, then ends.
The sample BBS lives in demo/; delete that folder to start afresh.

Press Enter to start the door...
TEXT
read -r _

cd "$door_dir"
status=0
DOSDRIVE_C="$drive_map" "$build/wallnote" WALLNOTE.CNF "$system_dir" LOCAL || status=$?
# The door leaves its last screens (the presence line, the node panel) on
# the terminal as text; they stay until the sysop has read them.
printf '\n\nThe door has ended. Press Enter to leave the demo... '
read -r _ || true
clear 2>/dev/null || true
echo "The door ended with exit code $status."
if [ -f "$door_dir/WALLNOTE.DAT" ]; then
  echo "The wall now holds $(grep -c '' "$door_dir/WALLNOTE.DAT") wallnotes (demo/DOOR/WALLNOTE.DAT);"
  echo "run 'make demo' again to see them."
fi
if [ "$status" -ne 0 ] && [ -f "$door_dir/\$door.err" ]; then
  echo "Its error record (demo/DOOR/\$door.err):"
  cat "$door_dir/\$door.err"
fi
cat <<TEXT

To call the door as a caller does, over telnet, let socat play the host:
it accepts the call on port 2323 and hands the connection to the door as
its descriptor 0 (COMDEV=telnet:0); then call it from another terminal
(socat is the Debian package of that name; make deps installs it). Each
run of 'make demo' leaves a fresh door file for the next such call.

  cd demo/DOOR && DOSDRIVE_C='$drive_map' COMDEV=telnet:0 CALLER_CHARSET=auto \\
    socat TCP-LISTEN:2323,reuseaddr,bind=127.0.0.1 EXEC:"$build/wallnote WALLNOTE.CNF /PCB",nofork
  telnet 127.0.0.1 2323

A host that opens a port and waits for the door is COMDEV=tcp:127.0.0.1:PORT;
README.md ("Running under a Linux BBS host") has a recipe for each kind.
TEXT
exit "$status"
