#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors in the
# configuration users get (Release), and runs every test suite.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLIMETOY_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh" test
"$root/scripts/build.sh" -DCMAKE_BUILD_TYPE=Release -DSLIMETOY_WERROR=ON -DSLIMETOY_TESTS=ON -DSLIMETOY_BENCH=ON
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" | tee "$build/ctest-summary.log"
# A short bounded run of every fuzz target (clang with ASan and UBSan); longer
# runs by hand: fuzz/run.sh SECONDS.
"$root/fuzz/run.sh" "${SLIMETOY_FUZZ_SECONDS:-20}"

# The test count last, where a reader of the log looks for it.
grep -E "tests passed|tests failed" "$build/ctest-summary.log" | tail -n 1
