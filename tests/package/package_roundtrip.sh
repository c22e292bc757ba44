#!/usr/bin/env bash
# The package from end to end, as root on this very machine: builds it from
# the tree with a key made for this run only, checks it with lintian,
# desktop-file-validate and appstreamcli, installs it with apt, checks the
# owner and mode of every installed file and the polkit action, runs the
# installed sluicer's self-test and the installed program (under the virtual
# display, against the service stand-in), purges it and checks that nothing
# of it is left. Whatever happens, the machine ends as it began: the trap
# purges the package and removes what the test made.
#
#   package_roundtrip.sh SOURCE_TREE SERVICE_STANDIN
set -euo pipefail
tree=$1
standin=$2
work="$(mktemp -d)"
pids=()
installed_here=0

cleanup() {
    local status=$?
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    if [ "$installed_here" = 1 ] && [ -n "$(quorvel_state)" ]; then
        DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quorvel >/dev/null 2>&1 \
            || dpkg --purge quorvel >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
    echo "package test: $*" >&2
    exit 1
}

# The installed program ended by itself with `code`. A start that finds
# another instance asks it to show its window and ends with 0, saying
# nothing: the other one is named when it holds the machine's
# single-instance guard (an abstract socket of this network namespace).
ended_by_itself() {
    local code=$1 holder
    cat "$work/quorvel.log" >&2
    [ "$code" = 0 ] || fail "the installed program ended by itself with $code"
    holder="$(ss -xapH | grep -F '@quorvel.guard/global/Quorvel-SingleInstance ' | grep -o 'pid=[0-9]*' | head -n1 || true)"
    if [ -n "$holder" ]; then
        holder="${holder#pid=}"
        fail "the installed program handed its start over: another running Quorvel (pid $holder, user" \
            "$(stat -c %U "/proc/$holder" 2>/dev/null || echo unknown)) holds this machine's single-instance guard" \
            "and took the start; end it and run this test again"
    fi
    fail "the installed program ended by itself with 0, as a start does that hands over to another running Quorvel"
}

# dpkg's word for quorvel's state; empty when dpkg knows nothing of it.
quorvel_state() {
    local state
    state="$(dpkg-query --show --showformat='${db:Status-Status}' quorvel 2>/dev/null || true)"
    [ "$state" = not-installed ] || echo "$state"
}

[ "$(id -u)" -eq 0 ] || fail "it installs into this machine's /usr: run it as root"
[ -z "$(quorvel_state)" ] || fail "quorvel is on this machine already ($(quorvel_state)); purge it first"

# A key for this run only: neither the tests' key nor a release's.
mkdir -m 0700 "$work/key"
python3 "$tree/tests/doubles/updates/manifest_signer.py" keygen "$work/key" >/dev/null
started=$(date +%s)
package="$(QUORVEL_UPDATE_KEY="$(cat "$work/key/update-key.b64")" "$tree/scripts/package.sh" "$work" | tail -n1)"
echo "package built in $(( $(date +%s) - started )) s: $package"
[ -f "$package" ] || fail "no package was made"
case "$(basename "$package")" in
    quorvel_*_amd64.deb) ;;
    *) fail "unexpected package name $(basename "$package")" ;;
esac

# The boost's game mode needs the game-mode daemon: a user who takes
# recommends gets it with the package.
dpkg-deb -f "$package" Recommends | grep -qw gamemode || fail "the package does not recommend gamemode"

# What the build made, checked by the distribution's own tools.
lintian --fail-on error,warning "$package" || fail "lintian has findings (above)"
dpkg-deb -x "$package" "$work/contents"
desktop-file-validate "$work/contents/usr/share/applications/gg.quorvel.Quorvel.desktop" \
    || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$work/contents/usr/share/metainfo/gg.quorvel.Quorvel.metainfo.xml" \
    || fail "the AppStream metainfo does not validate"

installed_here=1
# Without the recommends: the round trip leaves this machine's packages as it found them.
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$package" >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log" >&2; fail "apt-get install failed"; }
[ "$(quorvel_state)" = installed ] || fail "quorvel is not installed after apt-get install"

# Every installed file and folder: root's, nobody else may write it, no
# links; programs 0755 in /usr/bin and the private folder, the rest 0644.
dpkg -L quorvel | grep -v '^/\.$' >"$work/files"
while IFS= read -r path; do
    [ -L "$path" ] && fail "$path is a symbolic link"
    owner="$(stat -c '%U:%G' "$path")"
    mode="$(stat -c '%a' "$path")"
    [ "$owner" = root:root ] || fail "$path belongs to $owner"
    if [ -d "$path" ]; then
        expected=755
    else
        case "$path" in
            /usr/bin/quorvel | /usr/libexec/quorvel/*) expected=755 ;;
            *) expected=644 ;;
        esac
    fi
    [ "$mode" = "$expected" ] || fail "$path has mode $mode, not $expected"
done <"$work/files"
for program in quorvel-install-update sluicer sluicer-launch; do
    grep -qx "/usr/libexec/quorvel/$program" "$work/files" || fail "$program is not in /usr/libexec/quorvel"
done
# The polkit actions as installed: each names its program's installed path,
# and an active session is asked once for a while (auth_admin_keep).
python3 - /usr/share/polkit-1/actions/gg.quorvel.policy <<'PYTHON' || fail "the polkit actions are not as they should be"
import sys
import xml.etree.ElementTree as tree
expected = {
    "gg.quorvel.route-helper": "/usr/libexec/quorvel/sluicer-launch",
    "gg.quorvel.install-update": "/usr/libexec/quorvel/quorvel-install-update",
}
found = {}
for action in tree.parse(sys.argv[1]).getroot().iter("action"):
    path = [a.text for a in action.iter("annotate") if a.get("key") == "org.freedesktop.policykit.exec.path"]
    active = action.find("defaults/allow_active").text
    found[action.get("id")] = (path[0] if path else None, active, action.find("message").text)
for action, program in expected.items():
    path, active, message = found.get(action, (None, None, None))
    if path != program or active != "auth_admin_keep" or not message:
        sys.exit(f"{action}: exec.path {path}, allow_active {active}, message {message!r}")
PYTHON

# The installed sluicer runs its self-test.
/usr/libexec/quorvel/sluicer --selftest-checksum >"$work/selftest.out" 2>&1 || true
grep -q 'PARSE_OK TCP_OK' "$work/selftest.out" || { cat "$work/selftest.out" >&2; fail "sluicer's self-test"; }

# The installed program starts against the service stand-in and reaches it.
if [ -z "${DISPLAY:-}" ]; then
    source "$tree/scripts/xvfb.sh"
    start_virtual_display
    pids+=("$QUORVEL_XVFB_PID")
fi
"$standin" --url-file "$work/service.url" --state-file "$work/standin.json" >"$work/service.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/service.url" ] && break; sleep 0.1; done
[ -s "$work/service.url" ] || { cat "$work/service.log" >&2; fail "the service stand-in did not start"; }
api_url="$(head -n1 "$work/service.url")"
# Its show channel, a socket named after the user in the temporary folder,
# lives in a temporary folder of its own: a Quorvel of root's running
# elsewhere, even in another network namespace (a route lab), would
# otherwise take the start, and the channel goes with the folder.
mkdir -m 0700 -p "$work/home/run" "$work/tmp"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/home/run" TMPDIR="$work/tmp" QUORVEL_API_URL="$api_url" \
    QUORVEL_LOOPBACK_ONLY=1 QUORVEL_REFERENCE_HOSTS=127.0.0.1,127.0.0.1,127.0.0.1 \
    /usr/bin/quorvel >"$work/quorvel.log" 2>&1 &
quorvel_pid=$!
pids+=("$quorvel_pid")
port="${api_url##*:}"
reached=0
for _ in $(seq 150); do
    kill -0 "$quorvel_pid" 2>/dev/null || break
    if ss -tnp state established "( dport = :$port )" | grep -q "pid=$quorvel_pid,"; then
        reached=1
        break
    fi
    sleep 0.1
done
if ! kill -0 "$quorvel_pid" 2>/dev/null; then
    code=0
    wait "$quorvel_pid" || code=$?
    ended_by_itself "$code"
fi
[ "$reached" = 1 ] || { cat "$work/quorvel.log" >&2; fail "the installed program never reached the stand-in"; }
kill -TERM "$quorvel_pid"
code=0
wait "$quorvel_pid" || code=$?
[ "$code" = 0 ] || { cat "$work/quorvel.log" >&2; fail "the installed program ended with $code on SIGTERM"; }

# Purged, nothing of it is left.
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quorvel >"$work/apt.log" 2>&1 \
    || { cat "$work/apt.log" >&2; fail "apt-get purge failed"; }
installed_here=0
[ -z "$(quorvel_state)" ] || fail "dpkg still knows quorvel after the purge"
while IFS= read -r path; do
    if [ -e "$path" ] && ! [ -d "$path" ]; then
        fail "$path is still there after the purge"
    fi
done <"$work/files"
for folder in /usr/libexec/quorvel /usr/share/doc/quorvel /run/quorvel-update /var/cache/quorvel /var/lib/Quorvel; do
    [ ! -e "$folder" ] || fail "$folder is still there after the purge"
done
echo "package test: built, checked, installed, ran and purged"
