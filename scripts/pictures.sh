#!/usr/bin/env bash
# Saves pictures of the window's pages, dialogs and components in their
# states for people to review, in <build>/screenshots: the pic_*.qml files
# of tests/qml, run against the fake back end under a virtual display. They
# check nothing (the suites do), so ctest never runs them; the plain test
# pass runs this after its tests. Builds only what the pictures need.
#
#   QUORVEL_BUILD_DIR=<build> scripts/pictures.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEL_BUILD_DIR:-$root/build}"
source "$root/scripts/xvfb.sh"

if [ -z "${DISPLAY:-}" ]; then
    trap stop_virtual_display EXIT INT TERM
    start_virtual_display
fi
cmake --build "$build" --target quorvel_pictures --parallel "${QUORVEL_JOBS:-$(nproc)}"
