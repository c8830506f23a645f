#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in a build folder of their own and
# runs each for SECONDS (default 30), starting from the committed seeds.
# Targets run side by side, as many at once as there are cores
# (SLIMETOY_FUZZ_JOBS overrides), so a short run takes about SECONDS overall.
# Findings are written to <build>/fuzz-work/<target>/ and fail the run.
# Usage: fuzz/run.sh [SECONDS]     (SLIMETOY_FUZZ_BUILD_DIR overrides the folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
build=${SLIMETOY_FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${SLIMETOY_FUZZ_JOBS:-$(nproc)}

# target, seed folder under fuzz/corpus, dictionary under fuzz (- for none)
targets=(
  "nrbf_decode_fuzz nrbf nrbf.dict"
  "share_import_fuzz share_import -"
  "png_decode_fuzz png png.dict"
  "jpeg_decode_fuzz jpeg jpeg.dict"
  "wav_decode_fuzz wav wav.dict"
  "prefs_file_fuzz prefs prefs.dict"
  "material_json_fuzz material material.dict"
  "mesh_json_fuzz mesh mesh.dict"
  "node_template_fuzz node_template node.dict"
  "scene_file_fuzz scene node.dict"
  "slime_json_fuzz slime_json slime_json.dict"
  "input_script_fuzz input_script input_script.dict"
  "ad_settings_fuzz ad_settings ad_settings.dict"
)
names=()
for entry in "${targets[@]}"; do names+=("${entry%% *}"); done

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSLIMETOY_FUZZ=ON -DSLIMETOY_TESTS=OFF -DSLIMETOY_BENCH=OFF >/dev/null
ninja -C "$build" "${names[@]}"

# One target: its log and exit status land in its work folder.
run_one() {
  local target=$1 seeds=$2 dict=$3
  local work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus"
  local extra=()
  [ "$dict" != - ] && extra=(-dict="$root/fuzz/$dict")
  local rc=0
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "${extra[@]}" -artifact_prefix="$work/" "$work/corpus" "$root/fuzz/corpus/$seeds" >"$work/log.txt" 2>&1 || rc=$?
  echo "$rc" >"$work/status"
}

for entry in "${targets[@]}"; do
  read -r target seeds dict <<<"$entry"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  echo "fuzz: $target for ${seconds}s"
  run_one "$target" "$seeds" "$dict" &
done
wait

status=0
for target in "${names[@]}"; do
  work="$build/fuzz-work/$target"
  if [ "$(cat "$work/status")" != 0 ]; then
    echo "fuzz: $target found a failure (see $work/log.txt):" >&2
    tail -n 40 "$work/log.txt" >&2
    status=1
  else
    grep -E "^stat::number_of_executed_units|^stat::new_units_added" "$work/log.txt" | sed "s/^/fuzz: $target /"
  fi
done
exit $status
