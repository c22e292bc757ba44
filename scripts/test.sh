#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole tree under a
# virtual display, then the Qt-free layers (platform/, helper/) and their
# tests, with the application's tests that need no display nor QML engine
# (tests/app/SanitizedTests.cmake), again, built by clang under
# AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitize/, where
# any report, from a test or from a program it started, fails the run; leaks
# of Qt's own libraries listed in scripts/lsan-qt.supp are let pass. Tests
# labelled root need root (as CI is).
#
#   scripts/test.sh [--plain | --sanitize] [ctest options]
#
# --plain runs the first pass only, --sanitize the second only; ctest options
# narrow whichever passes run, for example: scripts/test.sh --plain -L unit
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/xvfb.sh"

passes=(plain sanitize)
case "${1:-}" in
    --plain) passes=(plain); shift ;;
    --sanitize) passes=(sanitize); shift ;;
esac

"$root/scripts/install-deps.sh"

run_plain() {
    local build="${QUORVEL_BUILD_DIR:-$root/build}"
    QUORVEL_BUILD_DIR="$build" "$root/scripts/build.sh"
    start_virtual_display
    local status=0
    (cd "$build" && ctest --output-on-failure --parallel "$(nproc)" --label-exclude bench "$@") || status=$?
    # The whole pass also leaves the pictures for review; a narrowed one does not.
    if [ "$#" -eq 0 ]; then
        QUORVEL_BUILD_DIR="$build" "$root/scripts/pictures.sh" || status=$?
    fi
    stop_virtual_display
    return "$status"
}

run_sanitized() {
    local build="${QUORVEL_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
    QUORVEL_BUILD_DIR="$build" QUORVEL_SANITIZE=ON "$root/scripts/build.sh"
    # A program started by a test may end on a report its test never reads (a
    # child whose exit status or stderr goes unchecked), so every report goes to
    # a file and the run fails on any file. Programs that drop to another user
    # write there too.
    local reports="$build/sanitizer-reports"
    rm -rf "$reports"
    mkdir -p "$reports"
    chmod 1777 "$reports"
    export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan:log_exe_name=1"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan:log_exe_name=1"
    export LSAN_OPTIONS="suppressions=$root/scripts/lsan-qt.supp:print_suppressions=0"
    local status=0
    (cd "$build" && ctest --output-on-failure --parallel "$(nproc)" -L '^(unit|integration|netns|root)$' "$@") \
        || status=$?
    if [ -n "$(ls -A "$reports")" ]; then
        for report in "$reports"/*; do
            echo "==== $report" >&2
            cat "$report" >&2
        done
        echo "sanitizer reports above: failing the run" >&2
        status=1
    fi
    return "$status"
}

trap stop_virtual_display EXIT INT TERM
for pass in "${passes[@]}"; do
    case "$pass" in
        plain) run_plain "$@" ;;
        sanitize) run_sanitized "$@" ;;
    esac
done
