# Sourced by the run and test scripts: starts a virtual display on a free
# number, exports DISPLAY, and stops it when the calling script exits.
start_virtual_display() {
    local display_file
    display_file="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$display_file" &
    QUORVEL_XVFB_PID=$!
    for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
    if [ ! -s "$display_file" ]; then
        echo "Xvfb did not start" >&2
        rm -f "$display_file"
        return 1
    fi
    DISPLAY=":$(head -n1 "$display_file")"
    export DISPLAY
    rm -f "$display_file"
}

stop_virtual_display() {
    [ -n "${QUORVEL_XVFB_PID:-}" ] && kill "$QUORVEL_XVFB_PID" 2>/dev/null || true
}
