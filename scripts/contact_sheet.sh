#!/usr/bin/env bash
# Contact sheets of the shipped catalogue, played headless by the built toy:
#   slimes.png   every slime the gallery lists (SlimeList.txt), each after a
#                short scripted drag (tools/contactsheet/Drag.json)
#   options.png  the workshop's options: each base slime as the workshop
#                tints it (its button picture inset), the colour swatches, each
#                decoration on its slime (button inset), the decoration colours
# Usage: scripts/contact_sheet.sh [OUTDIR]   (default: build/contact-sheets)
# Needs a build (scripts/build.sh). Entries that start locked are marked "(L)".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLIMETOY_BUILD_DIR:-$root/build}
out=${1:-$build/contact-sheets}
assets=$build/assets
for tool in slimetoy slimetoy-sheet; do
  [[ -x $build/$tool ]] || { echo "contact_sheet: $build/$tool is missing: run scripts/build.sh" >&2; exit 1; }
done
shots=$out/shots
rm -rf "$shots"
mkdir -p "$shots"

# One headless run per slime, a few at a time; each in its own user data
# folder, with a fixed seed so the sheet repeats.
shoot() {
  local name=$1
  "$build/slimetoy" --headless --slime "$name" --script "$root/tools/contactsheet/Drag.json" --seed 1 \
    --size 270x480 --data-dir "$shots/data-$name" --assets "$assets" --screenshot "$shots/$name.png" \
    > "$shots/$name.log" 2>&1 || { echo "contact_sheet: $name failed (see $shots/$name.log)" >&2; return 1; }
}
export -f shoot
export build root assets shots

listed=()
while IFS= read -r line || [[ -n $line ]]; do
  line=${line%$'\r'}
  [[ -z $line || $line == '!'* ]] && continue
  listed+=("$(echo "${line%%;*}" | xargs)")
done < "$assets/SlimeList.txt"

mapfile -t options < <("$build/slimetoy-sheet" --options "$root/assets/Scenes/Parts/Catalogue.node.json")
named=("${listed[@]}")
for o in "${options[@]}"; do
  read -r kind name label picture <<< "$o"
  if [[ $kind == proto || ( $kind == deco && $label != ChildDecoNone ) ]]; then named+=("$name"); fi
done
printf '%s\n' "${named[@]}" | xargs -P "${SLIMETOY_SHEET_JOBS:-6}" -I{} bash -c 'shoot "$@"' _ {}

# Free at first launch: Slime1..30, Creation1..10, ColorNone, Color1..10, ChildDecoNone, ChildDeco1..7.
free() {
  [[ $1 =~ ^(Slime([1-9]|[12][0-9]|30)|Creation([1-9]|10)|ColorNone|Color([1-9]|10)|ChildDecoNone|ChildDeco[1-7])$ ]]
}
mark() { if free "$1"; then echo "$2"; else echo "$2 (L)"; fi; }

cells=()
n=0
for name in "${listed[@]}"; do
  n=$((n + 1))
  cells+=("$(mark "$name" "$n $name")=$shots/$name.png")
done
"$build/slimetoy-sheet" "$out/slimes.png" --columns 8 --cell 135x240 --title "Shipped slimes, in gallery order; (L) starts locked" "${cells[@]}"

cells=(--section "Bases (as the workshop tints them; button inset)")
for o in "${options[@]}"; do
  read -r kind name label picture <<< "$o"
  [[ $kind == proto ]] && cells+=("$(mark "$name" "$name ${label//_/ }")=$shots/$name.png@$assets/$picture.png")
done
cells+=(--section "Colours (button swatch)")
for o in "${options[@]}"; do
  read -r kind name label picture <<< "$o"
  [[ $kind == colour ]] && cells+=("$(mark "$name" "$name ${label//_/ }")=$picture")
done
cells+=(--section "Decorations (on their slime; button inset)")
for o in "${options[@]}"; do
  read -r kind name label picture <<< "$o"
  [[ $kind != deco ]] && continue
  if [[ $label == ChildDecoNone ]]; then cells+=("$name=$assets/$picture.png")
  else cells+=("$(mark "$name" "$name ${label//_/ }")=$shots/$name.png@$assets/$picture.png"); fi
done
cells+=(--section "Decoration colours (slots 0, 1, 2)")
for o in "${options[@]}"; do
  read -r kind name label picture <<< "$o"
  [[ $kind != decocolour ]] && continue
  if [[ $label == default ]]; then cells+=("$name (own colours)=$picture"); else cells+=("$name=$picture"); fi
done
"$build/slimetoy-sheet" "$out/options.png" --columns 8 --cell 135x240 --title "Creation options; (L) starts locked" "${cells[@]}"
echo "contact_sheet: $out/slimes.png and $out/options.png"
