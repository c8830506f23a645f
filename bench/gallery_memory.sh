#!/usr/bin/env bash
# Peak memory of the gallery with 1000 user slimes against the gallery with
# its 40 shipped slimes alone, each a whole process of gallery_bench (the main
# scene headless, the gallery opened, every row of the list shown once, then
# scrolled), measured with /usr/bin/time -v in the same run, alternately,
# best of RUNS each:
#   bench/gallery_memory.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-3}
peak() {
  /usr/bin/time -v "$build/bench/gallery_bench" --benchmark_filter="^$1\$" --benchmark_min_time=0.2 2>&1 >/dev/null |
    awk '/Maximum resident set size/ {print $6}'
}
best40=0 best1000=0
for ((r = 0; r < runs; r++)); do
  a=$(peak Frame/Gallery_40_scrolling)
  b=$(peak Frame/Gallery_1000user_scrolling)
  echo "run $((r + 1)): gallery with 40 ${a} KB, with 40 and 1000 user slimes ${b} KB"
  if [ "$best40" -eq 0 ] || [ "$a" -lt "$best40" ]; then best40=$a; fi
  if [ "$best1000" -eq 0 ] || [ "$b" -lt "$best1000" ]; then best1000=$b; fi
done
echo "peak RSS (best of $runs): gallery with 40 $((best40 / 1024)) MB, with 1000 user slimes $((best1000 / 1024)) MB," \
     "$(((best1000 - best40) / 1024)) MB above"
