#!/bin/sh
# A host that runs the door as the program of the caller's session, on the
# caller's pseudo-terminal: name this script as the door's command.
# The door's directory and the drive that the host's files name as C:.
DOOR_DIR=/srv/bbs/DOOR
export DOSDRIVE_C=/srv/bbs
export COMDEV=stdio
export CALLER_CHARSET=auto
cd "$DOOR_DIR" || exit 99
exec wallnote WALLNOTE.CNF 'C:\PCB'
