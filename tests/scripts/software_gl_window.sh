#!/usr/bin/env bash
# The GPU window on each of Mesa's software rasterizers, on a screen smaller than the window
# (part of it off the screen): the game draws its frames and ends cleanly on both, keeps a
# single-buffered window only on llvmpipe, and says so. On a display without GLX it draws in
# software and says why. Exit 77 (skipped) without xvfb-run or
# where the display's GL is not a software rasterizer.
#   tests/scripts/software_gl_window.sh KAIWA_BINARY
set -euo pipefail
kaiwa=$1
command -v xvfb-run >/dev/null || { echo "no xvfb-run; skipped"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/kaiwa-softgl-XXXXXX")
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAILED: $*"; failed=1; }

# driver, the log line the window's kind is told by
cases=(
  "llvmpipe|the window keeps its pixels"
  "softpipe|the window stays double-buffered"
)
for case in "${cases[@]}"; do
  driver=${case%%|*} said=${case#*|}
  mkdir -p "$work/$driver"
  status=0
  GALLIUM_DRIVER=$driver timeout 60 xvfb-run -a -s '-screen 0 400x600x24' \
    "$kaiwa" --verbose --prefs "$work/$driver/prefs.sqlite" --set renderer=gpu --frames 60 \
    --screenshot-at "40:$work/$driver/shot.png" play >"$work/$driver/log" 2>&1 || status=$?
  if ! grep -q "software rasterizer" "$work/$driver/log"; then
    echo "the display's GL is not a software rasterizer; skipped"
    exit 77
  fi
  [ "$status" = 0 ] || fail "$driver: exit $status: $(grep -m1 -i error "$work/$driver/log")"
  grep -q "X Error" "$work/$driver/log" && fail "$driver: an X error"
  grep -q -- "$said" "$work/$driver/log" || fail "$driver: no \"$said\" in the log"
  [ -s "$work/$driver/shot.png" ] || fail "$driver: no screenshot"
  grep -q "sdl: 60 frames" "$work/$driver/log" || fail "$driver: did not draw its frames"
done

# No GL on the display at all: the window still draws, and the log says why it is not on GL.
mkdir -p "$work/noglx"
status=0
timeout 60 xvfb-run -a -s '-screen 0 400x600x24 -extension GLX' \
  "$kaiwa" --verbose --prefs "$work/noglx/prefs.sqlite" --set renderer=gpu --frames 60 \
  --screenshot-at "40:$work/noglx/shot.png" play >"$work/noglx.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "no GLX: exit $status"
grep -q "render: no GPU renderer" "$work/noglx.log" || fail "no GLX: the fallback is not logged"
[ -s "$work/noglx/shot.png" ] || fail "no GLX: no screenshot"

[ "$failed" = 0 ] && echo "software GL window: ok"
exit "$failed"
