#!/usr/bin/env bash
# Builds every library the browser build links, for WebAssembly, from Debian's source packages,
# into one static prefix: scripts/web_libs.sh PREFIX. Run by scripts/web.sh only when PREFIX has
# no finished build (the stamp file), so it costs its minutes once per machine and recipe.
#
# emscripten's own ports download from the internet; everything here comes from the Debian
# archive instead, so the build needs nothing else.
set -euo pipefail

prefix="${1:?usage: web_libs.sh PREFIX}"
jobs="${KAIWA_JOBS:-6}"
work="$prefix.work"
mkdir -p "$prefix/lib" "$prefix/include" "$prefix/stamps" "$work/src"

# emscripten's prebuilt system libraries, copied so nothing outside the prefix is written.
export EM_CACHE="$prefix/emcache"
if [ ! -d "$EM_CACHE" ]; then
  cp -r /usr/share/emscripten/cache "$EM_CACHE.tmp"
  rm -f "$EM_CACHE.tmp/cache.lock"
  mv "$EM_CACHE.tmp" "$EM_CACHE"
fi
export NODE_PATH=/usr/share/nodejs

cd "$work/src"
# A security update's source may be missing from a mirror: the release's own version serves.
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
source_of() {  # source_of PACKAGE [--download-only]
  apt-get source -qq "$@" >/dev/null 2>&1 ||
    { [ -n "$codename" ] && apt-get source -qq "$1/$codename" "${@:2}" >/dev/null 2>&1; } ||
    apt-get source "$@" >&2
}
fetch() {  # fetch PACKAGE DIR_PREFIX: the unpacked source folder's name on stdout
  source_of "$1"
  find . -maxdepth 1 -mindepth 1 -type d -name "$2*" | head -n 1
}
# Each library is built once: a stamp marks it done, so a failed run resumes at the next.
built() { [ -f "$prefix/stamps/$1" ]; }
done_with() { touch "$prefix/stamps/$1"; }

cmake_lib() {  # cmake_lib SOURCE_DIR ARGS...
  local src="$1"
  shift
  emcmake cmake -S "$src" -B "$work/build/$(basename "$src")" -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_POLICY_DEFAULT_CMP0074=NEW "$@" >/dev/null
  cmake --build "$work/build/$(basename "$src")" -j "$jobs" >/dev/null
  cmake --install "$work/build/$(basename "$src")" >/dev/null
}

if ! built sdl2; then
  echo "web libraries: SDL2"
  sdl=$(fetch libsdl2 libsdl2-)
  # The subsystems a page of this game never uses are left out of the download.
  cmake_lib "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF \
    -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_LOCALE=OFF -DSDL_MISC=OFF
  done_with sdl2
fi

if ! built zlib; then
  echo "web libraries: zlib"
  zlib=$(fetch zlib zlib-)
  (cd "$zlib" && emconfigure ./configure --static --prefix="$prefix" >/dev/null &&
    emmake make -j "$jobs" libz.a >/dev/null && cp libz.a "$prefix/lib/" &&
    cp zlib.h zconf.h "$prefix/include/")
  done_with zlib
fi
zlib_args=(-DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include")

if ! built libpng; then
  echo "web libraries: libpng"
  png=$(fetch libpng1.6 libpng1.6-)
  cmake_lib "$png" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=OFF "${zlib_args[@]}"
  done_with libpng
fi

if ! built freetype; then
  echo "web libraries: FreeType"
  ft=$(fetch freetype freetype-)
  # Only what draws the bundled OpenType (CFF) font: the other font formats' drivers stay out.
  cat >"$ft/include/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Driver_ClassRec, cff_driver_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psaux_module_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, pshinter_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
  cmake_lib "$ft" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_BROTLI=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_REQUIRE_ZLIB=ON -DFT_REQUIRE_PNG=ON "${zlib_args[@]}" \
    -DPNG_LIBRARY="$prefix/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$prefix/include"
  done_with freetype
fi

if ! built sdl2_ttf; then
  echo "web libraries: SDL2_ttf"
  ttf=$(fetch libsdl2-ttf libsdl2-ttf-)
  cmake_lib "$ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF \
    -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"
  done_with sdl2_ttf
fi

if ! built sqlite; then
  echo "web libraries: SQLite"
  sqlite=$(fetch sqlite3 sqlite3-)
  (cd "$sqlite" && ./configure --disable-tcl >/dev/null && make sqlite3.c >/dev/null &&
    emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -c sqlite3.c -o sqlite3.o &&
    emar rcs "$prefix/lib/libsqlite3.a" sqlite3.o && cp sqlite3.h "$prefix/include/")
  done_with sqlite
fi

if ! built simdjson; then
  echo "web libraries: simdjson"
  simdjson=$(fetch simdjson simdjson-)
  (cd "$simdjson/singleheader" &&
    em++ -std=c++20 -O2 -Wno-\#pragma-messages -c simdjson.cpp -o simdjson.o &&
    emar rcs "$prefix/lib/libsimdjson.a" simdjson.o && cp simdjson.h "$prefix/include/")
  done_with simdjson
fi

# libunibreak's own source package is gone from the archive; the copy inside efl's source is
# the one used. Only that folder is unpacked from the large tarball.
if ! built libunibreak; then
  echo "web libraries: libunibreak"
  source_of efl --download-only
  tarball=$(ls efl_*.orig.tar.* | head -n 1)
  tar -xf "$tarball" --wildcards '*/src/static_libs/libunibreak/*'
  ub=$(find . -type d -path '*/src/static_libs/libunibreak' | head -n 1)
  objects=()
  for f in unibreakbase unibreakdef linebreak linebreakdata linebreakdef wordbreak graphemebreak \
    emojidef; do
    [ -f "$ub/$f.c" ] || continue
    emcc -O2 -c "$ub/$f.c" -o "$ub/$f.o"
    objects+=("$ub/$f.o")
  done
  emar rcs "$prefix/lib/libunibreak.a" "${objects[@]}"
  cp "$ub"/*.h "$prefix/include/"
  done_with libunibreak
fi

rm -rf "$work"
date -u +%FT%TZ >"$prefix/built"
echo "web libraries: done in $prefix"
