#!/usr/bin/env bash
# Installs the Debian 12 packages vossik needs to build, run and test. Idempotent:
# only missing packages are fetched, so a warm machine returns in a second.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git lld
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libssl-dev openssl libcurl4-openssl-dev libsqlite3-dev sqlite3 libpq-dev postgresql-15
  nlohmann-json3-dev libpugixml-dev libboost1.81-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk fonts-noto-color-emoji
  libfreetype-dev zlib1g-dev libvorbis-dev sox
  xvfb xauth xdg-utils imagemagick librsvg2-bin libx11-dev
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q >/dev/null
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
