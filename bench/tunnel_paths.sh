#!/usr/bin/env bash
# sluicer's data path against wireguard-go, all in one run: one topology of
# network namespaces (router, exit relay, two entry relays, server, all on
# 198.18.0.0/15) with one game host per path:
#   direct          the game's datagrams straight to the server
#   exit            sluicer on its game host, tunnel to the exit relay
#   exit+2          the same with two entry relays (every datagram by three paths)
#   frame           sluicer with its frame engine (--engine ndis), tunnel to the exit relay
#   wireguard-go    a wireguard-go interface on its game host and one in the exit
#                   relay's namespace, the server's address routed into it
#   floor           the floor of `exit`: the same NFQUEUE capture and the same hop
#                   through a relay in the exit relay's namespace, with programs
#                   that only pass the datagram on (bench_tunnel_paths_floor)
#   floor+2         the floor of `exit+2`: every datagram sent three times, to
#                   that relay and through two pass-on relays in the entry
#                   relays' namespaces; the relay passes on the first copy
#   floor-frame     the floor of `frame`: the same tc redirect into a capture TAP
# For each: one-way latency p50/p99 at 128 Hz with 100 and 1200 byte payloads,
# all paths sampled in the same seconds (this machine is shared, and a path
# measured a minute after another meets other load), then the highest
# loss-free rate with 100 byte payloads, one path at a time. Measured by
# bench_tunnel_paths_probe. Prints the figures, the latency each path adds to
# the direct one, and whether sluicer meets its targets against wireguard-go.
# Last, for `exit` and `frame`: sluicer killed outright while the game sends at
# 1 kHz, and how long the game's datagrams are lost before they go direct.
# Over the latency runs, the processor time (user + system) of sluicer, of both
# ends of wireguard-go, of the relay stand-ins and of the floor's programs, per
# datagram carried. Every sluicer figure is also given as a ratio to its
# floor's, and judged against it.
#
#   bench/tunnel_paths.sh --sluicer PATH --probe PATH --node PATH [--floor PATH] [--seconds S]
#       [--step-ms MS] [--searches N] [--logs DIR] [--nice N] [--load] [--no-realtime]
#       [--realtime-relays] [--perf DIR] [--compare PATH]
#
# --logs keeps every program's output, the probe's steps and every latency
# sample (one line a datagram: size, path, sequence, µs) in DIR. Every
# program on a path (sluicer, the relays, wireguard-go, the probe) runs at
# niceness N, -20 unless told: on a machine busy with other work, a path's
# latency is otherwise mostly the time its threads wait for a processor.
# --load adds one busy process per CPU at ordinary priority; --no-realtime
# starts sluicer without the right to real-time scheduling;
# --realtime-relays runs the relay stand-ins in SCHED_FIFO (wireguard-go's
# ends stay as they are), which takes their wake-ups out of sluicer's tail to
# show what sluicer itself adds: not a row to judge the targets by.
# --floor is bench_tunnel_paths_floor, by default beside the probe. The floor's
# forwarders wait in SCHED_FIFO as sluicer's capture threads do (not with
# --no-realtime); its relays are scheduled as the relay stand-ins are.
# --perf DIR records `perf record -g` of each sluicer and of its floor's
# forwarder, over the latency runs and over the rate searches apart
# (DIR/NAME.latency.data, DIR/NAME.rate.data).
# --compare PATH runs another sluicer (a build before or after a change) on
# paths `exit-cmp`, `exit+2-cmp` and `frame-cmp`, each on a game host of its
# own, in the same run and the same seconds as `exit`, `exit+2` and `frame`:
# its figures beside theirs, as a ratio, without the drift of the machine
# between two runs.
#
# Needs root, ip, wg and wireguard-go (scripts/install-deps.sh). Everything it
# makes (namespaces, the benchmark's user, its processes, wireguard-go's
# sockets, a temporary folder) goes again at the end, whatever happens; a run
# killed outright is swept up by the next one.
set -euo pipefail

sluicer="" probe="" node="" floor="" perf_dir="" compare="" seconds=4 step_ms=500 searches=3 logs="" niceness=-20 load=0 realtime=1 relay_sched=()
while [ $# -gt 0 ]; do
  case "$1" in
    --load) load=1; shift ;;
    --no-realtime) realtime=0; shift ;;
    --realtime-relays) relay_sched=(chrt -f 1); shift ;;
    --logs) logs=$2; shift 2 ;;
    --nice) niceness=$2; shift 2 ;;
    --sluicer) sluicer=$2; shift 2 ;;
    --probe) probe=$2; shift 2 ;;
    --node) node=$2; shift 2 ;;
    --floor) floor=$2; shift 2 ;;
    --perf) perf_dir=$2; shift 2 ;;
    --compare) compare=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --step-ms) step_ms=$2; shift 2 ;;
    --searches) searches=$2; shift 2 ;;
    *) echo "unknown option $1" >&2; exit 2 ;;
  esac
done
if [ -z "$sluicer" ] || [ -z "$probe" ] || [ -z "$node" ]; then
  echo "usage: $0 --sluicer PATH --probe PATH --node PATH [--floor PATH] [--seconds S] [--step-ms MS] [--searches N] [--logs DIR] [--nice N] [--load] [--no-realtime] [--realtime-relays] [--perf DIR] [--compare PATH]" >&2
  exit 2
fi
[ -n "$floor" ] || floor=$(dirname "$probe")/bench_tunnel_paths_floor
[ -x "$floor" ] || { echo "no floor program at $floor (--floor PATH)" >&2; exit 2; }
[ -z "$compare" ] || [ -x "$compare" ] || { echo "no sluicer to compare at $compare" >&2; exit 2; }
[ "$(id -u)" -eq 0 ] || { echo "the benchmark needs root (namespaces, sluicer)" >&2; exit 2; }
for tool in ip wg wireguard-go useradd userdel setpriv iptables-restore tc chrt; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/install-deps.sh" >&2; exit 2; }
done

tag="qvb$$"
roles=(gdirect gexit gentries gwg gframe gfloor gfloor2 gfloorf router exit entry1 entry2 server)
# With --compare, the other build's paths and their game hosts.
cmp_labels=()
declare -A cmp_host_of=([exit-cmp]=gexitcmp [exit+2-cmp]=gentriescmp [frame-cmp]=gframecmp)
if [ -n "$compare" ]; then
  cmp_labels=(exit-cmp exit+2-cmp frame-cmp)
  roles+=(gexitcmp gentriescmp gframecmp)
fi
server_address=198.18.5.2
server_port=27015
wg_dir=/var/run/wireguard
work=""
started=()

ns() { echo "$tag-$1"; }
in_ns() { local role=$1; shift; ip netns exec "$(ns "$role")" "$@"; }

# --- tearing down --------------------------------------------------------------

# Namespaces, users and wireguard-go sockets of a run whose process is gone.
sweep_leftovers() {
  local name pid
  for name in $(ip netns list | awk '{print $1}' | grep -E '^qvb[0-9]+-' || true); do
    pid=${name#qvb}; pid=${pid%%-*}
    kill -0 "$pid" 2>/dev/null || ip netns del "$name" 2>/dev/null || true
  done
  for name in $(getent passwd | cut -d: -f1 | grep -E '^qvb[0-9]+$' || true); do
    kill -0 "${name#qvb}" 2>/dev/null || userdel "$name" 2>/dev/null || true
  done
  for name in "$wg_dir"/qvb[gx][0-9]*.sock; do
    [ -e "$name" ] || continue
    pid=$(basename "$name" .sock); pid=${pid#qvb?}
    kill -0 "$pid" 2>/dev/null || rm -f "$name"
  done
}

# SIGTERM, and SIGKILL for a process that is still there five seconds later.
end_process() {
  local pid=$1 i
  kill -TERM "$pid" 2>/dev/null || return 0
  for i in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

stop_started() {
  local pid
  for pid in "${started[@]}"; do
    end_process "$pid"
  done
  started=()
}

cleanup() {
  local code=$?
  trap - EXIT INT TERM
  stop_started
  local role
  for role in "${roles[@]}"; do
    ip netns del "$(ns "$role")" 2>/dev/null || true
  done
  rm -f "$wg_dir/qvbg$$.sock" "$wg_dir/qvbx$$.sock"
  if getent passwd "$tag" >/dev/null; then
    until userdel "$tag" 2>/dev/null || ! getent passwd "$tag" >/dev/null; do sleep 0.1; done
  fi
  if [ -n "$work" ]; then
    if [ -n "$logs" ]; then
      mkdir -p "$logs"
      find "$work" -maxdepth 1 -type f ! -name '*.key' ! -name 'config-*' ! -name secret -exec cp {} "$logs" \;
    fi
    rm -rf "$work"
  fi
  exit "$code"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fail() {
  echo "tunnel_paths: $*" >&2
  exit 1
}

# Waits until the file has a line matching the pattern (up to 20 s); prints it.
await_line() {
  local file=$1 pattern=$2 pid=${3:-} i
  for i in $(seq 200); do
    if grep -qE "$pattern" "$file" 2>/dev/null; then
      grep -m1 -E "$pattern" "$file"
      return 0
    fi
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
      return 1
    fi
    sleep 0.1
  done
  return 1
}

# --- the topology --------------------------------------------------------------

# A leaf namespace's link to the router: the leaf is .2, the router .1.
link_to_router() {
  local role=$1 subnet=$2
  ip -n "$(ns router)" link add "v$role" type veth peer name vr netns "$(ns "$role")"
  ip -n "$(ns router)" addr add "$subnet.1/24" dev "v$role"
  ip -n "$(ns "$role")" addr add "$subnet.2/24" dev vr
  ip -n "$(ns router)" link set "v$role" up
  ip -n "$(ns "$role")" link set vr up
  ip -n "$(ns "$role")" route add default via "$subnet.1"
}

build_topology() {
  local role
  for role in "${roles[@]}"; do
    ip netns add "$(ns "$role")"
    ip -n "$(ns "$role")" link set lo up
  done
  in_ns router sysctl -qw net.ipv4.ip_forward=1
  link_to_router gdirect 198.18.1
  link_to_router exit 198.18.2
  link_to_router entry1 198.18.3
  link_to_router entry2 198.18.4
  link_to_router server 198.18.5
  link_to_router gexit 198.18.6
  link_to_router gentries 198.18.7
  link_to_router gwg 198.18.8
  link_to_router gframe 198.18.9
  link_to_router gfloor 198.18.10
  link_to_router gfloor2 198.18.11
  link_to_router gfloorf 198.18.12
  if [ -n "$compare" ]; then
    link_to_router gexitcmp 198.18.13
    link_to_router gframecmp 198.18.14
    link_to_router gentriescmp 198.18.15
  fi
}

# The benchmark's own user, home in the temporary folder: sluicer takes its
# run folder from the account of the application's process, and captures
# only that account's sockets, so the probe's games send from sockets of
# this user's too.
make_user() {
  mkdir -p "$work/home"
  local i
  for i in $(seq 50); do
    useradd --no-create-home --home-dir "$work/home" --shell /usr/sbin/nologin "$tag" 2>/dev/null && break
    sleep 0.1 # another useradd holds the lock of the password file
  done
  getent passwd "$tag" >/dev/null || fail "useradd $tag failed"
  chown "$tag:" "$work/home"
  chmod 0700 "$work/home"
}

# --- relays, the application and sluicer --------------------------------------

# The processes whose processor time the probe measures, by name.
declare -A cpu_pids

# Background jobs are started through nice and ip(8), which both exec the
# program, and never through a function, so that $! is the program's own
# pid. Sets relay_port.
start_relay() {
  local role=$1 address=$2 kind=$3
  "${relay_sched[@]}" nice -n "$niceness" ip netns exec "$(ns "$role")" "$work/bin/node" relay --role "$kind" --address "$address" \
    --secret-file "$work/secret" >"$work/$role.out" 2>"$work/$role.err" &
  started+=($!)
  cpu_pids[relay-$role]=$!
  local line
  line=$(await_line "$work/$role.out" '^relay [0-9]+$' $!) || fail "the $role relay did not start: $(cat "$work/$role.err")"
  relay_port=${line#relay }
}

# Starts the application with the configuration for the given entries (its
# session keys in a file only root reads; the application gets it on standard
# input), then sluicer on the game host, and waits for READY.
declare -A sluicer_pids status_files
declare -A engine_of=([frame]=ndis)
start_sluicer() {
  local label=$1 role=$2; shift 2
  (umask 077; "$work/bin/node" config --secret-file "$work/secret" --exit "198.18.2.2:$exit_port" "$@" \
    >"$work/config-$label")
  setpriv --reuid "$tag" --regid "$tag" --clear-groups "$work/bin/node" app \
    <"$work/config-$label" >"$work/app-$label.out" 2>"$work/app-$label.err" &
  local app_pid=$!
  started+=("$app_pid")
  await_line "$work/app-$label.out" '^listening$' "$app_pid" >/dev/null \
    || fail "the application did not start: $(cat "$work/app-$label.err")"
  local pipe stats
  pipe=$(grep -m1 '^pipe ' "$work/app-$label.out" | cut -d' ' -f2-)
  status_files[$label]=$(grep -m1 '^status ' "$work/app-$label.out" | cut -d' ' -f2-)
  stats=$(grep -m1 '^stats ' "$work/app-$label.out" | cut -d' ' -f2-)
  # A -cmp path is its path's twin, run by the compared build.
  local engine=() binary=sluicer
  [ -z "${engine_of[${label%-cmp}]:-}" ] || engine=(--engine "${engine_of[${label%-cmp}]}")
  [[ $label != *-cmp ]] || binary=sluicer-cmp
  # Without the right to real-time scheduling sluicer's waiting threads stay
  # in time sharing: the comparison row for that lever.
  local limits=()
  [ "$realtime" = 1 ] || limits=(setpriv --bounding-set -sys_nice)
  nice -n "$niceness" "${limits[@]}" ip netns exec "$(ns "$role")" "$work/bin/$binary" "${engine[@]}" --pipe "$pipe" --ranges 27015-27030 \
    --status-file "${status_files[$label]}" --stats-file "$stats" --parent-pid "$app_pid" \
    >"$work/sluicer-$label.out" 2>"$work/sluicer-$label.err" &
  local sluicer_pid=$!
  started+=("$sluicer_pid")
  sluicer_pids[$label]=$sluicer_pid
  await_line "$work/sluicer-$label.out" '^READY$' "$sluicer_pid" >/dev/null \
    || fail "sluicer did not reach READY ($label): $(cat "$work/sluicer-$label.err")"
}

# STOP in the status file, as the application stops it. A sluicer that has
# not ended ten seconds later is reported and left to the end of the run.
stop_sluicer() {
  local label=$1 pid=${sluicer_pids[$1]} i
  printf STOP >"${status_files[$label]}"
  for i in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "sluicer ($label) did not stop within 10 s of STOP" >&2
    return 0
  fi
  wait "$pid" || echo "sluicer ($label) ended with $?: $(tail -n 2 "$work/sluicer-$label.err" | tr '\n' ' ')" >&2
}

# --- wireguard-go --------------------------------------------------------------

start_wireguard_go() {
  local role=$1 name=$2
  nice -n "$niceness" ip netns exec "$(ns "$role")" wireguard-go -f "$name" >"$work/$name.log" 2>&1 &
  started+=($!)
  cpu_pids[wireguard-go-$role]=$!
  local i
  for i in $(seq 100); do
    [ -S "$wg_dir/$name.sock" ] && return 0
    sleep 0.05
  done
  fail "wireguard-go $name did not start: $(cat "$work/$name.log")"
}

# The game host's interface takes the server's address; the exit relay's
# hands the decrypted datagrams to its namespace, which forwards them on.
set_up_wireguard() {
  local game_if=qvbg$$ exit_if=qvbx$$
  (umask 077; wg genkey >"$work/wg-game.key"; wg genkey >"$work/wg-exit.key")
  start_wireguard_go gwg "$game_if"
  start_wireguard_go exit "$exit_if"
  in_ns gwg wg set "$game_if" private-key "$work/wg-game.key" listen-port 51820 \
    peer "$(wg pubkey <"$work/wg-exit.key")" endpoint 198.18.2.2:51821 allowed-ips "$server_address/32"
  in_ns exit wg set "$exit_if" private-key "$work/wg-exit.key" listen-port 51821 \
    peer "$(wg pubkey <"$work/wg-game.key")" allowed-ips 198.19.0.1/32
  ip -n "$(ns gwg)" addr add 198.19.0.1/24 dev "$game_if"
  ip -n "$(ns exit)" addr add 198.19.0.2/24 dev "$exit_if"
  ip -n "$(ns gwg)" link set "$game_if" up
  ip -n "$(ns exit)" link set "$exit_if" up
  ip -n "$(ns gwg)" route add "$server_address/32" dev "$game_if"
  in_ns exit sysctl -qw net.ipv4.ip_forward=1
  ip -n "$(ns router)" route add 198.19.0.0/24 via 198.18.2.2
}

# --- the floor -----------------------------------------------------------------

# The floor's programs mark their own packets; the capture lets them pass.
floor_mark=0x51564246
floor_tap=qvbfcap

# One relay in the exit relay's namespace, with a port for `floor`, one for
# `floor-frame` and a counted one for `floor+2`, and a pass-on relay in each
# entry relay's namespace, pointed at the counted port. Sets floor_ports.
declare -A floor_ports
start_floor_relay() {
  local role=$1 address=$2 to=$3 line; shift 3
  "${relay_sched[@]}" nice -n "$niceness" ip netns exec "$(ns "$role")" "$work/bin/floor" relay --address "$address" \
    --to "$to" "$@" >"$work/floor-relay-$role.out" 2>"$work/floor-relay-$role.err" &
  started+=($!)
  cpu_pids[floor-relay-$role]=$!
  line=$(await_line "$work/floor-relay-$role.out" '^relay( [0-9]+)+$' $!) \
    || fail "the floor relay in $role did not start: $(cat "$work/floor-relay-$role.err")"
  floor_ports[$role]=${line#relay }
}

start_floor_relays() {
  start_floor_relay exit 198.18.2.2 "$server_address:$server_port" --socket plain --socket plain --socket counted
  local ports
  read -r -a ports <<<"${floor_ports[exit]}"
  floor_port=${ports[0]} floor_frame_port=${ports[1]} floor_counted_port=${ports[2]}
  start_floor_relay entry1 198.18.3.2 "198.18.2.2:$floor_counted_port" --socket plain
  start_floor_relay entry2 198.18.4.2 "198.18.2.2:$floor_counted_port" --socket plain
}

# A forwarder on its game host, waiting in SCHED_FIFO when sluicer's capture
# threads may (the same wake-ups), at the same niceness.
start_forwarder() {
  local label=$1 role=$2; shift 2
  local sched=()
  [ "$realtime" = 1 ] && sched=(chrt -f 1)
  "${sched[@]}" nice -n "$niceness" ip netns exec "$(ns "$role")" "$work/bin/floor" "$@" --mark "$floor_mark" \
    >"$work/forwarder-$label.out" 2>"$work/forwarder-$label.err" &
  started+=($!)
  cpu_pids[forwarder-$label]=$!
  await_line "$work/forwarder-$label.out" '^ready$' $! >/dev/null \
    || fail "the $label forwarder did not start: $(cat "$work/forwarder-$label.err")"
}

# The divert layer's rule as sluicer installs it for --ranges 27015-27030: the
# forwarder's own packets return, the game's go to the queue, and pass when
# nobody reads it. It goes with the namespace.
install_floor_queue() {
  in_ns "$1" iptables-restore --noflush <<EOF
*mangle
:qvb-floor - [0:0]
-A qvb-floor -m mark --mark $floor_mark -j RETURN
-A qvb-floor -p udp -m udp --dport 27015:27030 -j NFQUEUE --queue-num 0 --queue-bypass
-I OUTPUT 1 -j qvb-floor
COMMIT
EOF
}

# The frame layer's redirect as sluicer's frame engine compiles 27015-27030:
# the game's frames on the host's link go from the clsact egress hook into
# the forwarder's capture TAP, one u32 filter per block of ports. The TAP
# goes with the forwarder, the filters with the namespace.
install_floor_redirect() {
  local role=$1 block prio=49152
  in_ns "$role" sysctl -qw "net.ipv6.conf.$floor_tap.disable_ipv6=1" 2>/dev/null || true
  ip -n "$(ns "$role")" link set "$floor_tap" txqueuelen 4096 arp off up
  tc -n "$(ns "$role")" qdisc add dev vr clsact
  for block in 27015/0xffff 27016/0xfff8 27024/0xfffc 27028/0xfffe 27030/0xffff; do
    tc -n "$(ns "$role")" filter add dev vr egress prio "$prio" protocol ip u32 \
      match ip protocol 17 0xff match ip dport "${block%/*}" "${block#*/}" \
      action mirred egress redirect dev "$floor_tap"
    prio=$((prio + 1))
  done
}

start_floor() {
  start_floor_relays
  start_forwarder floor gfloor divert --queue 0 --relay "198.18.2.2:$floor_port"
  install_floor_queue gfloor
  start_forwarder floor+2 gfloor2 divert --queue 0 --counted --relay "198.18.2.2:$floor_counted_port" \
    --relay "198.18.3.2:${floor_ports[entry1]}" --relay "198.18.4.2:${floor_ports[entry2]}"
  install_floor_queue gfloor2
  start_forwarder floor-frame gfloorf frame --tap "$floor_tap" --relay "198.18.2.2:$floor_frame_port"
  install_floor_redirect gfloorf
}

# --- profiles --------------------------------------------------------------------

# Each sluicer and its floor's forwarder, one perf each, for one phase; ended
# by SIGINT, when perf writes its file.
profiled=(sluicer-exit forwarder-floor sluicer-exit+2 forwarder-floor+2 sluicer-frame forwarder-floor-frame)
profiled+=("${cmp_labels[@]/#/sluicer-}")
perf_pids=()
start_profiles() {
  local phase=$1 name pid
  perf_pids=()
  for name in "${profiled[@]}"; do
    if [[ $name == sluicer-* ]]; then pid=${sluicer_pids[${name#sluicer-}]}; else pid=${cpu_pids[$name]}; fi
    perf record -q -g -e cpu-clock -F 4999 -o "$perf_dir/$name.$phase.data" -p "$pid" \
      >>"$work/perf.log" 2>&1 &
    started+=($!)
    perf_pids+=($!)
  done
}

stop_profiles() {
  local pid
  for pid in "${perf_pids[@]}"; do kill -INT "$pid" 2>/dev/null || true; done
  for pid in "${perf_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  perf_pids=()
}

# --- measuring -----------------------------------------------------------------

# The probe runs in the background so that a stop signal reaches the script
# (and its clean-up) at once rather than when the probe is done.
measure() {
  local compared=() exit_relay_paths=exit/exit+2/frame label
  for label in "${cmp_labels[@]}"; do
    compared+=(--path "$label,$(ns "${cmp_host_of[$label]}"),198.18.2.2" --cpu "sluicer-$label,$label,${sluicer_pids[$label]}")
    exit_relay_paths+=/$label
  done
  nice -n "$niceness" "$work/bin/probe" --server-ns "$(ns server)" --server "$server_address:$server_port" \
    --game-uid "$(id -u "$tag")" --path "direct,$(ns gdirect),198.18.1.2" --path "exit,$(ns gexit),198.18.2.2" \
    --path "exit+2,$(ns gentries),198.18.2.2" --path "wireguard-go,$(ns gwg),198.19.0.1" \
    --path "frame,$(ns gframe),198.18.2.2" --path "floor,$(ns gfloor),198.18.2.2" \
    --path "floor+2,$(ns gfloor2),198.18.2.2" --path "floor-frame,$(ns gfloorf),198.18.2.2" \
    --seconds "$seconds" --step-ms "$step_ms" --searches "$searches" --samples "$work/samples" \
    --cpu "sluicer-exit,exit,${sluicer_pids[exit]}" --cpu "sluicer-exit+2,exit+2,${sluicer_pids[exit+2]}" \
    --cpu "sluicer-frame,frame,${sluicer_pids[frame]}" \
    --cpu "wireguard-go-game,wireguard-go,${cpu_pids[wireguard-go-gwg]}" \
    --cpu "wireguard-go-exit,wireguard-go,${cpu_pids[wireguard-go-exit]}" \
    --cpu "relay-exit,$exit_relay_paths,${cpu_pids[relay-exit]}" --cpu "relay-entry1,exit+2,${cpu_pids[relay-entry1]}" \
    --cpu "relay-entry2,exit+2,${cpu_pids[relay-entry2]}" \
    --cpu "forwarder-floor,floor,${cpu_pids[forwarder-floor]}" \
    --cpu "forwarder-floor+2,floor+2,${cpu_pids[forwarder-floor+2]}" \
    --cpu "forwarder-floor-frame,floor-frame,${cpu_pids[forwarder-floor-frame]}" \
    --cpu "floor-relay-exit,floor/floor+2/floor-frame,${cpu_pids[floor-relay-exit]}" \
    --cpu "floor-relay-entry1,floor+2,${cpu_pids[floor-relay-entry1]}" \
    --cpu "floor-relay-entry2,floor+2,${cpu_pids[floor-relay-entry2]}" "${compared[@]}" >"$work/results" 2>"$work/probe.err" &
  local probe_pid=$!
  started+=("$probe_pid")
  if [ -n "$perf_dir" ]; then
    # The latency runs end where the first rate step (the direct path's,
    # which none of the profiled programs carries) is reported.
    start_profiles latency
    while kill -0 "$probe_pid" 2>/dev/null && ! grep -qs '/s, ' "$work/probe.err"; do sleep 0.05; done
    stop_profiles
    start_profiles rate
  fi
  local code=0
  wait "$probe_pid" || code=$?
  [ -z "$perf_dir" ] || stop_profiles
  [ "$code" = 0 ] || fail "the probe failed: $(cat "$work/probe.err")"
  for label in "${all_labels[@]}"; do
    awk -v l="label=$label" '$1 == "result" && $2 == l' "$work/results" >"$work/result-$label"
  done
  cat "$work/results"
}

field() { tr ' ' '\n' <"$work/result-$1" | sed -n "s/^$2=//p"; }
cpu_field() { awk -v n="name=$1" '$1 == "cpu" && $2 == n' "$work/results" | tr ' ' '\n' | sed -n "s/^$2=//p"; }
# Microseconds of processor time per datagram carried, by the given clock; with
# 0.01 as a third argument, a count per datagram to two decimals.
cpu_per_datagram() {
  awk -v t="$(cpu_field "$1" "$2")" -v d="$(cpu_field "$1" datagrams)" -v p="${3:-0.1}" \
    'BEGIN { if (t == "" || t < 0 || d <= 0) print "-"; else printf (p == "0.01" ? "%.2f" : "%.1f"), t / d }'
}

# sluicer on each engine's path killed outright while the game sends at 1 kHz.
measure_kill_gaps() {
  nice -n "$niceness" "$work/bin/probe" --server-ns "$(ns server)" --server "$server_address:$server_port" \
    --game-uid "$(id -u "$tag")" --path "exit,$(ns gexit),198.18.2.2" --path "frame,$(ns gframe),198.18.2.2" \
    --kill-gap "exit,${sluicer_pids[exit]},198.18.6.2" --kill-gap "frame,${sluicer_pids[frame]},198.18.9.2" \
    >"$work/kill-gaps" 2>"$work/kill-gaps.err" &
  local probe_pid=$!
  started+=("$probe_pid")
  wait "$probe_pid" || fail "the kill-gap probe failed: $(cat "$work/kill-gaps.err")"
  cat "$work/kill-gaps"
}

print_kill_gaps() {
  echo
  echo "sluicer killed (kill -9) while the game sends 100 B datagrams at 1 kHz:"
  echo
  echo "| path | engine | kill → first direct datagram | last tunnelled → first direct | kill → sluicer ended | datagrams lost |"
  echo "|---|---|---|---|---|---|"
  awk '$1 == "killgap" {
      for (i = 2; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] }
      printf "| %s | %s | %.1f ms | %.1f ms | %.1f ms | %d |\n", f["label"], (f["label"] == "frame" ? "ndis" : "auto"),
        f["gap_us"] / 1000, f["dark_us"] / 1000, f["exit_us"] / 1000, f["lost"]
    }' "$work/kill-gaps"
}

# --- the table -----------------------------------------------------------------

all_labels=(direct exit exit+2 wireguard-go frame floor floor+2 floor-frame)
all_labels+=("${cmp_labels[@]}")
keys=(p50_100 p99_100 p50_1200 p99_1200)
# A -cmp path has its twin's floor.
declare -A floor_of=([exit]=floor [exit+2]=floor+2 [frame]=floor-frame)
declare -A forwarder_of=([exit]=forwarder-floor [exit+2]=forwarder-floor+2 [frame]=forwarder-floor-frame)
# The paths judged against their floor.
judged=(exit exit+2 frame "${cmp_labels[@]}")

# What a path adds to the direct one, by the given figure.
added() {
  awk -v a="$(field "$1" "$2")" -v d="$(field direct "$2")" 'BEGIN { printf "%.1f", a - d }'
}

# "sluicer / floor = ratio×", or "-" when either is missing or the floor's is not above 0.
ratio_cell() {
  awk -v s="$1" -v f="$2" -v unit="$3" 'BEGIN {
      if (s == "-" || f == "-" || s == "" || f == "" || f + 0 <= 0) { print "-"; exit }
      printf "%s%s / %s%s = %.2f×", s, unit, f, unit, s / f
    }'
}

print_tables() {
  local labels=("${all_labels[@]}")
  local label key
  echo
  echo "$(date -u +%Y-%m-%d), $(nproc) CPUs, Linux $(uname -r), load average $(cut -d' ' -f1-3 /proc/loadavg)," \
    "wireguard-go $(wireguard-go --version 2>/dev/null | head -1 | awk '{print $2}'), $seconds s per latency run," \
    "$step_ms ms rate steps, $searches searches, niceness $niceness," \
    "$([ "$load" = 1 ] && echo "one busy process per CPU" || echo "no load of its own")," \
    "$([ "$realtime" = 1 ] && echo "real-time waits" || echo "without real-time scheduling")$([ ${#relay_sched[@]} -gt 0 ] && echo ", relay stand-ins in real time")"
  echo
  echo "One-way latency game → server (µs), and what the path adds to the direct one:"
  echo
  echo "| path | p50 100 B | p99 100 B | p50 1200 B | p99 1200 B | added p50 100 B | added p99 100 B | added p50 1200 B | added p99 1200 B | loss-free rate, 100 B (range) |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
  for label in "${labels[@]}"; do
    local row="| $label"
    for key in "${keys[@]}"; do row+=" | $(field "$label" "$key")"; done
    for key in "${keys[@]}"; do
      if [ "$label" = direct ]; then row+=" | -"; else row+=" | $(added "$label" "$key")"; fi
    done
    local at_least="" range
    [ "$(field "$label" ceiling)" = 1 ] && at_least="≥ "
    range=$(field "$label" searches | tr ',' '\n' | sort -n | sed -n '1p;$p' | uniq | paste -sd- | sed 's/-/–/')
    echo "$row | $at_least$(field "$label" lossfree)/s ($range) |"
  done
  local lost=0 stray=0
  for label in "${labels[@]}"; do
    for key in lost_100 lost_1200; do lost=$((lost + $(field "$label" "$key"))); done
    stray=$((stray + $(field "$label" stray)))
  done
  echo
  echo "Datagrams lost in the latency runs: $lost; arrived by another way than the path under test: $stray."
  echo
  echo "Processor time per datagram carried over the latency runs (user + system; µs), and from the threads'"
  echo "schedstat the time they waited runnable for a processor and how often they were put on one, per datagram:"
  echo
  echo "| process | datagrams of | datagrams | from /proc/PID/stat (10 ms ticks) | from the threads' run time | run-queue wait | times on a processor |"
  echo "|---|---|---|---|---|---|---|"
  local name
  for name in sluicer-exit sluicer-exit+2 sluicer-frame "${cmp_labels[@]/#/sluicer-}" wireguard-go-game wireguard-go-exit relay-exit relay-entry1 \
    relay-entry2 forwarder-floor forwarder-floor+2 forwarder-floor-frame floor-relay-exit floor-relay-entry1 floor-relay-entry2; do
    echo "| $name | $(cpu_field "$name" paths) | $(cpu_field "$name" datagrams) | $(cpu_per_datagram "$name" stat_us) |" \
      "$(cpu_per_datagram "$name" run_us) | $(cpu_per_datagram "$name" wait_us) | $(cpu_per_datagram "$name" slices 0.01) |"
  done
  echo
  echo "Targets (sluicer's added latency at most a quarter of wireguard-go's at p50 and 0.15 of it at p99;"
  echo "its loss-free rate at least twice wireguard-go's; its processor time per datagram on the game host at"
  echo "most a fifth of wireguard-go's there, by the threads' run time):"
  echo
  echo "| path | measure | sluicer | wireguard-go | bound | met |"
  echo "|---|---|---|---|---|---|"
  for label in exit exit+2 frame; do
    for key in "${keys[@]}"; do
      local divisor=4
      [[ $key == p99* ]] && divisor=6.667
      awk -v l="$label" -v k="$key" -v s="$(field "$label" "$key")" -v w="$(field wireguard-go "$key")" \
        -v d="$(field direct "$key")" -v div="$divisor" 'BEGIN {
          sa = s - d; wa = w - d; bound = wa / div
          printf "| %s | added %s | %.1f µs | %.1f µs | ≤ %.1f µs | %s |\n", l, k, sa, wa, bound, (sa <= bound ? "yes" : "no")
        }'
    done
    awk -v l="$label" -v s="$(field "$label" lossfree)" -v w="$(field wireguard-go lossfree)" 'BEGIN {
        printf "| %s | loss-free rate | %d/s | %d/s | ≥ %d/s | %s |\n", l, s, w, 2 * w, (s >= 2 * w ? "yes" : "no")
      }'
    awk -v l="$label" -v s="$(cpu_per_datagram "sluicer-$label" run_us)" \
      -v w="$(cpu_per_datagram wireguard-go-game run_us)" 'BEGIN {
        if (s == "-" || w == "-") { printf "| %s | CPU per datagram | %s | %s | - | - |\n", l, s, w; exit }
        printf "| %s | CPU per datagram | %.1f µs | %.1f µs | ≤ %.1f µs | %s |\n", l, s, w, w / 5, (s <= w / 5 ? "yes" : "no")
      }'
  done
  print_floor_tables
  [ -z "$compare" ] || print_comparison
}

# The compared build against this one, path by path, from the same seconds.
print_comparison() {
  local label key row
  echo
  echo "The compared sluicer ($compare) against this one, the same seconds: compared / this = ratio."
  echo
  echo "| path | added p50 100 B | added p99 100 B | added p50 1200 B | added p99 1200 B | CPU per datagram | loss-free rate |"
  echo "|---|---|---|---|---|---|---|"
  for label in exit exit+2 frame; do
    row="| $label"
    for key in "${keys[@]}"; do
      row+=" | $(ratio_cell "$(added "$label-cmp" "$key")" "$(added "$label" "$key")" " µs")"
    done
    row+=" | $(ratio_cell "$(cpu_per_datagram "sluicer-$label-cmp" run_us)" "$(cpu_per_datagram "sluicer-$label" run_us)" " µs")"
    echo "$row | $(ratio_cell "$(field "$label-cmp" lossfree)" "$(field "$label" lossfree)" /s) |"
  done
}

# One line per figure of a sluicer path and its floor:
# "measure|sluicer's|floor's|unit|factor|at-most or at-least" (the target).
floor_figures() {
  local label=$1 floor=${floor_of[${1%-cmp}]} key factor
  for key in "${keys[@]}"; do
    factor=1.3
    [[ $key == p99* ]] && factor=1.5
    echo "added $key|$(added "$label" "$key")|$(added "$floor" "$key")| µs|$factor|at-most"
  done
  echo "CPU per datagram|$(cpu_per_datagram "sluicer-$label" run_us)|$(cpu_per_datagram "${forwarder_of[${label%-cmp}]}" run_us)| µs|1.5|at-most"
  echo "loss-free rate|$(field "$label" lossfree)|$(field "$floor" lossfree)|/s|0.7|at-least"
}

# Every sluicer figure next to its floor's, then the targets against the floor.
print_floor_tables() {
  local label measure mine floors unit factor way
  echo
  echo "sluicer against its floor (the same capture, hops and wake-ups, the datagram only passed on):"
  echo "sluicer / floor = ratio."
  echo
  echo "| path | floor | added p50 100 B | added p99 100 B | added p50 1200 B | added p99 1200 B | CPU per datagram | loss-free rate |"
  echo "|---|---|---|---|---|---|---|---|"
  for label in "${judged[@]}"; do
    local row="| $label | ${floor_of[${label%-cmp}]}"
    while IFS='|' read -r measure mine floors unit factor way; do
      row+=" | $(ratio_cell "$mine" "$floors" "$unit")"
    done < <(floor_figures "$label")
    echo "$row |"
  done
  echo
  echo "Targets against the floor (sluicer's added p50 at most 1.3× its floor's, added p99 at most 1.5×,"
  echo "processor time per datagram at most 1.5× the floor's forwarder's, loss-free rate at least 0.7×):"
  echo
  echo "| path | measure | sluicer | floor | bound | met |"
  echo "|---|---|---|---|---|---|"
  for label in "${judged[@]}"; do
    while IFS='|' read -r measure mine floors unit factor way; do
      judge_floor "$label" "$measure" "$mine" "$floors" "$factor" "$way" "$unit"
    done < <(floor_figures "$label")
  done
}

judge_floor() {
  awk -v l="$1" -v m="$2" -v s="$3" -v f="$4" -v x="$5" -v way="$6" -v unit="$7" 'BEGIN {
      if (s == "-" || f == "-" || s == "" || f == "") { printf "| %s | %s | %s | %s | - | - |\n", l, m, s, f; exit }
      bound = f * x
      met = (way == "at-most" ? s <= bound : s >= bound)
      printf "| %s | %s | %s%s | %s%s | %s " (unit == "/s" ? "%.0f" : "%.1f") "%s | %s (%.2f×) |\n", l, m, s, unit, f, unit,
        (way == "at-most" ? "≤" : "≥"), bound, unit, (met ? "yes" : "no"), (f > 0 ? s / f : 0)
    }'
}

# --- the run -------------------------------------------------------------------

sweep_leftovers
work=$(mktemp -d /tmp/quorvel-bench-XXXXXX)
chmod 0755 "$work"
mkdir "$work/bin"
cp "$sluicer" "$work/bin/sluicer"
cp "$probe" "$work/bin/probe"
cp "$node" "$work/bin/node"
cp "$floor" "$work/bin/floor"
[ -z "$compare" ] || cp "$compare" "$work/bin/sluicer-cmp"
chmod 0755 "$work/bin" "$work/bin/"*
(umask 077; od -An -N32 -tx1 /dev/urandom | tr -d ' \n' >"$work/secret")

build_topology
make_user
start_relay exit 198.18.2.2 exit
exit_port=$relay_port
start_relay entry1 198.18.3.2 entry
entry1_port=$relay_port
start_relay entry2 198.18.4.2 entry
entry2_port=$relay_port

start_sluicer exit gexit
start_sluicer exit+2 gentries --entry "198.18.3.2:$entry1_port" --entry "198.18.4.2:$entry2_port"
start_sluicer frame gframe
if [ -n "$compare" ]; then
  start_sluicer exit-cmp gexitcmp
  start_sluicer exit+2-cmp gentriescmp --entry "198.18.3.2:$entry1_port" --entry "198.18.4.2:$entry2_port"
  start_sluicer frame-cmp gframecmp
fi
set_up_wireguard
start_floor
[ -z "$perf_dir" ] || mkdir -p "$perf_dir"
sleep 1 # the entry relays acknowledge; wireguard-go shakes hands during the probe's warm-up
if [ "$load" = 1 ]; then
  # One busy process per processor at ordinary priority, for the loaded row.
  for _ in $(seq "$(nproc)"); do
    (while :; do :; done) &
    started+=("$!")
  done
fi

echo "measuring: latency on all paths at once, then each path's loss-free rate"
measure
stop_sluicer exit+2
echo "killing sluicer on the exit and frame paths while their games send"
measure_kill_gaps

print_tables
print_kill_gaps
