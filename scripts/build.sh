#!/usr/bin/env bash
# Configures and builds everything (program, stand-ins, tests) into build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEL_BUILD_DIR:-$root/build}"

# Let ccache reuse objects across clones of the tree in other folders.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE="${QUORVEL_BUILD_TYPE:-RelWithDebInfo}" \
    -DQUORVEL_BUILD_TESTS=ON >/dev/null
# Two cores may be all there is; ninja's default would start one job more than that.
cmake --build "$build" --parallel "$(nproc)"
