#!/usr/bin/env bash
# scripts/run.sh builds what its run starts and nothing else: each target it
# names is one of the build's, the program and sluicer among them, and
# nothing they need is a fuzz target's.
#   run_targets.sh SOURCE_TREE BUILD_DIR
set -euo pipefail
tree="$1"
build="$2"
fail() { echo "FAIL: $*" >&2; exit 1; }

for mode in "" --route; do
    read -r -a targets <<<"$("$tree/scripts/run.sh" --targets $mode)"
    [ "${#targets[@]}" -gt 0 ] || fail "run.sh $mode names no target"
    for wanted in quorvel sluicer sluicer-launch quorvel-service-standin; do
        printf '%s\n' "${targets[@]}" | grep -qx "$wanted" || fail "run.sh $mode does not build $wanted"
    done
    for target in "${targets[@]}"; do
        ninja -C "$build" -t query "$target" >/dev/null 2>&1 || fail "$target is no target of the build"
    done
    commands="$(ninja -C "$build" -t commands "${targets[@]}")"
    [ -n "$commands" ] || fail "ninja lists nothing to build for ${targets[*]}"
    if grep -i fuzz <<<"$commands" | head -n 3 | grep .; then
        fail "run.sh $mode builds fuzz targets (above)"
    fi
done
echo "run.sh builds: $("$tree/scripts/run.sh" --targets --route)"
