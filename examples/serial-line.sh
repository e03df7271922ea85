#!/bin/sh
# A serial line with a modem: the device of the caller's line. Without
# COMDEV, port n of PCBOARD.DAT line 52 is /dev/ttyS<n-1>.
DOOR_DIR=/srv/bbs/DOOR
export DOSDRIVE_C=/srv/bbs
export COMDEV=/dev/ttyUSB0
cd "$DOOR_DIR" || exit 99
exec wallnote WALLNOTE.CNF 'C:\PCB'
