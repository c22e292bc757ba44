#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a virtual display.
# Tests labelled root need root (as CI is); pass ctest options after the script,
# for example: scripts/test.sh -L unit
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEL_BUILD_DIR:-$root/build}"
source "$root/scripts/xvfb.sh"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

trap stop_virtual_display EXIT INT TERM
start_virtual_display

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --label-exclude bench "$@"
