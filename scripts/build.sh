#!/usr/bin/env bash
# Configures and builds everything (program, stand-ins, tests) into build/;
# with QUORVEL_SANITIZE=ON, the Qt-free layers and their tests only, under the
# sanitizers (give that build a folder of its own with QUORVEL_BUILD_DIR).
# Given target names, it builds only those and what they need.
#   scripts/build.sh [TARGET...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEL_BUILD_DIR:-$root/build}"

# Let ccache reuse objects across clones of the tree in other folders.
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

# The sanitized build uses clang: GCC 12's UndefinedBehaviorSanitizer ignores
# log_path, and the test run collects every report from files.
compiler=()
[ "${QUORVEL_SANITIZE:-OFF}" = ON ] && compiler=(-DCMAKE_CXX_COMPILER=clang++-14)
# The plain build builds the benchmarks too, so that none rots unseen; they
# run only on demand (label bench, left out of the test passes).
bench=ON
[ "${QUORVEL_SANITIZE:-OFF}" = ON ] && bench=OFF
cmake -S "$root" -B "$build" -G Ninja "${compiler[@]}" \
    -DCMAKE_BUILD_TYPE="${QUORVEL_BUILD_TYPE:-RelWithDebInfo}" \
    -DQUORVEL_BUILD_TESTS=ON -DQUORVEL_SANITIZE="${QUORVEL_SANITIZE:-OFF}" \
    -DQUORVEL_BUILD_BENCH="${QUORVEL_BUILD_BENCH:-$bench}" >/dev/null
# Two cores may be all there is; ninja's default would start one job more than that.
targets=()
[ "$#" -gt 0 ] && targets=(--target "$@")
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
