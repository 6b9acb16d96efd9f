#!/usr/bin/env bash
# Starts the built program from build folder $1 in the current directory.
set -euo pipefail
build=$(cd "$1" && pwd)
exec "$build/app/kv4720"
