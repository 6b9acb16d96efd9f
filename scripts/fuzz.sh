#!/usr/bin/env bash
# Runs every fuzz target in a folder for the given number of seconds, all at
# once, and prints how many inputs each one tried. Fails if any target fails.
#   scripts/fuzz.sh DIR SECONDS
set -uo pipefail
dir=$1 seconds=$2
logs=$(mktemp -d)
pids=() names=()
for f in "$dir"/*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="$logs/corpus-$name"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/$name"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  "$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 "$corpus" >"$logs/$name.log" 2>&1 &
  pids+=($!) names+=("$name")
done
status=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    runs=$(grep -o 'Done [0-9]* runs' "$logs/${names[$i]}.log" | tail -n 1)
    echo "fuzz ${names[$i]}: ${runs:-no count} in ${seconds} s"
  else
    echo "fuzz ${names[$i]}: FAILED"; tail -n 40 "$logs/${names[$i]}.log"; status=1
  fi
done
[ ${#pids[@]} -gt 0 ] || echo "fuzz: no targets built"
exit $status
