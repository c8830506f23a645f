#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Usage: scripts/deps.sh [build|web|test]   ("web" adds the browser build's
# tools, "test" those and what only the tests use)
set -euo pipefail

want=(
  g++ cmake ninja-build pkg-config
  zlib1g-dev libpng-dev libjpeg62-turbo-dev libfreetype-dev fonts-dejavu-core
  fonts-quicksand fonts-noto-color-emoji
  nlohmann-json3-dev libsdl2-dev uuid-dev nettle-dev
  libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
)
# The browser build (scripts/web.sh): Emscripten, and what unpacks Debian's
# source packages of the libraries.
if [ "${1:-build}" = web ] || [ "${1:-build}" = test ]; then
  want+=(emscripten dpkg-dev python3)
fi
if [ "${1:-build}" = test ]; then
  # The browser tests drive Debian's headless Chromium with node.
  want+=(chromium-headless-shell nodejs)
  want+=(libgtest-dev libgmock-dev libbenchmark-dev mono-mcs mono-runtime clang libclang-rt-14-dev)
  # The window test opens the toy on a virtual X display.
  want+=(xvfb xauth)
  # Trying it in a window as a user would: xdotool for the mouse and keys,
  # xclip for text xdotool cannot type (emoji), pasted with Ctrl+V.
  want+=(xdotool xclip)
fi

missing=()
for pkg in "${want[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = "install ok installed" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "slimetoy: installing missing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1; then
  sudo=(sudo)
else
  echo "slimetoy: these packages are missing and I am neither root nor able to sudo:" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
# Another apt (an engineer's, the system's) may hold the lock: wait for it.
lock=(-o DPkg::Lock::Timeout=900)
"${sudo[@]}" apt-get "${lock[@]}" update -qq
"${sudo[@]}" apt-get "${lock[@]}" install -y -qq --no-install-recommends "${missing[@]}"
