#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build folder of their own and
# runs each for SECONDS (default 30), starting from the committed seeds.
# Findings are written to <build>/fuzz-work/<target>/ and fail the run.
# Usage: fuzz/run.sh [SECONDS]     (SLIMETOY_FUZZ_BUILD_DIR overrides the folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build=${SLIMETOY_FUZZ_BUILD_DIR:-$root/build-fuzz}

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSLIMETOY_FUZZ=ON -DSLIMETOY_TESTS=OFF -DSLIMETOY_BENCH=OFF >/dev/null
ninja -C "$build" nrbf_decode_fuzz share_import_fuzz

status=0
for target in nrbf_decode_fuzz share_import_fuzz; do
  case $target in
    nrbf_decode_fuzz) seeds="$root/fuzz/corpus/nrbf" ;;
    share_import_fuzz) seeds="$root/fuzz/corpus/share_import" ;;
  esac
  work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus"
  dict=()
  [ "$target" = nrbf_decode_fuzz ] && dict=(-dict="$root/fuzz/nrbf.dict")
  echo "fuzz: $target for ${seconds}s"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "${dict[@]}" -artifact_prefix="$work/" "$work/corpus" "$seeds" 2>"$work/log.txt"; then
    echo "fuzz: $target found a failure (see $work/log.txt):" >&2
    tail -n 40 "$work/log.txt" >&2
    status=1
  else
    grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$work/log.txt" | sed "s/^/fuzz: $target /"
  fi
done
exit $status
