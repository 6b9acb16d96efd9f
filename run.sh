#!/usr/bin/env bash
# Builds the program and starts it in work-dir/, with the radio emulator on
# COM1 unless KV4720_COM1 names a device (installs missing packages first).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh run
# A build folder of its own: the tests' folder keeps its tests switched on.
cmake -S . -B build-run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
cmake --build build-run -j "$(nproc)"
exec scripts/start.sh build-run
