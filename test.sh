#!/usr/bin/env bash
# Builds and runs every test: the style and static checks, the whole suite
# (built with gcc), the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer (built with clang), then each fuzz target for
# 30 seconds. Every build treats warnings as errors. Installs missing
# packages first (see scripts/deps.sh).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test

jobs=$(nproc)
ctest_jobs=$(( jobs > 8 ? jobs : 8 ))   # the real-time tests mostly sleep

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
echo "== checks"
scripts/check.sh build
echo "== tests"
(cd build && ctest --output-on-failure -j "$ctest_jobs")

echo "== build with sanitizers"
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKV_SANITIZE=ON \
  -DKV_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
echo "== tests with sanitizers"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
   UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
   ctest --output-on-failure -j "$ctest_jobs")

echo "== fuzz targets"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_FUZZ=ON \
  -DKV_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$jobs"
scripts/fuzz.sh build-fuzz/fuzzers 30
