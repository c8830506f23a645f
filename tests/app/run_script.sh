#!/usr/bin/env bash
# One end-to-end test: runs tests/app/scripts/NAME.json against the real
# program, headless, with a fresh user data folder (a copy of the prepared
# folder NAME.data/ when there is one) and the extra options of NAME.args
# (one line, split at spaces). Passes when the program exits with status 0:
# every check of the script held. With NAME.readonly beside the script the
# data folder is read-only for the program: a read-only bind mount of its
# own (as root, where permissions do not stop a write), else no write
# permission; status 77 (skipped) when neither can be had.
# Usage: run_script.sh PROGRAM ASSETS SCRIPT
set -euo pipefail
program=$1 assets=$2 script=$3
base=${script%.json}
data=$(mktemp -d "${TMPDIR:-/tmp}/slimetoy-e2e-XXXXXX")
trap 'chmod -R u+w "$data" 2>/dev/null || true; rm -rf "$data"' EXIT
if [ -d "$base.data" ]; then cp -R "$base.data/." "$data/"; fi
args=()
if [ -f "$base.args" ]; then read -r -a args <"$base.args"; fi
run=("$program" --headless --seed 7 --assets "$assets" --data-dir "$data" --script "$script" "${args[@]}")
if [ ! -f "$base.readonly" ]; then
  "${run[@]}"
elif [ "$(id -u)" != 0 ]; then
  chmod -R a-w "$data"
  "${run[@]}"
elif unshare --mount --propagation private true 2>/dev/null; then
  # The mount lives in a namespace of the program's own and goes with it.
  unshare --mount --propagation private sh -c \
    'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" "$0" && exec "$@"' "$data" "${run[@]}"
else
  echo "run_script.sh: cannot make a read-only folder (no mount namespace for root here)" >&2
  exit 77
fi
