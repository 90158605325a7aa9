#!/usr/bin/env bash
# Builds the game in Release and packs the installed tree into a Debian package with CPack:
# build/package/kaiwa_VERSION_ARCH.deb. Install it with `sudo apt install ./build/package/kaiwa_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --play
build=${KAIWA_BUILD_DIR:-build/package}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKAIWA_TESTS=OFF -DKAIWA_BENCH=OFF >/dev/null
cmake --build "$build" -j "${KAIWA_JOBS:-$(nproc)}" --target kaiwa
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/kaiwa_*.deb
