#!/usr/bin/env bash
# Builds the libraries of the web build (SDL2, Bullet, FreeType, simdjson,
# libpng, zlib) for the browser with Debian's emscripten, from Debian's own
# source packages, into a cache folder outside the work tree that every later
# build reuses:
#
#   ${MISSION_GAME_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mission-game-web}
#     src/<package>/     the unpacked source packages (Debian's patches applied)
#     build/<lib>/       the libraries' own build folders
#     prefix/            headers, static libraries and CMake files
#     prefix/.<lib>.done a library that is built (its version inside)
#
# Prints the prefix on its last line. Each library is built once; delete its
# .done file (or the whole cache) to build it anew. Needs the web set-up
# (scripts/setup.sh --web: emscripten, dpkg-dev and the deb-src entry).
set -euo pipefail
cd "$(dirname "$0")/.."
cache="${MISSION_GAME_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mission-game-web}"
prefix="$cache/prefix"
jobs="${WEB_JOBS:-4}"
mkdir -p "$cache/src" "$cache/build" "$prefix/lib" "$prefix/include"
# shellcheck source=scripts/web-env.sh
source scripts/web-env.sh

toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
cflags="-O2"

# Unpacks Debian's source package $1 under src/ once; sets `srcdir`.
fetch() {
  local pkg=$1
  local dir="$cache/src/$pkg"
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get source -q "$pkg" >apt-source.log 2>&1) || {
      echo "build-web-deps: apt-get source $pkg failed (is the deb-src entry there? run scripts/setup.sh --web):" >&2
      tail -5 "$dir/apt-source.log" >&2
      exit 1
    }
    touch "$dir/.unpacked"
  fi
  srcdir=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1)
}

done_already() { [ -f "$prefix/.$1.done" ]; }
mark_done() { basename "$srcdir" >"$prefix/.$1.done"; echo "build-web-deps: $1 built from $(basename "$srcdir")"; }

cmake_build() {  # name source [cmake options...]
  local name=$1 source=$2
  shift 2
  local b="$cache/build/$name"
  rm -rf "$b"
  cmake -S "$source" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$b.configure.log" 2>&1 ||
    { tail -30 "$b.configure.log" >&2; exit 1; }
  cmake --build "$b" -j "$jobs" >"$b.build.log" 2>&1 || { tail -30 "$b.build.log" >&2; exit 1; }
  cmake --install "$b" >"$b.install.log" 2>&1 || { tail -30 "$b.install.log" >&2; exit 1; }
}

# zlib: its own CMake does not configure under emscripten; its sources are
# few and plain C.
if ! done_already zlib; then
  fetch zlib
  b="$cache/build/zlib" && rm -rf "$b" && mkdir -p "$b"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do
    emcc $cflags -DHAVE_UNISTD_H -c "$srcdir/$f.c" -o "$b/$f.o"
  done
  emar rcs "$prefix/lib/libz.a" "$b"/*.o
  cp "$srcdir/zlib.h" "$srcdir/zconf.h" "$prefix/include/"
  mark_done zlib
fi

if ! done_already libpng; then
  fetch libpng1.6
  cmake_build libpng "$srcdir" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF \
    -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DSKIP_INSTALL_PROGRAMS=ON
  mark_done libpng
fi

if ! done_already freetype; then
  fetch freetype
  # Its gzip module on the zlib above: left to itself it builds a copy of
  # zlib of its own, whose symbols then clash with libpng's zlib at the link.
  cmake_build freetype "$srcdir" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  mark_done freetype
fi

if ! done_already sdl2; then
  fetch libsdl2
  cmake_build sdl2 "$srcdir" -DSDL_STATIC=ON -DSDL_SHARED=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
    -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
  mark_done sdl2
fi

if ! done_already bullet; then
  fetch bullet
  # The three libraries the game uses, in single precision as on the desktop.
  cmake_build bullet "$srcdir" -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
    -DINSTALL_LIBS=ON -DBUILD_BULLET3=OFF
  mark_done bullet
fi

# simdjson: Debian's package ships only the header; the amalgamated source
# builds as one file.
if ! done_already simdjson; then
  fetch simdjson
  b="$cache/build/simdjson" && rm -rf "$b" && mkdir -p "$b"
  em++ -std=c++17 $cflags -c "$srcdir/singleheader/simdjson.cpp" -o "$b/simdjson.o"
  emar rcs "$prefix/lib/libsimdjson.a" "$b/simdjson.o"
  cp "$srcdir/singleheader/simdjson.h" "$prefix/include/"
  mark_done simdjson
fi

# GLM is headers only: the desktop's own copy (libglm-dev) serves.
if [ ! -f "$prefix/include/glm/glm.hpp" ]; then
  [ -f /usr/include/glm/glm.hpp ] || { echo "build-web-deps: no GLM (apt-get install libglm-dev)" >&2; exit 1; }
  cp -r /usr/include/glm "$prefix/include/"
fi

echo "$prefix"
