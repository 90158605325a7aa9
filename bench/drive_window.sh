#!/bin/sh
# Starts a window program, clicks it from the title to the stage select and back CYCLES
# times (1.5 s apart), and ends it: one whole run whose CPU time and peak memory an outside
# timer can take, the game and the floor (kaiwa_window_floor --fps 60) alike.
#
#   xvfb-run -a farm-bench -n 3 -- bench/drive_window.sh 4 build/release/kaiwa play \
#       --vs 'bench/drive_window.sh 4 build/release/kaiwa_window_floor --fps 60'
set -eu
cycles=$1
shift
"$@" >/dev/null 2>&1 &
pid=$!
sleep 3  # the game loads its data and fades in the title first
window=$(xdotool search --onlyvisible --name '^Kaiwa$' | head -n 1)
i=0
while [ "$i" -lt "$cycles" ]; do
  xdotool mousemove --window "$window" 225 410 click 1
  sleep 1.5
  xdotool mousemove --window "$window" 225 700 click 1
  sleep 1.5
  i=$((i + 1))
done
kill -TERM "$pid"
wait "$pid" || true
