#!/bin/sh
# A host that keeps no tree of its own for doors: it writes DOOR32.SYS (or
# DOOR.SYS) for the call and runs this with that file's path, e.g.
#   drop-file-host.sh /bbs/node1/DOOR32.SYS
# A DOOR32.SYS of comm type 2 names the caller's socket itself, its telnet
# done by the host; COMDEV is needed where the host runs doors on standard
# input and output, hands no descriptor over (line 2 is -1), or hands over a
# raw connection with telnet still on it (COMDEV=telnet:N).
DOOR_DIR=/bbs/doors/wallnote
cd "$DOOR_DIR" || exit 99
exec wallnote WALLNOTE.CNF "${1:?the drop file}"
