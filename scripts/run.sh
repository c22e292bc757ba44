#!/usr/bin/env bash
# Builds Quorvel, starts the service stand-in on 127.0.0.1 and opens Quorvel
# against it, signed in to the stand-in's demo account. Everything the script
# started ends when Quorvel closes.
#
#   scripts/run.sh [--route] [QUORVEL ARGUMENTS...]
#   scripts/run.sh --targets [--route]
#
# It builds only what the run starts: the program, its helpers and the
# stand-ins (--targets prints their build targets and does nothing else).
#
# Without --route the stand-in lists three relays of its own on 127.0.0.1,
# with tickets they accept: the routes page measures and ranks them (on
# loopback, a millisecond or less each), and every page can be walked. No
# game runs, so "Conectar" stays off and the page says why. A game of the
# catalogue started by hand is found and selected, and its route goes on
# once the elevation prompt has started sluicer; but these relays answer on
# loopback only, so they carry the game's traffic no further than this
# computer. To watch a route carry a game, use --route.
#
# --route (root only): Quorvel runs on the game host of the route lab, network
# namespaces with relays, a game server and the service stand-in
# (quorvel-route-lab). The game starts once Quorvel is signed in and its
# window up, so the routes page shows the route following it: the game
# detected and selected, the route turned on by itself, the game's server and
# latencies, and the path through the relay.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QUORVEL_BUILD_DIR:-$root/build}"
source "$root/scripts/xvfb.sh"

list_targets=0
if [ "${1:-}" = "--targets" ]; then
    list_targets=1
    shift
fi
route=0
if [ "${1:-}" = "--route" ]; then
    route=1
    shift
    if [ "$list_targets" -eq 0 ] && [ "$(id -u)" -ne 0 ]; then
        echo "run.sh --route makes network namespaces and starts sluicer directly, so it needs root:" >&2
        echo "    sudo $0 --route" >&2
        exit 2
    fi
fi

# The program with the helpers it starts (sluicer through sluicer-launch,
# the update installer) and the stand-ins this script starts; the route lab
# brings its game stand-in along.
targets=(quorvel sluicer sluicer-launch quorvel-install-update quorvel-service-standin quorvel-demo-session)
[ "$route" -eq 1 ] && targets+=(quorvel-route-lab)
if [ "$list_targets" -eq 1 ]; then
    echo "${targets[@]}"
    exit 0
fi

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "${targets[@]}"

# Quorvel on the route lab's game host, signed in to the lab's own service
# stand-in (the demo account, as below); the lab ends with Quorvel.
if [ "$route" -eq 1 ]; then
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        start_virtual_display
        trap stop_virtual_display EXIT
        echo "no display found; Quorvel runs on the virtual display $DISPLAY"
    fi
    mkdir -p "$build/run"
    sign_in_then_run='"$1" || echo "the demo account could not sign in; sign in on the window instead" >&2
shift
exec "$@"'
    code=0
    "$build/tests/doubles/route-lab/quorvel-route-lab" --state-file "$build/run/standin-state.json" \
        --game-after-presence -- \
        sh -c "$sign_in_then_run" sh "$build/tests/doubles/demo-session/quorvel-demo-session" \
        "$build/app/quorvel" "$@" || code=$?
    exit "$code"
fi

work="$(mktemp -d)"
service_pid=""
cleanup() {
    [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
    stop_virtual_display
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The stand-in's accounts and sessions live beside the build, so a session
# saved by one run is still valid in the next.
mkdir -p "$build/run"
"$build/tests/doubles/service/quorvel-service-standin" --url-file "$work/service.url" \
    --state-file "$build/run/standin-state.json" --local-relays 3 >"$work/service.log" 2>&1 &
service_pid=$!
for _ in $(seq 100); do [ -s "$work/service.url" ] && break; sleep 0.1; done
[ -s "$work/service.url" ] || { echo "the service stand-in did not start:" >&2; cat "$work/service.log" >&2; exit 1; }
api_url="$(head -n1 "$work/service.url")"
echo "service stand-in: $api_url"
grep -m1 '^demo account:' "$work/service.log" || true

# Only when no session is saved yet, or the stand-in refuses the saved one:
# the demo account signs in and its session is saved, so Quorvel opens signed
# in. A session the stand-in knows is never replaced.
QUORVEL_API_URL="$api_url" "$build/tests/doubles/demo-session/quorvel-demo-session" \
    || echo "the demo account could not sign in; sign in on the window instead" >&2

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # No desktop: a virtual one keeps Quorvel running (screenshots, machines without a screen).
    start_virtual_display
    echo "no display found; Quorvel runs on the virtual display $DISPLAY"
fi

QUORVEL_API_URL="$api_url" "$build/app/quorvel" "$@"
