#!/usr/bin/env bash
# The style and static checks: every source must be as clang-format writes
# it, and clang-tidy must find nothing in the sources a build compiles.
#   scripts/check.sh BUILD_DIR    (a configured build with compile_commands.json)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/check.sh BUILD_DIR}

echo "== clang-format"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== clang-tidy"
# Only the project's own sources; generated files and system headers are
# not ours to fix.
log=$(mktemp)
if ! run-clang-tidy-14 -p "$build" -quiet -j "$(nproc)" \
     "$(pwd)/(app|dialogs|fields|image|link|platform|radio|records|serial|sim|text|tv|tests|bench|examples|fuzz)/" \
     >"$log" 2>&1 || grep -qE '(warning|error):' "$log"; then
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E -A3 '(warning|error):' | head -n 200
  rm -f "$log"
  echo "clang-tidy: findings above" >&2
  exit 1
fi
rm -f "$log"
echo "clang-tidy: no findings"
