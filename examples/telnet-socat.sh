#!/bin/sh
# socat plays the host: it accepts a telnet caller on port 2323 (this
# machine only) and runs the door with the connection as its descriptor 0,
# telnet still on it. Call it with: telnet 127.0.0.1 2323
# The settings go through socat's environment, as ':' and ',' mean
# something inside a socat address.
DOOR_DIR=/srv/bbs/DOOR
export DOSDRIVE_C=/srv/bbs
export COMDEV=telnet:0
export CALLER_CHARSET=auto
cd "$DOOR_DIR" || exit 99
exec socat TCP-LISTEN:2323,reuseaddr,bind=127.0.0.1 EXEC:"wallnote WALLNOTE.CNF /PCB",nofork
