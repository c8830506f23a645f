#!/usr/bin/env bash
# Regenerates the committed seed corpus from a normal build (slimetoy-cli and
# the Mono peer): the peer's small streams (typed, typeless, foreign library
# names, older and newer layouts, null runs), our writer's form of each, an
# all-zero record, and share strings of some of them. The output is the same
# on every run.
# Usage: fuzz/make_corpus.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: fuzz/make_corpus.sh BUILD_DIR}
cli="$build/slimetoy-cli"
peer="$build/nrbf_peer/slimetoy-nrbf-peer.exe"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

mono "$peer" write "$tmp/mono"
nrbf="$root/fuzz/corpus/nrbf"
share="$root/fuzz/corpus/share_import"
rm -rf "$nrbf" "$share"
mkdir -p "$nrbf" "$share" "$tmp/data/Slimes"
for name in typical typeless other_library missing_member extra_member spare_capacity odd_values shared_strings many_nulls; do
  cp "$tmp/mono/$name.sdata" "$nrbf/mono_$name.sdata"
  "$cli" dump "$tmp/mono/$name.sdata" > "$tmp/$name.json"
  "$cli" build "$tmp/$name.json" "$nrbf/ours_$name.sdata"
done
echo '{}' > "$tmp/zero.json"
"$cli" build "$tmp/zero.json" "$nrbf/ours_zero.sdata"
cp "$nrbf/ours_zero.sdata" "$nrbf/ours_typical.sdata" "$nrbf/mono_typeless.sdata" "$tmp/data/Slimes/"
for name in ours_zero ours_typical mono_typeless; do
  "$cli" --data-dir "$tmp/data" --assets "$tmp/none" share "$name" | tr -d '\n' > "$share/$name.txt"
done
ls -l "$nrbf" "$share"
