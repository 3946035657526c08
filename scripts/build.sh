#!/usr/bin/env bash
# Configures and builds vossik into a build folder (default: build).
#   scripts/build.sh [BUILD_DIR] [extra cmake arguments...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
shift || true
"$here/scripts/install-deps.sh"
jobs="${VOSSIK_JOBS:-$(nproc)}"
# ccache keys on paths relative to the checkout, so a fresh clone reuses earlier compiles.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$here}"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$here" -B "$build" -G Ninja "$@" >/dev/null
elif [ $# -gt 0 ]; then
  cmake -S "$here" -B "$build" "$@" >/dev/null
fi
cmake --build "$build" -j "$jobs"
