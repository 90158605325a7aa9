#!/usr/bin/env bash
# Installs what playing needs, builds the game (no tests) in its own folder and plays it in a
# window. The tests build in build/release (scripts/test.sh), so the two never share a cache.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --play
cmake -S . -B build/play -DCMAKE_BUILD_TYPE=Release -DKAIWA_TESTS=OFF -DKAIWA_BENCH=OFF >/dev/null
cmake --build build/play -j "${KAIWA_JOBS:-$(nproc)}" --target kaiwa
exec build/play/kaiwa play "$@"
