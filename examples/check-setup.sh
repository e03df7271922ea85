#!/bin/sh
# The setup checked with the words and settings of the host's door entry,
# before a caller finds what is wrong: nothing is written, locked or sent.
DOOR_DIR=/srv/bbs/DOOR
export DOSDRIVE_C=/srv/bbs
export COMDEV=telnet:0
cd "$DOOR_DIR" || exit 2
exec wallnote --check WALLNOTE.CNF 'C:\PCB'
