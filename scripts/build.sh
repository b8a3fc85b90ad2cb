#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh [BUILD_DIR] [extra cmake args...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/install-deps.sh"
build=${1:-$root/build}
# Clones in other folders share one compiler cache: paths are hashed relative to the root.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
shift || true
cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
# TV_BUILD_TARGET builds one target (and what it needs) instead of everything.
cmake --build "$build" -j "$(nproc)" ${TV_BUILD_TARGET:+--target "$TV_BUILD_TARGET"}
