#!/bin/sh
# The new-user list over a user file of 100 000 users (40 MB):
#   1. the list's scan beside cat of the same file to /dev/null (the
#      physical floor), from bench/new_users_bench;
#   2. the peak memory of a whole door run on a sample board whose user
#      file has 100 000 users.
# Measured on the 2-core build machine (release build, busy with other
# builds): the list's scan 42.5 ms median beside cat's 55.8 ms (cat's own
# process start included); peak memory of the door run 4.1 MB.
# Usage: bench/new_users_vs_cat.sh [BUILD_DIR]   (default build-bench, as
# `make bench` configures it: release, benchmarks on)
set -eu
build=$(cd "${1:-build-bench}" && pwd)
for f in "$build/bench/new_users_bench" "$build/wallnote" "$build/make-sample-bbs"; do
  [ -x "$f" ] || { echo "missing $f: run 'make bench' first" >&2; exit 1; }
done

"$build/bench/new_users_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$build/make-sample-bbs" "$dir" --drive C --users 8 --unvalidated 2 >/dev/null
users="$dir/PCB/MAIN/USERS"
# Records 2..6 are validated users: repeat them until the file holds 100 000
# records, the two waiting for validation among the first eight.
dd if="$users" of="$dir/chunk" bs=400 skip=1 count=5 2>/dev/null
i=0
while [ $i -lt 15 ]; do cat "$dir/chunk" "$dir/chunk" > "$dir/chunk2"; mv "$dir/chunk2" "$dir/chunk"; i=$((i + 1)); done
head -c $(( (100000 - 8) * 400 )) "$dir/chunk" >> "$users"
rm "$dir/chunk"
echo "user file: $(wc -c < "$users") bytes"

# The list for every caller: new_user_list_security (offset 791) := 0.
printf '\000\000' | dd of="$dir/DOOR/WALLNOTE.CNF" bs=1 seek=791 conv=notrunc 2>/dev/null

# A caller on standard input and output who answers every prompt at once
# and stays on the line until the door is done. Every screen is on, the
# new-user list for everyone.
cd "$dir/DOOR"
(printf '\r\rN\r\r\r'; sleep 5) | DOSDRIVE_C="$dir" COMDEV=stdio /usr/bin/time -f "peak memory of the door run: %M KB" \
  "$build/wallnote" NONE 'C:\PCB' > "$dir/caller.out"
grep -c "Times On" "$dir/caller.out" | sed 's/^/new users listed: /'
