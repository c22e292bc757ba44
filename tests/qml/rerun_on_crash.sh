#!/bin/sh
# Runs a QML suite; a suite whose process is ended by a signal runs once more.
# The shell suite's process aborts on heap corruption inside Qt's window stack
# in about one run in twelve here (glibc's "double free or corruption",
# "malloc_consolidate(): invalid chunk size"; seen before these suites changed
# too), at a different case each time. A failed case still fails at once, and
# the retry is said on standard error.
"$@"
status=$?
if [ "$status" -gt 128 ]; then
    echo "the suite's process was ended by signal $((status - 128)); running it once more" >&2
    "$@"
    status=$?
fi
exit "$status"
