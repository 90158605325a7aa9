#!/usr/bin/env bash
# The veil's blend, compiled with ThreadSanitizer and run: a TSan build of the game (the way its
# threads are checked) must get as far as main. A function picked by the loader at start-up runs
# its chooser before the sanitizer's runtime is set up, and an instrumented chooser crashes
# there. Skipped (77) when the compiler cannot build and run a ThreadSanitizer program.
#   tests/scripts/veil_thread_sanitizer.sh C++_COMPILER
set -euo pipefail
cxx=$1
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kaiwa-tsan-XXXXXX")
trap 'rm -rf "$work"' EXIT
sdl_flags=$(pkg-config --cflags sdl2 2>/dev/null || sdl2-config --cflags 2>/dev/null || true)

echo 'int main() { return 0; }' >"$work/empty.cpp"
if ! "$cxx" -fsanitize=thread "$work/empty.cpp" -o "$work/empty" 2>/dev/null ||
  ! setarch -R "$work/empty" 2>/dev/null; then
  echo "skipped: $cxx cannot build and run a ThreadSanitizer program"
  exit 77
fi

cat >"$work/main.cpp" <<'CPP'
#include <cstdint>
#include <cstdio>

#include "engine/sdl/veil.h"

int main() {
  std::uint32_t pixels[16] = {};
  for (std::uint32_t& p : pixels) p = 0xFF808080u;
  kaiwa::sdl::applyVeil(pixels, 4 * 4, 4, 4, SDL_PIXELFORMAT_ARGB8888, SDL_Color{0, 0, 0, 128});
  if (pixels[0] != 0xFF3F3F3Fu) {
    std::printf("veiled pixel %08x, expected ff3f3f3f\n", static_cast<unsigned>(pixels[0]));
    return 1;
  }
  return 0;
}
CPP
# shellcheck disable=SC2086  # the SDL flags are several words
"$cxx" -std=c++20 -O1 -g -fsanitize=thread -I"$source/src" $sdl_flags \
  "$source/src/engine/sdl/veil.cpp" "$work/main.cpp" -o "$work/veil"
# Without address randomisation: some kernels place the program where TSan's fixed map refuses.
setarch -R "$work/veil"
echo "the veil runs under ThreadSanitizer"
