#!/usr/bin/env bash
# Installs the Debian packages the project needs. Idempotent: prints nothing and touches
# nothing when all packages are already there.
#   scripts/setup.sh                 everything: building, playing, tests, packaging, benchmarks
#   scripts/setup.sh --play          only what building and playing the game need
#   scripts/setup.sh --with PKG...   everything, plus the tools one script needs
set -euo pipefail

# Building and playing.
packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  libpng-dev libfontconfig-dev fontconfig fonts-noto-cjk libunibreak-dev
  libcurl4-openssl-dev ca-certificates libsimdjson-dev libsqlite3-dev
  libcpp-httplib-dev libcli11-dev libnotify4
)
# Tests, packaging, benchmarks and fuzzing.
developer=(
  git libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool python3
  clang libclang-rt-14-dev clang-format
  desktop-file-utils appstream nginx-light dbus-daemon python3-dbus python3-gi
)

case "${1:-}" in
  --play) ;;
  --with) shift; packages+=("${developer[@]}" "$@") ;;
  "") packages+=("${developer[@]}") ;;
  *) echo "usage: scripts/setup.sh [--play | --with PACKAGE...]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# The CJK font must be visible to fontconfig before the first run.
fc-cache -f >/dev/null 2>&1 || true
