#!/usr/bin/env bash
# Regenerates the committed seeds of the asset, image, sound, preference and
# script fuzz targets: the generated ones by slimetoy-fuzz-seeds (built in the
# fuzz build folder, see seed_writer.cpp), the rest copied from the project's
# own asset sources and the examples of assets/README.md, plus a few small
# hand-written edge cases. The output is the same on every run.
# Usage: fuzz/make_seeds.sh     (SLIMETOY_FUZZ_BUILD_DIR overrides the folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLIMETOY_FUZZ_BUILD_DIR:-$root/build-fuzz}
corpus="$root/fuzz/corpus"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSLIMETOY_FUZZ=ON -DSLIMETOY_TESTS=OFF -DSLIMETOY_BENCH=OFF >/dev/null
ninja -C "$build" slimetoy-fuzz-seeds

dirs=(png jpeg wav prefs material mesh node_template scene slime_json input_script ad_settings)
for d in "${dirs[@]}"; do
  rm -rf "${corpus:?}/$d"
  mkdir -p "$corpus/$d"
done
"$build/fuzz/slimetoy-fuzz-seeds" "$corpus"

# The n-th ```json block of the asset README (1-based).
readme_example() {
  awk -v n="$1" '/^```json/ { k++; if (k == n) { on = 1; next } } /^```/ { on = 0 } on' "$root/assets/README.md"
}
readme_example 1 > "$corpus/material/readme_example.mat.json"
readme_example 2 > "$corpus/mesh/readme_example.mesh.json"
readme_example 3 > "$corpus/node_template/readme_example.node.json"
cp "$root"/assets/Materials/*.mat.json "$corpus/material/"
cp "$root/assets/Meshes/ChildObject.node.json" "$corpus/node_template/"
cp "$root/assets/Slimes/Slime1.json" "$root/assets/Slimes/Slime4.json" "$corpus/slime_json/"
echo '{}' > "$corpus/slime_json/zero.json"
cp "$root"/assets/Scripts/*.json "$corpus/input_script/"
cp "$root/assets/Settings/Ads.json" "$corpus/ad_settings/"
readme_example 4 > "$corpus/ad_settings/readme_example.json"
echo '{"testNetwork": {"loadDelay": 0, "rewardedSeconds": 1, "rewardAmount": 2.5}}' > "$corpus/ad_settings/edges.json"
cat > "$corpus/input_script/every_step.json" <<'JSON'
{"steps": [
  {"wait": 2},
  {"down": 0, "screen": [270, 480]},
  {"move": 0, "node": "MainMenu", "frames": 3},
  {"up": 0},
  {"click": "CreateButton", "finger": 2},
  {"down": 19, "slime": [-5, 5]},
  {"move": 19, "slime": [5, -5]},
  {"up": 19}
]}
JSON
du -sb "${dirs[@]/#/$corpus/}"
