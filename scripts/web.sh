#!/usr/bin/env bash
# The game in a browser: installs the tools from Debian, builds the libraries for WebAssembly
# once into a cache folder outside the clone, builds the game into build/web/site/ and serves it
# on a loopback port it prints.
#   bash scripts/web.sh              build, then serve until interrupted
#   bash scripts/web.sh --build-only build and stop
# KAIWA_WEB_CACHE overrides where the built libraries live.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build_only=0
for arg in "$@"; do
  case "$arg" in
    --build-only) build_only=1 ;;
    *) echo "web.sh: unknown option '$arg' (only --build-only)" >&2; exit 2 ;;
  esac
done

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# apt-get source needs deb-src lines for Debian's own suites (other repositories may publish
# no sources, and apt-get update would fail on them).
if ! grep -rqs '^Types:.*deb-src\|^deb-src ' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "web.sh: adding deb-src entries for apt-get source"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $sudo tee /etc/apt/sources.list.d/kaiwa-debian-src.sources >/dev/null
  fi
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb .*(debian|ubuntu)' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $sudo tee /etc/apt/sources.list.d/kaiwa-src.list >/dev/null
  fi
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
fi
bash scripts/setup.sh --with emscripten node-acorn chromium fonttools python3-websockets \
  brotli dpkg-dev xz-utils tcl kanjidic

export NODE_PATH=/usr/share/nodejs
# The recipe's own text keys the cache: a changed recipe builds the libraries again.
key=$(sha256sum scripts/web_libs.sh | cut -c1-12)
cache="${KAIWA_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kaiwa-web}"
prefix="$cache/libs-$key"
if [ ! -f "$prefix/built" ]; then
  echo "web.sh: building the libraries into $prefix (once; several minutes)"
  mkdir -p "$cache"
  bash scripts/web_libs.sh "$prefix"
fi
export EM_CACHE="$prefix/emcache"

python3 tools/make_font_subset.py content build/web/font/kaiwa-jp.otf

emcmake cmake -S . -B build/web/cmake -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release \
  -DKAIWA_WERROR=ON -DKAIWA_WEB_PREFIX="$prefix" -DKAIWA_WEB_FONT="$root/build/web/font" \
  -DKAIWA_WEB_SITE="$root/build/web/site" >/dev/null
cmake --build build/web/cmake -j "${KAIWA_JOBS:-6}" --target kaiwa_web_site

echo "web.sh: built build/web/site"
[ "$build_only" = 1 ] && exit 0
exec python3 tools/web_serve.py build/web/site
