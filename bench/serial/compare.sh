#!/usr/bin/env bash
# The link's figures for a Write and a Read against kv4720-sim, measured in
# one run for a baseline revision and for this tree, side by side with
# their targets: wall time over the protocol floor, CPU, and the system
# calls of the program during the Write (counted by strace between the
# markers serial_bench sets). The baseline is built in a temporary worktree
# with this tree's bench sources, so both sides run the same measurement.
#   bench/serial/compare.sh BASE_REV [BUILD_DIR]    (BUILD_DIR: default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
base=${1:?usage: bench/serial/compare.sh BASE_REV [BUILD_DIR]}
build=${2:-build}
command -v strace >/dev/null || { echo "compare.sh: strace is missing (scripts/deps.sh test)" >&2; exit 1; }

tmp=$(mktemp -d)
cleanup() {
  git worktree remove --force "$tmp/src" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT

git worktree add --detach -q "$tmp/src" "$base"
rm -f "$tmp/src/bench/serial/"*.cpp
cp bench/serial/CMakeLists.txt bench/serial/serial_bench.cpp "$tmp/src/bench/serial/"
echo "building $base and this tree ..." >&2
cmake -S "$tmp/src" -B "$tmp/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$tmp/build" -j 8 --target serial_bench >/dev/null
cmake --build "$build" -j 8 --target serial_bench >/dev/null

# One side: a plain run for the times and the CPU, a traced run (at the
# same time, with emulators of their own) for the system calls.
measure() {
  local bench=$1 name=$2
  "$bench" >"$tmp/$name.txt" &
  local plain=$!
  strace -o "$tmp/$name.trace" "$bench" >/dev/null &
  local traced=$!
  wait "$plain"
  wait "$traced"
  awk '/PR_SET_NAME, "kv-write"/ { on = 1; next } /PR_SET_NAME/ { on = 0 } on { n++ }
       END { print "write.syscalls", n + 0 }' "$tmp/$name.trace" >>"$tmp/$name.txt"
}
echo "measuring (about a minute) ..." >&2
measure "$tmp/build/bench/serial/serial_bench" base &
measure "$build/bench/serial/serial_bench" now &
wait

figure() { awk -v k="$1" '$1 == k { print $2 }' "$tmp/$2.txt"; }
printf '%-44s %12s %12s   %s\n' "figure" "$base" "this tree" "target"
row() { printf '%-44s %12s %12s   %s\n' "$1" "$(figure "$2" base)" "$(figure "$2" now)" "$3"; }
row "Write: wall time over the protocol floor" write.ratio "<= 1.001"
row "Write: CPU, % of one core" write.cpu_pct "<= 0.2"
row "Write: system calls of the program" write.syscalls "<= 5000"
row "Write: wall time, s" write.wall_s ""
row "Read: wall time over the protocol floor" read.ratio ""
row "Read: CPU, % of one core" read.cpu_pct "<= 0.2"
row "Read: wall time, s" read.wall_s ""
row "peak memory, MB" peak_memory_mb ""
