#!/usr/bin/env bash
# The screen sheet: every screen and dialog of the toy played headless by the
# built program through input scripts (app/README.md), at 360 x 640, 540 x 960,
# 1280 x 720 and a tall phone's 390 x 844, composed into one PNG so the whole
# interface is seen at once.
#   OUTDIR/screens.png      the sheet (one section per size)
#   OUTDIR/shots/SIZE/NAME.png   each screen at its full size
# Usage: scripts/screens.sh [OUTDIR] [NAME...]   (default OUTDIR: build/screens;
# names shoot only those screens again; the sheet shows every shot in OUTDIR)
# Needs a build (scripts/build.sh). SLIMETOY_SHEET_JOBS runs that many at once (default 5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${SLIMETOY_BUILD_DIR:-$root/build}
out=${1:-$build/screens}
shift || true
only=("$@")
assets=$build/assets
for tool in slimetoy slimetoy-sheet; do
  [[ -x $build/$tool ]] || { echo "screens: $build/$tool is missing: run scripts/build.sh" >&2; exit 1; }
done
sizes=(360x640 540x960 1280x720 390x844)
work=$out/work
rm -rf "$work"
mkdir -p "$work/scripts" "$work/data"

# --- script pieces (each prints steps followed by a comma) -------------------

wait_() { echo "{\"wait\": $1},"; }
click() { echo "{\"click\": \"$1\"},"; }
expect() { echo "{\"expect\": $1, \"frames\": ${2:-60}},"; }
key() { echo "{\"key\": \"$1\"},"; }
# The wheel turned over node $1 by $2 steps (negative: what comes next).
scroll() { echo "{\"scroll\": [0, $2], \"node\": \"$1\"},"; }
type_() { echo "{\"type\": \"$1\"},"; }
# A finger circling on the slime for about N frames (6 frames an eighth of a turn).
stir() {
  local n=$(( $1 / 6 )) i a
  echo '{"down": 0, "slime": [2.0, 0.0]},'
  for ((i = 1; i <= n; i++)); do
    a=$(( i % 8 ))
    case $a in
      0) echo '{"move": 0, "slime": [2.0, 0.0], "frames": 6},' ;;
      1) echo '{"move": 0, "slime": [1.414, 1.414], "frames": 6},' ;;
      2) echo '{"move": 0, "slime": [0.0, 2.0], "frames": 6},' ;;
      3) echo '{"move": 0, "slime": [-1.414, 1.414], "frames": 6},' ;;
      4) echo '{"move": 0, "slime": [-2.0, 0.0], "frames": 6},' ;;
      5) echo '{"move": 0, "slime": [-1.414, -1.414], "frames": 6},' ;;
      6) echo '{"move": 0, "slime": [0.0, -2.0], "frames": 6},' ;;
      7) echo '{"move": 0, "slime": [1.414, -1.414], "frames": 6},' ;;
    esac
  done
}
lift() { echo '{"up": 0},'; }
drag() {
  echo '{"down": 0, "slime": [-1.0, 0.0]},'
  echo '{"move": 0, "slime": [1.5, 0.5], "frames": 10},'
  lift
}
# The workshop, step by step: each stage ends where the next one's choice shows.
enter() { click CreateButton; expect '{"active": "CreateProtoPanel"}'; expect '{"inactive": "BusyPanel"}' 5; wait_ 10; }
base() { click CreateProtoButton-Classic; wait_ 66; stir 340; lift; expect '{"active": "CreateColorPanel"}' 90; wait_ 12; }
colour() { click CreateProtoColorButton-Color1; wait_ 35; stir 330; lift; expect '{"active": "CreateChildrenPanel"}' 120; wait_ 12; }
decos() { click CreateDecoButton-Stars; expect '{"active": "CreateChildrenColorPanel"}'; wait_ 3; click CreateDecoColorButton-Pastel; wait_ 20; }
decostir() { click CreateChildrenColorOkButton; wait_ 3; stir 120; lift; expect '{"active": "CreateLabelPanel"}' 120; wait_ 12; }
# The gallery's first locked row (one after every four free ones).
locked=$(grep -v '^!' "$assets/SlimeList.txt" | sed -n 5p | cut -d';' -f1 | xargs)

write() {  # NAME then the steps on stdin
  { echo '{"steps": ['; cat; echo '{"wait": 0}'; echo ']}'; } > "$work/scripts/$1.json"
}

# --- the screens ------------------------------------------------------------
# NAME|DATA|ARGS: DATA is the user data folder each run starts from (fresh:
# a first launch; later: a returning user; mine: a returning user with two
# slimes of their own, one with an emoji in its label).

screens=()
add() { screens+=("$1|$2|${*:3}"); }

write firstday-drag < <(wait_ 110)
add firstday-drag fresh
write firstday-point < <(wait_ 3; drag; wait_ 120)
add firstday-point fresh
write menu < <(wait_ 20)
add menu later
write gallery-ready < <(wait_ 3; click GalleryButton; wait_ 25)
add gallery-ready mine
write gallery-mine < <(wait_ 3; click GalleryButton; wait_ 5; click User; wait_ 20)
add gallery-mine mine
write gallery-mine-empty < <(wait_ 3; click GalleryButton; wait_ 5; click User; wait_ 20)
add gallery-mine-empty later
write delete < <(wait_ 3; click GalleryButton; wait_ 5; click User; wait_ 10; click DeleteButton; wait_ 15)
add delete mine
write share < <(wait_ 3; click ShareButton; wait_ 15)
add share mine
write share-toast < <(wait_ 3; click ShareButton; wait_ 10; click ShareCopyButton; wait_ 10)
add share-toast mine
write import < <(wait_ 3; click ImportButton; wait_ 15)
add import later
write import-refused < <(wait_ 3; click ImportButton; wait_ 5; click ImportField; type_ 'not%a%share%string'; wait_ 10)
add import-refused later
# The locked row is the fifth: the list is turned on to it first (a landscape
# screen shows fewer rows).
tolocked() { click GalleryButton; wait_ 10; scroll "AlbumRow Slime2" -7; wait_ 25; }
write advert < <(wait_ 60; tolocked; click "AlbumRow $locked"; wait_ 40)
add advert later
write advert-close < <(wait_ 60; tolocked; click "AlbumRow $locked"; wait_ 20; click AdvertClose; wait_ 10)
add advert-close later
write unlocked < <(wait_ 60; tolocked; click "AlbumRow $locked"; wait_ 40; click AdvertClose; wait_ 6)
add unlocked later --ads-countdown 1
write offline < <(wait_ 3; tolocked; click "AlbumRow $locked"; wait_ 20)
add offline later --ads-offline
write ws-base < <(wait_ 3; enter)
add ws-base later
write ws-all < <(wait_ 3; enter; click CreateProtoExpandButton; wait_ 30)
add ws-all later
write ws-cancel < <(wait_ 3; enter; click CreateCancelButton; wait_ 10)
add ws-cancel later
write ws-base-stir < <(wait_ 3; enter; click CreateProtoButton-Classic; wait_ 66; stir 150)
add ws-base-stir later
write ws-colour < <(wait_ 3; enter; base)
add ws-colour later
write ws-colour-stir < <(wait_ 3; enter; base; click CreateProtoColorButton-Color1; wait_ 35; stir 120)
add ws-colour-stir later
write ws-decos < <(wait_ 3; enter; base; colour)
add ws-decos later
write ws-deco-colours < <(wait_ 3; enter; base; colour; decos)
add ws-deco-colours later
write ws-deco-stir < <(wait_ 3; enter; base; colour; decos; click CreateChildrenColorOkButton; wait_ 3; stir 30)
add ws-deco-stir later
write ws-label < <(wait_ 3; enter; base; colour; decos; decostir)
add ws-label later
write ws-label-emoji < <(wait_ 3; enter; base; colour; decos; decostir; click LabelInput; type_ 'Berry 🍓 swirl'; wait_ 5)
add ws-label-emoji later
write ws-label-limit < <(wait_ 3; enter; base; colour; decos; decostir; click LabelInput; type_ 'A very long name for a sl'; type_ 'ime'; wait_ 4)
add ws-label-limit later
write ws-done < <(wait_ 3; enter; base; colour; decos; decostir; click CreateLabelSkipButton; wait_ 15)
add ws-done later

# --- the user data folders --------------------------------------------------

run() {  # DATA-DIR SIZE SCRIPT SHOT [ARGS...]
  local data=$1 size=$2 script=$3 shot=$4
  shift 4
  LP_NUM_THREADS=${LP_NUM_THREADS:-2} "$build/slimetoy" --headless --seed 1 --size "$size" --data-dir "$data" \
    --assets "$assets" --script "$script" ${shot:+--screenshot "$shot"} "$@"
}
prepare() {
  mkdir -p "$work/data/fresh"
  # A returning user: one run makes the first launch's preferences.
  write prep-later < <(wait_ 2)
  run "$work/data/later" 540x960 "$work/scripts/prep-later.json" "" > "$work/data/later.log" 2>&1
  # Two slimes of their own: the first day's creation, then one labelled with an emoji.
  write prep-mine-1 < <(wait_ 2; drag; wait_ 30; enter; base; colour; decos; decostir; click CreateLabelOkButton; wait_ 3; click CreateDoneButton; wait_ 10)
  write prep-mine-2 < <(wait_ 3; enter; click CreateProtoButton-Glitter; wait_ 66; stir 340; lift; expect '{"active": "CreateColorPanel"}' 90; wait_ 3; click CreateProtoColorButton-Color2; wait_ 35; stir 330; lift; expect '{"active": "CreateChildrenPanel"}' 120; wait_ 3; click CreateDecoButton-Hearts; expect '{"active": "CreateChildrenColorPanel"}'; wait_ 3; decostir; click LabelInput; type_ 'Berry 🍓 swirl'; click CreateLabelOkButton; wait_ 3; click CreateDoneButton; wait_ 10)
  run "$work/data/mine" 540x960 "$work/scripts/prep-mine-1.json" "" > "$work/data/mine-1.log" 2>&1
  run "$work/data/mine" 540x960 "$work/scripts/prep-mine-2.json" "" > "$work/data/mine-2.log" 2>&1
}
prepare || { echo "screens: preparing the user data failed (see $work/data/*.log)" >&2; exit 1; }

shoot() {  # NAME|DATA|ARGS|SIZE (ARGS may hold blanks)
  local name data args size
  IFS='|' read -r name data args size <<< "$1"
  local dir=$work/runs/$size-$name
  mkdir -p "$dir" "$out/shots/$size"
  cp -r "$work/data/$data/." "$dir/data" 2>/dev/null || mkdir -p "$dir/data"
  # shellcheck disable=SC2086
  run "$dir/data" "$size" "$work/scripts/$name.json" "$out/shots/$size/$name.png" $args > "$dir/log" 2>&1 ||
    { echo "screens: $name at $size failed (see $dir/log)" >&2; return 1; }
}
export -f shoot run
export build assets work out

wanted() {
  [[ ${#only[@]} -eq 0 ]] && return 0
  local n
  for n in "${only[@]}"; do [[ $n == "$1" ]] && return 0; done
  return 1
}
jobs=()
for spec in "${screens[@]}"; do
  wanted "${spec%%|*}" || continue
  for size in "${sizes[@]}"; do jobs+=("$spec|$size"); done
done
[[ ${#jobs[@]} -gt 0 ]] || { echo "screens: no such screen: ${only[*]}" >&2; exit 2; }
failed=0
printf '%s\n' "${jobs[@]}" | xargs -P "${SLIMETOY_SHEET_JOBS:-5}" -I{} bash -c 'shoot "$1"' _ {} || failed=1

# --- the sheet --------------------------------------------------------------

cells=()
for size in "${sizes[@]}"; do
  w=${size%x*} h=${size#*x}
  if (( w > h )); then cells+=(--cell 480x270 --columns 4); else cells+=(--cell 240x427 --columns 8); fi
  cells+=(--section "${size/x/ x } pixels")
  for spec in "${screens[@]}"; do
    name=${spec%%|*}
    [[ -f $out/shots/$size/$name.png ]] && cells+=("$name=$out/shots/$size/$name.png")
  done
done
"$build/slimetoy-sheet" "$out/screens.png" --title "Every screen at four sizes (scripts/screens.sh)" "${cells[@]}"
[[ $failed -eq 0 ]] || { echo "screens: some screens failed (above); the sheet shows the others" >&2; exit 1; }
echo "screens: $out/screens.png"
