#!/usr/bin/env bash
# Installs what is missing, builds, and starts the toy. Extra arguments go to slimetoy.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" build
"$root/scripts/build.sh" -DSLIMETOY_TESTS=OFF -DSLIMETOY_BENCH=OFF
exec "${SLIMETOY_BUILD_DIR:-$root/build}/slimetoy" "$@"
