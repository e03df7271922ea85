#!/bin/sh
# A host that keeps no tree of its own for doors: it writes DOOR32.SYS (or
# DOOR.SYS) for the call and runs this with that file's path, e.g.
#   drop-file-host.sh /bbs/node1/DOOR32.SYS
# A DOOR32.SYS of comm type 2 names the caller's socket itself; COMDEV is
# only needed where the host runs doors on standard input and output.
DOOR_DIR=/bbs/doors/wallnote
cd "$DOOR_DIR" || exit 99
exec wallnote WALLNOTE.CNF "${1:?the drop file}"
