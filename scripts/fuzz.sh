#!/usr/bin/env bash
# Runs every fuzz target of the build for SECONDS each (default 600), one
# after another, from its seeds and the corpus the short test runs grew.
# A crash stops the script; the input is kept as BUILD_DIR/fuzz-crashes/<test>-crash-*:
# turn it into a regression test before fixing. PATTERN (a ctest regular
# expression) narrows the run to the targets whose test names match.
#   scripts/fuzz.sh [SECONDS] [BUILD_DIR] [PATTERN]
set -uo pipefail
seconds=${1:-600}
build=$(realpath "${2:-build}")
pattern=${3:-.}
tests=$(cd "$build" && ctest -N -L fuzz -R "$pattern" | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$tests" ] || { echo "no fuzz targets in $build (is clang installed?)" >&2; exit 1; }
mkdir -p "$build/fuzz-crashes"
for test in $tests; do
    # The test's own command line, with the longer time in place of its few seconds.
    command=$(cd "$build" && ctest -V -N -R "^${test}\$" | sed -n 's/^.*Test command: //p')
    command=${command/-max_total_time=5/-max_total_time=$seconds}
    log="$build/fuzz-crashes/${test}.log"
    echo "== ${test}: ${seconds} s"
    if ! (cd "$build" && eval "$command" -artifact_prefix="$build/fuzz-crashes/${test}-" -print_final_stats=1) \
        >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "${test} failed; its log: $log" >&2
        exit 1
    fi
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)' "$log"
done
