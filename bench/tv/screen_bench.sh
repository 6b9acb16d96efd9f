#!/usr/bin/env bash
# Builds tv_probe once more against the framework of an earlier revision,
# in a temporary folder, and runs tv_screen_bench on that build and on this
# one, so that the figures of both come from the same harness in one run.
# The earlier revision is by default the one before tv_probe was added: the
# framework as it was before its screen costs were measured this way.
#   bench/tv/screen_bench.sh BUILD_DIR [REVISION]
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: screen_bench.sh BUILD_DIR [REVISION]}" && pwd)
if [ -n "${2:-}" ]; then
  rev=$2
else
  added=$(git -C "$src" log --diff-filter=A --format=%H -- bench/tv/tv_probe.cpp | tail -n 1)
  rev=${added:+$added^}
  rev=${rev:-HEAD}
fi
rev=$(git -C "$src" rev-parse --short "$rev")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/src"
git -C "$src" archive "$rev" | tar -x -C "$tmp/src"
echo "building the framework of $rev in $tmp" >&2
cmake -S "$tmp/src" -B "$tmp/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV_TESTS=OFF -DKV_BENCH=OFF >/dev/null
cmake --build "$tmp/build" --target kv_tv -j 8 >/dev/null
# The flags of a RelWithDebInfo build, as for this build's probe.
c++ -std=c++17 -O2 -g -DNDEBUG -I "$tmp/src/tv/include" "$src/bench/tv/tv_probe.cpp" \
  "$tmp/build/tv/libkv_tv.a" $(pkg-config --libs ncursesw) -o "$tmp/tv_probe"

"$build/bench/tv/tv_screen_bench" "$tmp/tv_probe" "$build/bench/tv/tv_probe" "$rev"
