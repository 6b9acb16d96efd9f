#!/usr/bin/env bash
# Starts the built program from build folder $1 in the folder work-dir/
# (created). Unless KV4720_COM1 names a device, the radio emulator
# kv4720-sim plays the radio on COM1 and is stopped when the program ends.
set -euo pipefail
build=$(cd "$1" && pwd)
mkdir -p work-dir
cd work-dir

if [ -n "${KV4720_COM1:-}" ]; then
  exec "$build/app/kv4720"
fi

link="$PWD/sim-com1"
rm -f "$link"
"$build/sim/kv4720-sim" --link "$link" --memory "$PWD/sim-memory.bin" \
  --log "$PWD/sim.log" >/dev/null 2>sim.err &
sim=$!
trap 'kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -e "$link" ] && break
  kill -0 "$sim" 2>/dev/null || { cat sim.err >&2; exit 1; }
  sleep 0.05
done
[ -e "$link" ] || { echo "kv4720-sim did not start" >&2; exit 1; }
KV4720_COM1="$link" "$build/app/kv4720"
