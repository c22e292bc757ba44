#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a virtual display.
# Tests labelled root need root (as CI is); pass ctest options after the script,
# for example: scripts/test.sh -L unit
#
# scripts/test.sh --sanitize builds the Qt-free layers and their tests under
# AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/ and runs
# them there; any report, from a test or from a program it started, fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/xvfb.sh"

sanitize=0
if [ "${1:-}" = --sanitize ]; then
    sanitize=1
    shift
fi

"$root/scripts/install-deps.sh"

if [ "$sanitize" -eq 1 ]; then
    build="${QUORVEL_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
    QUORVEL_BUILD_DIR="$build" QUORVEL_SANITIZE=ON "$root/scripts/build.sh"
    # A program started by a test may end on a report its test never reads (a
    # child whose exit status or stderr goes unchecked), so every report goes to
    # a file and the run fails on any file. Programs that drop to another user
    # write there too.
    reports="$build/sanitizer-reports"
    rm -rf "$reports"
    mkdir -p "$reports"
    chmod 1777 "$reports"
    export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan:log_exe_name=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan:log_exe_name=1"
    cd "$build"
    status=0
    ctest --output-on-failure --parallel "$(nproc)" -L '^(unit|integration|netns|root)$' "$@" || status=$?
    if [ -n "$(ls -A "$reports")" ]; then
        for report in "$reports"/*; do
            echo "==== $report" >&2
            cat "$report" >&2
        done
        echo "sanitizer reports above: failing the run" >&2
        status=1
    fi
    exit "$status"
fi

build="${QUORVEL_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"

trap stop_virtual_display EXIT INT TERM
start_virtual_display

cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --label-exclude bench "$@"
