#!/usr/bin/env bash
# Nodes on two machines sharing one board: a GlusterFS volume on loopback
# (one brick), mounted twice with the FUSE client, each mount with caches of
# its own, stands for two machines. The test program (test_cluster) runs ten nodes through
# both mounts, first with the file system's defaults, then with its caches
# off, and fails on a lost, torn or duplicated note, a caller missing from
# the list, or a door that stopped. Everything it starts it stops, and what
# it made outside its scratch directory it removes.
#
#   tools/test-cluster.sh TEST_PROGRAM
#
# Exit 77 (skipped, with the reason) where it cannot run: not root, no
# /dev/fuse, GlusterFS not installed, or a glusterd of the machine's own.
set -uo pipefail

program=${1:?usage: test-cluster.sh TEST_PROGRAM}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

skip() {
  echo "test-cluster: SKIPPED: $*"
  exit 77
}
[ "$(id -u)" = 0 ] || skip "needs root (it mounts file systems)"
[ -c /dev/fuse ] || skip "no /dev/fuse (the FUSE client cannot mount)"
for p in glusterd gluster glusterfs; do
  command -v "$p" >/dev/null || PATH=$PATH:/usr/sbin:/sbin
  command -v "$p" >/dev/null || skip "$p not installed (make deps installs glusterfs-server and glusterfs-client)"
done
[ -x "$program" ] || { echo "test-cluster: no $program" >&2; exit 1; }
if [ -e /run/glusterd.socket ] || pgrep -x glusterd >/dev/null; then
  skip "a glusterd of this machine's own is running; this test brings up its own"
fi

# What the daemons write outside the scratch directory, to remove again.
state_dirs=(/var/lib/glusterd /var/log/glusterfs /run/gluster)
before=$(mktemp)
find "${state_dirs[@]}" 2>/dev/null | sort >"$before"

scratch=$(mktemp -d /var/tmp/wnc.XXXXXX)
hosts_line=""
volume=wallnote$$

cleanup() {
  set +e
  pkill -9 -f -- "$scratch/m/" 2>/dev/null
  for m in "$scratch"/m/*; do
    mountpoint -q "$m" && { umount "$m" 2>/dev/null || umount -l "$m"; }
  done
  if [ -f "$scratch/glusterd.pid" ]; then
    gluster --mode=script volume stop "$volume" force >/dev/null 2>&1
    gluster --mode=script volume delete "$volume" >/dev/null 2>&1
    pkill -f -- "--volfile-id $volume\." 2>/dev/null
    pkill -f -- "--volfile-id=/$volume" 2>/dev/null
    kill "$(cat "$scratch/glusterd.pid")" 2>/dev/null
    for _ in $(seq 100); do
      pgrep -f -- "$scratch" >/dev/null || pgrep -x glusterd >/dev/null || break
      sleep 0.1
    done
    pkill -9 -f -- "$scratch" 2>/dev/null
    pkill -9 -x glusterd 2>/dev/null
  fi
  # Newest first, so a directory goes after what it holds.
  find "${state_dirs[@]}" 2>/dev/null | sort | comm -13 "$before" - | sort -r |
    while read -r made; do rm -rf -- "$made"; done
  rm -f /run/glusterd.socket
  rm -f "$before"
  if [ -n "$hosts_line" ]; then
    grep -vxF -- "$hosts_line" /etc/hosts >"$scratch/hosts" && cat "$scratch/hosts" >/etc/hosts
  fi
  rm -rf -- "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# A brick is named by a host other than localhost that is this machine.
host=$(hostname)
if [ "$host" = localhost ] || ! getent ahostsv4 "$host" | grep -q '^127\.'; then
  host=wallnote-cluster-test
  if ! getent ahostsv4 "$host" | grep -q '^127\.'; then
    hosts_line="127.0.0.1 $host"
    echo "$hosts_line" >>/etc/hosts
  fi
fi

mkdir -p "$scratch"/{wd,log,brick,m/a,m/b}
cat >"$scratch/glusterd.vol" <<EOF
volume management
    type mgmt/glusterd
    option working-directory $scratch/wd
    option transport-type socket
    option transport.socket.bind-address 127.0.0.1
    option transport.socket.listen-port 24007
    option ping-timeout 0
    option event-threads 1
end-volume
EOF
glusterd -f "$scratch/glusterd.vol" -l "$scratch/log/glusterd.log" -p "$scratch/glusterd.pid" ||
  { echo "test-cluster: glusterd did not start" >&2; exit 1; }

# Synchronise on glusterd answering, not on a sleep.
gl() { gluster --mode=script "$@"; }
for _ in $(seq 300); do gl volume list >/dev/null 2>&1 && break; sleep 0.1; done
gl volume create "$volume" "$host:$scratch/brick/b" force >/dev/null ||
  { echo "test-cluster: the volume could not be made" >&2; tail -20 "$scratch/log/glusterd.log" >&2; exit 1; }
gl volume start "$volume" >/dev/null || { echo "test-cluster: the volume did not start" >&2; exit 1; }

mount_both() {  # FUSE options for both mounts
  for m in a b; do
    mount -t glusterfs -o "log-file=$scratch/log/$m.log${1:+,$1}" "$host:/$volume" "$scratch/m/$m" ||
      { echo "test-cluster: mount $m failed" >&2; return 1; }
  done
}
umount_both() {
  pkill -9 -f -- "$scratch/m/" 2>/dev/null  # doors of a test that died
  for m in a b; do umount "$scratch/m/$m" 2>/dev/null || umount -l "$scratch/m/$m"; done
}
run() {  # setup label
  WN_CLUSTER_MOUNTS="$scratch/m/a $scratch/m/b" WN_CLUSTER_BRICK="$scratch/brick/b" WN_CLUSTER_FS=glusterfs \
    WN_CLUSTER_SETUP="$1" "$program" --gtest_brief=1
}

status=0
mount_both "" || exit 1
run "two mounts, defaults" || status=1
umount_both

for option in performance.stat-prefetch performance.quick-read performance.io-cache \
  performance.read-ahead performance.write-behind performance.open-behind; do
  gl volume set "$volume" "$option" off >/dev/null || status=1
done
gl volume set "$volume" performance.md-cache-timeout 0 >/dev/null || status=1
mount_both "attribute-timeout=0,entry-timeout=0,negative-timeout=0" || exit 1
run "two mounts, caches off" || status=1
umount_both

exit $status
