#!/usr/bin/env bash
# The monkey's long runs: random taps, drags and releases over the real game for a million
# frames (or the first argument), seeded by the second argument, in the same sanitizer build
# as CI (AddressSanitizer, UndefinedBehaviorSanitizer): once on its own, once taking turns with
# the autoplay bot (which leads it into the ending and game over). Prints each run's summary
# line: frames, presses, findings, the scenes and overlays it reached; exits non-zero on any
# finding.
#
#   bash scripts/monkey.sh [frames] [seed]
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-1000000}
seed=${2:-1}
build=${KAIWA_BUILD_DIR:-build/asan}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DKAIWA_SANITIZE=ON -DKAIWA_BENCH=OFF -DKAIWA_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target kaiwa_tests
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
start=$(date +%s)
KAIWA_MONKEY_FRAMES=$frames KAIWA_MONKEY_SEED=$seed "$build/kaiwa_tests" \
  --gtest_filter='Monkey.RandomTapsAndDragsLeaveTheGameConsistent:Monkey.TurnsWithTheAutoplayBotReachEveryScene' --gtest_brief=1
echo "monkey: $frames frames, seed $seed, $(( $(date +%s) - start )) s under the sanitizers"
