#!/usr/bin/env bash
# Installs what is missing, builds in Release with warnings as errors, runs every test.
# Tests are forced on, so a build folder configured without them is never taken as green.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build=${KAIWA_BUILD_DIR:-build/release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKAIWA_WERROR=ON -DKAIWA_TESTS=ON "$@" >/dev/null
cmake --build "$build" -j "${KAIWA_JOBS:-$(nproc)}"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "${KAIWA_JOBS:-$(nproc)}"
