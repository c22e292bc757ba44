#!/usr/bin/env bash
# Configures and builds everything (program, stand-ins, tests) into build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEL_BUILD_DIR:-$root/build}"

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE="${QUORVEL_BUILD_TYPE:-RelWithDebInfo}" \
    -DQUORVEL_BUILD_TESTS=ON >/dev/null
# Two cores may be all there is; ninja's default would start one job more than that.
cmake --build "$build" --parallel "$(nproc)"
