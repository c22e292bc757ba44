#!/bin/sh
# Runs a test with fs.protected_hardlinks off, as on a machine that lacks the
# protection, and puts the setting back however the test ends.
# Usage: with_hardlinks_unprotected.sh <test> [arguments]
set -eu
setting=/proc/sys/fs/protected_hardlinks
before=$(cat "$setting")
trap 'echo "$before" > "$setting"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
echo 0 > "$setting"
"$@"
