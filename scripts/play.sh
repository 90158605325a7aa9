#!/usr/bin/env bash
# Installs what is missing, builds the game and plays it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DKAIWA_TESTS=OFF -DKAIWA_BENCH=OFF >/dev/null
cmake --build build/release -j "$(nproc)" --target kaiwa
exec build/release/kaiwa play "$@"
