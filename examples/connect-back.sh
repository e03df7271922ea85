#!/bin/sh
# A host that opens a port and waits for the door to connect to it, then
# bridges its caller there: the port as the first word, e.g.
#   connect-back.sh 6000
DOOR_DIR=/srv/bbs/DOOR
export DOSDRIVE_C=/srv/bbs
export COMDEV="tcp:127.0.0.1:${1:?the host's port}"
export CALLER_CHARSET=utf8
cd "$DOOR_DIR" || exit 99
exec wallnote WALLNOTE.CNF 'C:\PCB'
