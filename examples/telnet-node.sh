#!/bin/sh
# One caller of a standing telnet service: inetd, or a systemd socket unit
# with Accept=yes (wallnote-telnet.socket), starts this for each connection
# with the connection as standard input and output. It takes the first free
# node of the board under a lock that the door holds for the whole call
# (descriptor 9, inherited), writes that node's DOOR32.SYS (comm type 2: the
# telnet socket is descriptor 0) and starts the door in the door directory
# that all nodes share. A caller who finds every node busy is told so.
#   BBS_DIR    the board: DOOR/ (WALLNOTE.CNF, the wall) and NODE1/ .. NODEn/
#   NODES      how many nodes (default 3)
#   BBS_NAME   the name the drop file gives the host (default WALLNOTE BBS)
BBS_DIR=${BBS_DIR:-/srv/bbs}
NODES=${NODES:-3}
BBS_NAME=${BBS_NAME:-WALLNOTE BBS}
node=1
while [ "$node" -le "$NODES" ]; do
  mkdir -p "$BBS_DIR/NODE$node" || exit 99
  exec 9>"$BBS_DIR/NODE$node/.in-use"
  flock -n 9 && break
  node=$((node + 1))
done
if [ "$node" -gt "$NODES" ]; then
  printf 'All %s nodes are busy; please call again later.\r\n' "$NODES"
  exit 0
fi
# Comm type, socket, speed, host, user record, name, alias, security,
# minutes left, ANSI, node.
drop=$BBS_DIR/NODE$node/DOOR32.SYS
printf '%s\r\n' 2 0 38400 "$BBS_NAME" 0 "Guest $node" "Guest$node" 10 60 1 "$node" > "$drop" ||
  exit 99
cd "$BBS_DIR/DOOR" || exit 99
exec wallnote WALLNOTE.CNF "$drop"
