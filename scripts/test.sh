#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors in the
# configuration users get (Release), and runs every test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLIMETOY_BUILD_DIR:-$root/build}

# Each stage says how long it took and how much CPU time its processes used
# (what a smaller machine would need: CPU seconds over its cores).
# `times` runs in this shell (never in a $(...) subshell, whose children
# are not this shell's): the second line is the CPU time of every finished
# child process and their children.
times_file=$(mktemp)
trap 'rm -f "$times_file"' EXIT
cpu_now() {
  times > "$times_file"
  cpu=$(awk 'NR == 2 { t = 0; for (i = 1; i <= 2; i++) { split($i, p, "m"); t += p[1] * 60 + p[2] } printf "%.0f", t }' "$times_file")
}
stage() {
  local name=$1 start=$SECONDS before
  shift
  cpu_now
  before=$cpu
  "$@"
  cpu_now
  echo "test.sh: stage $name: $((SECONDS - start)) s, $((cpu - before)) s of CPU"
}
run_ctest() { ctest --test-dir "$build" --output-on-failure -j "$(nproc)" | tee "$build/ctest-summary.log"; }

stage deps "$root/scripts/deps.sh" test
stage build "$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DSLIMETOY_WERROR=ON -DSLIMETOY_TESTS=ON -DSLIMETOY_BENCH=ON
stage ctest run_ctest
# A short bounded run of every fuzz target (clang with ASan and UBSan); longer
# runs by hand: fuzz/run.sh SECONDS.
stage fuzz "$root/fuzz/run.sh" "${SLIMETOY_FUZZ_SECONDS:-20}"

# The browser build (warnings as errors) and its tests: the toy in Debian's
# headless Chromium emulating a phone (web/tests).
stage web-build env SLIMETOY_WEB_CMAKE_FLAGS=-DSLIMETOY_WERROR=ON "$root/scripts/web.sh"
web_dir=${SLIMETOY_WEB_DIR:-$root/build-web}
stage web-unit node "$web_dir/cmake/web/slimetoy_web_unit.js"
# (reaped.py: Chromium's helper processes counted and waited for too)
stage web-tests python3 "$root/web/tests/reaped.py" node --experimental-websocket --test "$root/web/tests/"

# The test count last, where a reader of the log looks for it.
grep -E "tests passed|tests failed" "$build/ctest-summary.log" | tail -n 1
