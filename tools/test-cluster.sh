#!/usr/bin/env bash
# Nodes on two machines sharing one board: a GlusterFS volume on loopback
# (one brick), mounted twice with the FUSE client, each mount with caches of
# its own, stands for two machines. The test program (test_cluster) runs ten
# nodes through both mounts, and a caller whose user record the other machine
# changed, first with the file system's defaults, then with its caches off,
# and fails on a lost, torn or duplicated note, a caller missing from the
# list, a record written back stale, or a door that stopped.
#
#   tools/test-cluster.sh TEST_PROGRAM [--measure]
#
# --measure adds the figures of saves at once (1, 10 and 40 nodes, on a
# local directory and on the volume through four mounts); WN_CLUSTER_RUNS=N
# runs the defaults N times (each run's stops are printed).
#
# Exit 77 (skipped, with the reason) where it cannot run or is not wanted:
# WN_SKIP_CLUSTER=1, not root, no /dev/fuse, GlusterFS not installed, or a
# glusterd of the machine's own (this test brings up its own, on its port).
#
# A sysop's machine runs daemons of its own: this ends only the processes it
# started, by the PIDs it recorded (glusterd's and the clients' pid files,
# the brick's pid file under the volume it made, the test program's process
# group), each checked to be still the one it started before it is signalled.
set -uo pipefail

program=${1:?usage: test-cluster.sh TEST_PROGRAM [--measure]}
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")
measure=${2:-}

skip() {
  echo "test-cluster: SKIPPED: $*"
  exit 77
}
[ "${WN_SKIP_CLUSTER:-0}" = 0 ] || skip "WN_SKIP_CLUSTER is set"
[ "$(id -u)" = 0 ] || skip "needs root (it mounts file systems)"
[ -c /dev/fuse ] || skip "no /dev/fuse (the FUSE client cannot mount)"
for p in glusterd gluster glusterfs; do
  command -v "$p" >/dev/null || PATH=$PATH:/usr/sbin:/sbin
  command -v "$p" >/dev/null || skip "$p not installed (make deps installs glusterfs-server and glusterfs-client)"
done
[ -x "$program" ] || { echo "test-cluster: no $program" >&2; exit 1; }
# A glusterd that has ended but not yet been reaped (a zombie) is none.
if [ -e /run/glusterd.socket ] || ps -C glusterd -o stat= | grep -q '^[^Z]' ||
  { command -v ss >/dev/null && ss -Hltn 'sport = :24007' | grep -q .; }; then
  skip "a glusterd of this machine's own is running (or holds port 24007); this test brings up its own and leaves that one alone"
fi

# What the daemons write outside the scratch directory, to remove again.
state_dirs=(/var/lib/glusterd /var/log/glusterfs /run/gluster)
before=$(mktemp)
find "${state_dirs[@]}" 2>/dev/null | sort >"$before"

scratch=$(mktemp -d /var/tmp/wnc.XXXXXX)
hosts_line=""
volume=wallnote$$
mounts=()   # the FUSE mounts now up, one a machine
started=()  # every daemon PID this script started, in the order it started them
tester=""   # the test program's PID, which is also its process group's

# Whether PID is still a process this script started: alive, and its command
# line names this run's scratch directory (a PID the system gave to another
# process since is left alone).
ours() {
  [ -r "/proc/$1/cmdline" ] && tr '\0' '\n' <"/proc/$1/cmdline" 2>/dev/null | grep -qF -- "$scratch"
}
record_pid_file() {  # FILE: the PID in it joins the started ones
  local pid
  pid=$(cat "$1" 2>/dev/null) || return 1
  [[ $pid =~ ^[0-9]+$ ]] && ours "$pid" || return 1
  started+=("$pid")
}
# The pid files glusterd wrote for what it spawned for this volume (the brick).
record_volume_pids() {
  local f
  for f in $(find "$scratch/wd" /run/gluster -name '*.pid' 2>/dev/null | sort -u); do
    grep -qxF -- "$f" "$before" && continue
    record_pid_file "$f"
  done
}
# Ends the PIDs given: SIGTERM, up to 10 s to go, then SIGKILL.
end_pids() {
  local pid left
  for pid in "$@"; do ours "$pid" && kill "$pid" 2>/dev/null; done
  for _ in $(seq 100); do
    left=""
    for pid in "$@"; do ours "$pid" && left=1; done
    [ -z "$left" ] && return
    sleep 0.1
  done
  for pid in "$@"; do ours "$pid" && kill -9 "$pid" 2>/dev/null; done
}
end_tester() {
  [ -n "$tester" ] && kill -0 "$tester" 2>/dev/null && kill -9 -- "-$tester" 2>/dev/null
  tester=""
}

umount_all() {
  local m
  for m in "$scratch"/m/*; do
    mountpoint -q "$m" && { umount "$m" 2>/dev/null || umount -l "$m"; }
  done
  mounts=()
}

cleanup() {
  set +e
  end_tester
  umount_all
  if [ ${#started[@]} -gt 0 ]; then
    gluster --mode=script volume stop "$volume" force >/dev/null 2>&1
    gluster --mode=script volume delete "$volume" >/dev/null 2>&1
    record_volume_pids
    end_pids "${started[@]}"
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

mkdir -p "$scratch"/{wd,log,brick,m,local}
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
for _ in $(seq 100); do record_pid_file "$scratch/glusterd.pid" && break; sleep 0.1; done
[ ${#started[@]} -gt 0 ] || { echo "test-cluster: glusterd wrote no pid file" >&2; exit 1; }

# Synchronise on glusterd answering, not on a sleep.
gl() { gluster --mode=script "$@"; }
for _ in $(seq 300); do gl volume list >/dev/null 2>&1 && break; sleep 0.1; done
gl volume create "$volume" "$host:$scratch/brick/b" force >/dev/null ||
  { echo "test-cluster: the volume could not be made" >&2; tail -20 "$scratch/log/glusterd.log" >&2; exit 1; }
gl volume start "$volume" >/dev/null || { echo "test-cluster: the volume did not start" >&2; exit 1; }
record_volume_pids

# Mounts N clients (a, b, ...) with the FUSE client's options given; each
# client writes its pid file, and the mount is waited for, not slept on.
mount_clients() {  # N [OPTION...]
  local n=$1 m i
  shift
  mounts=()
  for i in $(seq "$n"); do
    m=$(printf "\\x$(printf %x $((96 + i)))")
    mkdir -p "$scratch/m/$m"
    glusterfs --process-name fuse --volfile-server="$host" --volfile-id="/$volume" \
      --log-file="$scratch/log/$m.log" --pid-file="$scratch/$m.pid" "$@" "$scratch/m/$m" ||
      { echo "test-cluster: mount $m failed" >&2; return 1; }
    for _ in $(seq 300); do mountpoint -q "$scratch/m/$m" && break; sleep 0.1; done
    mountpoint -q "$scratch/m/$m" || { echo "test-cluster: mount $m did not come up" >&2; return 1; }
    record_pid_file "$scratch/$m.pid" || { echo "test-cluster: client $m wrote no pid file" >&2; return 1; }
    mounts+=("$scratch/m/$m")
  done
}
run() {  # setup label, then the test program's own words
  local label=$1 code
  shift
  # Its own process group, so that what it leaves (a door of a test that
  # died) can be ended by that group's ID alone.
  WN_CLUSTER_MOUNTS="${mounts[*]}" WN_CLUSTER_BRICK="$scratch/brick/b" WN_CLUSTER_FS=glusterfs \
    WN_CLUSTER_SETUP="$label" setsid "$program" --gtest_brief=1 "$@" &
  tester=$!
  wait "$tester"
  code=$?
  end_tester
  return $code
}

status=0
mount_clients 2 || exit 1
for i in $(seq "${WN_CLUSTER_RUNS:-1}"); do
  run "two mounts, defaults${WN_CLUSTER_RUNS:+, run $i}" || status=1
done
umount_all

if [ "$measure" = --measure ]; then
  # The same saves on a local directory, then on the volume through four
  # mounts (ten nodes each at 40).
  WN_CLUSTER_MOUNTS="$scratch/local" WN_CLUSTER_BRICK="$scratch/local" WN_CLUSTER_SETUP="local" \
    WN_CLUSTER_SCALE="1 10 40" "$program" --gtest_brief=1 --gtest_filter='*SavesAtOnce*' || status=1
  mount_clients 4 || exit 1
  WN_CLUSTER_SCALE="1 10 40" run "GlusterFS, one brick, four mounts" --gtest_filter='*SavesAtOnce*' ||
    status=1
  umount_all
fi

for option in performance.stat-prefetch performance.quick-read performance.io-cache \
  performance.read-ahead performance.write-behind performance.open-behind; do
  gl volume set "$volume" "$option" off >/dev/null || status=1
done
gl volume set "$volume" performance.md-cache-timeout 0 >/dev/null || status=1
mount_clients 2 --attribute-timeout=0 --entry-timeout=0 --negative-timeout=0 || exit 1
run "two mounts, caches off" || status=1
umount_all

exit $status
