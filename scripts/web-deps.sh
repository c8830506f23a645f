#!/usr/bin/env bash
# Builds the libraries the browser build links (zlib, libpng, libjpeg-turbo,
# FreeType with PNG for colour glyphs, SDL2, nettle's SHA-1) with Emscripten
# from Debian's own source packages, into DEPS/prefix. Each library is built
# once: a stamp per library (named after its Debian source version) skips it
# on later runs. nlohmann-json is header-only and copied from Debian's package;
# Emscripten ships uuid.h itself.
# Usage: scripts/web-deps.sh DEPS   (scripts/web.sh calls it with build-web/deps)
# Needs EM_CACHE set to a writable copy of Emscripten's cache (scripts/web.sh).
set -euo pipefail
deps=${1:?usage: web-deps.sh DEPS}
mkdir -p "$deps"
deps=$(cd "$deps" && pwd)
prefix=$deps/prefix
src=$deps/src
jobs=${SLIMETOY_WEB_JOBS:-5}
mkdir -p "$prefix/include" "$prefix/lib" "$src"
export NODE_PATH=/usr/share/nodejs
# CMake's try-runs (type sizes) run under node; emcmake's own node flag breaks node 20.
emulator=(-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node)
flags="-O2"

# Debian's source packages through a private apt configuration: the system's
# own sources with deb-src added, lists kept under DEPS/apt, /etc/apt untouched.
apt_dir=$deps/apt
fetch_sources() {
  local wanted=("$@") missing=()
  for pkg in "${wanted[@]}"; do
    compgen -G "$src/$pkg-*/" >/dev/null || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial"
  local system=/etc/apt/sources.list.d/debian.sources
  if [ -f "$system" ]; then
    sed 's/^Types: deb$/Types: deb deb-src/' "$system" > "$apt_dir/sources/debian.sources"
  else
    grep -h '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > "$apt_dir/sources/debian.list"
  fi
  local opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources"
              -o "Dir::State::Lists=$apt_dir/lists" -o APT::Sandbox::User=root)
  if ! compgen -G "$apt_dir/lists/*Sources*" >/dev/null; then
    echo "web-deps: reading Debian's source lists"
    apt-get "${opts[@]}" update -qq
  fi
  echo "web-deps: fetching Debian sources: ${missing[*]}"
  (cd "$src" && apt-get "${opts[@]}" source -qq "${missing[@]}" >/dev/null)
}

# The unpacked source folder of a Debian source package.
source_dir() {
  local d
  d=$(compgen -G "$src/$1-*/" | head -n 1)
  echo "${d%/}"
}

done_stamp() { [ -f "$deps/stamps/$1" ]; }
stamp() { mkdir -p "$deps/stamps"; touch "$deps/stamps/$1"; }

# Waits for every background compile and fails when one failed (a plain
# `wait` would pack an archive without the objects that did not compile).
wait_all() {
  local failed=0 job
  for job in $(jobs -p); do wait "$job" || failed=1; done
  [ "$failed" -eq 0 ] || { echo "web-deps: a compile failed (above)" >&2; exit 1; }
}

fetch_sources zlib libpng1.6 libjpeg-turbo freetype libsdl2 nettle

# zlib: its plain C files.
if ! done_stamp zlib; then
  d=$(source_dir zlib)
  echo "web-deps: zlib ($d)"
  mkdir -p "$deps/obj/zlib"
  # (not its gz* file functions: nothing here reads or writes .gz files)
  for f in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
    emcc $flags -c "$d/$f.c" -o "$deps/obj/zlib/$f.o" &
  done
  wait_all
  rm -f "$prefix/lib/libz.a"
  emar rcs "$prefix/lib/libz.a" "$deps"/obj/zlib/*.o
  cp "$d/zlib.h" "$d/zconf.h" "$prefix/include/"
  stamp zlib
fi

# libpng: its C files with the prebuilt configuration, no SIMD.
if ! done_stamp libpng; then
  d=$(source_dir libpng1.6)
  echo "web-deps: libpng ($d)"
  cp "$d/scripts/pnglibconf.h.prebuilt" "$d/pnglibconf.h"
  mkdir -p "$deps/obj/png"
  for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite pngwtran pngwutil; do
    emcc $flags -DPNG_ARM_NEON_OPT=0 -DPNG_INTEL_SSE_OPT=0 -I"$prefix/include" -c "$d/$f.c" -o "$deps/obj/png/$f.o" &
  done
  wait_all
  rm -f "$prefix/lib/libpng.a"
  emar rcs "$prefix/lib/libpng.a" "$deps"/obj/png/*.o
  cp "$d/png.h" "$d/pngconf.h" "$d/pnglibconf.h" "$prefix/include/"
  stamp libpng
fi

cmake_lib() {  # name source-dir cmake-options...
  local name=$1 dir=$2
  shift 2
  echo "web-deps: $name ($dir)"
  rm -rf "$deps/obj/$name"
  emcmake cmake -S "$dir" -B "$deps/obj/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    "${emulator[@]}" "$@" > "$deps/obj/$name.configure.log" 2>&1 ||
    { cat "$deps/obj/$name.configure.log" >&2; return 1; }
  ninja -C "$deps/obj/$name" -j "$jobs" install > "$deps/obj/$name.build.log" 2>&1 ||
    { tail -n 40 "$deps/obj/$name.build.log" >&2; return 1; }
}

# wasm32 sizes given: the toolchain's try-run of check_type_size fails under node 20.
if ! done_stamp libjpeg; then
  cmake_lib libjpeg "$(source_dir libjpeg-turbo)" -DWITH_SIMD=0 -DENABLE_SHARED=0 -DWITH_TURBOJPEG=0 \
    -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 \
    -DCMAKE_INSTALL_LIBDIR="$prefix/lib" -DCMAKE_INSTALL_INCLUDEDIR="$prefix/include"
  stamp libjpeg
fi

# FreeType with PNG (colour emoji glyphs are PNG bitmaps) and zlib.
if ! done_stamp freetype; then
  cmake_lib freetype "$(source_dir freetype)" -DBUILD_SHARED_LIBS=OFF \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_PNG=ON -DFT_REQUIRE_ZLIB=ON \
    -DPNG_PNG_INCLUDE_DIR="$prefix/include" -DPNG_LIBRARY="$prefix/lib/libpng.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
  stamp freetype
fi

# SDL2: its own CMake knows Emscripten.
if ! done_stamp sdl2; then
  cmake_lib sdl2 "$(source_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
  stamp sdl2
fi

# nettle: only SHA-1 is used.
if ! done_stamp nettle; then
  d=$(source_dir nettle)
  echo "web-deps: nettle's SHA-1 ($d)"
  mkdir -p "$deps/obj/nettle/nettle" "$prefix/include/nettle"
  printf '#define HAVE_CONFIG_H 1\n#define WORDS_BIGENDIAN 0\n' > "$deps/obj/nettle/config.h"
  for f in sha1 sha1-compress write-be32; do
    emcc $flags -DHAVE_CONFIG_H -I"$deps/obj/nettle" -I"$d" -c "$d/$f.c" -o "$deps/obj/nettle/$f.o"
  done
  rm -f "$prefix/lib/libnettle.a"
  emar rcs "$prefix/lib/libnettle.a" "$deps"/obj/nettle/*.o
  for h in sha1.h sha.h nettle-types.h nettle-meta.h macros.h version.h bignum.h; do
    [ -f "$d/$h" ] && cp "$d/$h" "$prefix/include/nettle/"
  done
  stamp nettle
fi

# nlohmann-json: Debian's headers (header-only).
if ! done_stamp json; then
  cp -r /usr/include/nlohmann "$prefix/include/"
  stamp json
fi
echo "web-deps: libraries ready in $prefix"
