#!/usr/bin/env bash
# Runs a command on the display given in DISPLAY, or on a virtual one of its
# own when there is none.
set -euo pipefail
source "$(dirname "$0")/../scripts/xvfb.sh"
if [ -z "${DISPLAY:-}" ]; then
    start_virtual_display
    trap stop_virtual_display EXIT
fi
"$@"
