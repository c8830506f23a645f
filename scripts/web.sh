#!/usr/bin/env bash
# Builds the toy for phone and desktop browsers into ./build-web (or
# $SLIMETOY_WEB_DIR): index.html, slimetoy.js and slimetoy.wasm (WebAssembly,
# WebGL 2), assets.data with assets.js (the desktop build's asset tree,
# packaged), the web app manifest with its icons and the service worker.
# Installs the Debian packages it needs when missing; builds the libraries
# from Debian's source packages once (build-web/deps). A second run rebuilds
# only what changed.
#
# Usage: scripts/web.sh [--serve] [--port N]
#   --serve    afterwards serve the page on 127.0.0.1 (port 8080, or N) and
#              print its address; Ctrl+C stops it
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
serve=0
port=8080
while [ $# -gt 0 ]; do
  case $1 in
    --serve) serve=1 ;;
    --port) port=${2:?--port needs a number}; shift ;;
    -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $1 (see --help)" >&2; exit 2 ;;
  esac
  shift
done

desktop=${SLIMETOY_BUILD_DIR:-$root/build}
out=${SLIMETOY_WEB_DIR:-$root/build-web}
jobs=${SLIMETOY_WEB_JOBS:-$(nproc)}
export SLIMETOY_WEB_JOBS=$jobs
"$root/scripts/deps.sh" web

# The asset tree: the desktop build's (generated textures, slimes and icons
# are made by desktop programs), built when missing or out of date.
if [ ! -f "$desktop/build.ninja" ]; then
  cmake -S "$root" -B "$desktop" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSLIMETOY_TESTS=OFF -DSLIMETOY_BENCH=OFF >/dev/null
fi
ninja -C "$desktop" -j "$jobs" assets > "$desktop/web-assets.log" 2>&1 ||
  { tail -n 30 "$desktop/web-assets.log" >&2; echo "web.sh: the desktop asset build failed" >&2; exit 1; }

# Emscripten, with a writable copy of its cache (Debian's is frozen) and the
# node flags its tools need.
mkdir -p "$out"
export NODE_PATH=/usr/share/nodejs
export EM_CACHE=$out/emcache EM_FROZEN_CACHE=
if [ ! -f "$EM_CACHE/.copied" ]; then
  rm -rf "$EM_CACHE"
  cp -a /usr/share/emscripten/cache "$EM_CACHE"
  touch "$EM_CACHE/.copied"
fi
"$root/scripts/web-deps.sh" "$out/deps"

# The program.
cmake_dir=$out/cmake
if [ ! -f "$cmake_dir/build.ninja" ]; then
  emcmake cmake -S "$root" -B "$cmake_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSLIMETOY_WEB_PREFIX="$out/deps/prefix" -DSLIMETOY_WEB_OUT="$out" \
    -DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node ${SLIMETOY_WEB_CMAKE_FLAGS:-} >/dev/null
elif [ -n "${SLIMETOY_WEB_CMAKE_FLAGS:-}" ]; then
  # shellcheck disable=SC2086
  cmake "$cmake_dir" $SLIMETOY_WEB_CMAKE_FLAGS >/dev/null
fi
ninja -C "$cmake_dir" -j "$jobs" slimetoy slimetoy_web_unit

# The asset tree packaged for the page's file system (/assets; its Fonts
# folder carries the interface's faces, a browser has no system fonts to
# read), again only when a file of it changed.
listing=$( (cd "$desktop/assets" && find . -type f ! -name '.*' -print0 | sort -z | xargs -0 sha1sum) | sha1sum | cut -c1-16)
if [ ! -f "$out/assets.data" ] || [ "$(cat "$out/.assets-listing" 2>/dev/null)" != "$listing" ]; then
  echo "web.sh: packaging the asset tree"
  python3 /usr/share/emscripten/tools/file_packager.py "$out/assets.data" --preload "$desktop/assets@/assets" \
    --exclude '.*' --js-output="$out/assets.js" >/dev/null 2>&1
  echo "$listing" > "$out/.assets-listing"
fi
rm -rf "$out/fonts"  # an older build's separate font folder

# The page around it.
mkdir -p "$out/icons"
cp "$root/web/page/index.html" "$root/web/page/manifest.webmanifest" "$out/"
cp "$desktop/assets/UIImages/UI/AppIcon64.png" "$out/icons/icon-64.png"
cp "$desktop/assets/UIImages/UI/AppIcon256.png" "$out/icons/icon-256.png"
files=(./ index.html manifest.webmanifest assets.js assets.data slimetoy.js slimetoy.wasm icons/icon-64.png icons/icon-256.png)
version=$( (cd "$out" && cat "${files[@]:1}") | sha1sum | cut -c1-12)
list=$(printf '"%s", ' "${files[@]}")
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|${list%, }|" "$root/web/page/sw.js.in" > "$out/sw.js"
echo "web.sh: the page is in $out (version $version)"

if [ "$serve" = 1 ]; then
  exec python3 "$root/web/serve.py" "$out" --port "$port"
fi
