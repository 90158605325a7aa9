#!/usr/bin/env bash
# The build installed into a scratch prefix: the program finds its content there from any
# folder, answers --version, plays headless from "/"; the desktop entry and the AppStream
# metadata pass their validators (each skipped when its validator is missing).
#   tests/scripts/installed_program.sh BUILD_DIR
set -euo pipefail
build=$1
source=$(cd "$(dirname "$0")/../.." && pwd)
prefix=$(mktemp -d "${TMPDIR:-/tmp}/kaiwa-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
failed=0
check() {
  local what=$1
  shift
  if "$@" >"$prefix/out.txt" 2>&1; then
    echo "ok: $what"
  else
    echo "FAILED: $what"; cat "$prefix/out.txt"; failed=1
  fi
}
for f in bin/kaiwa share/kaiwa/settings.json share/kaiwa/Resources/Scenes/Main.json \
         share/applications/com.example.Kaiwa.desktop share/metainfo/com.example.Kaiwa.metainfo.xml \
         share/icons/hicolor/48x48/apps/com.example.Kaiwa.png share/icons/hicolor/512x512/apps/com.example.Kaiwa.png; do
  check "installs $f" test -f "$prefix/$f"
done
# The content is found beside the program, never through the source folder compiled in
# (a Debug build still names its source files, in its assertions).
check "no content path compiled in" bash -c "! strings '$prefix/bin/kaiwa' | grep -qF '$source/content'"
export HOME="$prefix/home"
check "--version from /" bash -c "cd / && '$prefix/bin/kaiwa' --version | grep -qx 'kaiwa [0-9.]*'"
check "plays headless from /" bash -c "cd / && '$prefix/bin/kaiwa' play --headless --frames 30"
if command -v desktop-file-validate >/dev/null; then
  check "desktop entry valid" desktop-file-validate "$prefix/share/applications/com.example.Kaiwa.desktop"
fi
if command -v appstreamcli >/dev/null; then
  check "AppStream metadata valid" appstreamcli validate --no-net \
    "$prefix/share/metainfo/com.example.Kaiwa.metainfo.xml"
fi
exit $failed
