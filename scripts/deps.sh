#!/usr/bin/env bash
# Installs the Debian packages the build needs, when they are missing.
# As root it runs apt-get; otherwise it prints the command and stops.
#   scripts/deps.sh run    what building and running the program needs
#   scripts/deps.sh test   that plus what the tests, sanitizers, fuzzers and
#                          benchmarks need
set -euo pipefail
what=${1:-run}
pkgs=(cmake ninja-build g++ pkg-config libncurses-dev libcli11-dev libtomlplusplus-dev)
if [ "$what" = test ]; then
  pkgs+=(libgtest-dev clang libclang-rt-14-dev clang-format clang-tidy binutils tmux strace
         bash-completion)
fi
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" = 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
