#!/usr/bin/env bash
# One end-to-end test: runs tests/app/scripts/NAME.json against the real
# program, headless, with a fresh user data folder (a copy of the prepared
# folder NAME.data/ when there is one) and the extra options of NAME.args
# (one line, split at spaces). Passes when the program exits with status 0:
# every check of the script held.
# Usage: run_script.sh PROGRAM ASSETS SCRIPT
set -euo pipefail
program=$1 assets=$2 script=$3
base=${script%.json}
data=$(mktemp -d "${TMPDIR:-/tmp}/slimetoy-e2e-XXXXXX")
trap 'rm -rf "$data"' EXIT
if [ -d "$base.data" ]; then cp -R "$base.data/." "$data/"; fi
args=()
if [ -f "$base.args" ]; then read -r -a args <"$base.args"; fi
exec "$program" --headless --seed 7 --assets "$assets" --data-dir "$data" --script "$script" "${args[@]}"
