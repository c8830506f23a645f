#!/usr/bin/env bash
# Peak memory of the toy while playing against the smallest program on the
# same platform (bench/minimal_gl), measured as whole processes with
# /usr/bin/time -v in the same run, alternately, best of RUNS each:
#   bench/memory.sh [BUILD_DIR] [RUNS]
# In a window when DISPLAY is set (for example under Xvfb), else headless.
# The toy starts as a user starts it (through the loading scene, the last
# slime), plays the demo drag and stops FRAMES frames into the main scene.
set -euo pipefail
build=${1:-build}
runs=${2:-3}
frames=${FRAMES:-150}
mode=()
[ -n "${DISPLAY:-}" ] || mode=(--headless)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk '/Maximum resident set size/ {print $6}'; }
best_min=0 best_toy=0
for ((r = 0; r < runs; r++)); do
  m=$(peak "$build/bench/minimal_gl" "${mode[@]}" --frames "$frames")
  t=$(peak "$build/slimetoy" "${mode[@]}" --frames "$frames" --data-dir "$data" \
        --script "$build/assets/Scripts/Demo.json")
  echo "run $((r + 1)): minimal GL program ${m} KB, toy playing ${t} KB"
  if [ "$best_min" -eq 0 ] || [ "$m" -lt "$best_min" ]; then best_min=$m; fi
  if [ "$best_toy" -eq 0 ] || [ "$t" -lt "$best_toy" ]; then best_toy=$t; fi
done
echo "peak RSS (best of $runs, ${mode[*]:-window}): toy $((best_toy / 1024)) MB, minimal GL program $((best_min / 1024)) MB," \
     "the toy's own $(((best_toy - best_min) / 1024)) MB"
