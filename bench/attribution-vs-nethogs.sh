#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Which program sent each datagram: the console's --process side by side with nethogs on the
# same work, in the same run, as root:
#
#   bench/attribution-vs-nethogs.sh [CLIENTS] [BUILD_DIR]     (default 1000 clients, build-bench)
#
# Everything runs on the loopback device of a network namespace of its own, so that the
# traffic counted is the workload's alone. For each workload, three captures run at once: the
# console with --process (socket table and /proc), the console with --process-helper (the
# owners helper's eBPF programs besides), and nethogs -t -C (TCP and UDP). Workloads:
#   (a) long-lived: a TCP connection (20 requests 50 ms apart) and a UDP exchange (20
#       datagrams 50 ms apart) between named programs;
#   (b) CLIENTS short-lived clients, each opening a TCP connection to a local server, sending a
#       request, reading the answer and exiting;
#   (c) CLIENTS short-lived processes each sending one UDP datagram and exiting.
# Printed for each: the share of the workload's TCP/UDP datagrams whose owner is the right
# program (on loopback, the sender), for ours; for nethogs, the share of the bytes it counted
# that it gave to a program rather than to "unknown"; and the CPU each took. Then the
# 1,000,000-datagram flood with --process-helper on: caught / kernel drops.
set -euo pipefail
cd "$(dirname "$0")/.."
clients=${1:-1000}
build=${2:-build-bench}
if [ "$(id -u)" -ne 0 ]; then
    echo "attribution-vs-nethogs: run as root (captures, a namespace, the owners helper)" >&2
    exit 1
fi
source scripts/deps.sh
vq_ensure_packages "${VQ_BUILD_PACKAGES[@]}" nethogs iproute2 bpftool

if [ ! -x "$build/app/vantrel-quilvane" ]; then
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVQ_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target vantrel-quilvane vantrel-quilvane-capture \
    vantrel-quilvane-owners ownerworkload udpflood >/dev/null
program=$(realpath "$build/app/vantrel-quilvane")
workload=$(realpath "$build/bench/ownerworkload")
flood=$(realpath "$build/bench/udpflood")

work=$(mktemp -d)
netns=vqbench-owners-$$
cleanup() {
    ip netns pids "$netns" 2>/dev/null | xargs -r kill 2>/dev/null || true
    ip netns del "$netns" 2>/dev/null || true
    if [ -n "${mounted:-}" ]; then umount "$mounted" && rmdir "$mounted"; fi
    if [ -n "${bpf_stats:-}" ]; then sysctl -qw kernel.bpf_stats_enabled="$bpf_stats"; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap "exit 130" INT TERM
ip netns add "$netns"
ip netns exec "$netns" ip link set lo up
ns=(ip netns exec "$netns")
in_ns() { "${ns[@]}" "$@"; }

# The owners helper needs a cgroup v2 hierarchy in its view of the mounts; "ip netns exec" gives
# the namespace a /sys of its own, so one is mounted for this run outside /sys when the
# namespace sees none.
mounted=
if ! in_ns grep -q ' - cgroup2 ' /proc/self/mountinfo; then
    mounted=$(mktemp -d /run/vq-cgroup2.XXXXXX)
    mount -t cgroup2 none "$mounted"
fi

# The programs under their names: the kernel, ps, the monitor and nethogs call each by it.
for name in vq-chatserver vq-chatclient vq-udpsink vq-udpchat vq-tcpserver vq-tcpclient \
    vq-udpserver vq-udpclient; do
    ln -s "$workload" "$work/$name"
done

await() { # FILE TEXT: waits until the file holds the text, at most 10 s
    for _ in $(seq 100); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
    echo "attribution-vs-nethogs: no '$2' in $1" >&2
    cat "$1" >&2
    return 1
}
cpu_ms() { # PID: user + system CPU so far, in ms (children not counted)
    awk -v hz="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); printf "%d", ($12 + $13) * 1000 / hz }' \
        "/proc/$1/stat" 2>/dev/null || echo 0
}

# Starts the three captures on the namespace's loopback, filtered to the ports.
start_captures() { # FILTER
    rm -f "$work"/plain.* "$work"/helper.* "$work"/nethogs.*
    "${ns[@]}" "$program" --list --interface 127.0.0.1 --process --filter "$1" \
        >"$work/plain.out" 2>"$work/plain.err" &
    plain_pid=$!
    "${ns[@]}" "$program" --list --interface 127.0.0.1 --process-helper --filter "$1" \
        >"$work/helper.out" 2>"$work/helper.err" &
    helper_pid=$!
    "${ns[@]}" nethogs -a -t -C -b -v 2 -d 1 lo >"$work/nethogs.out" 2>"$work/nethogs.err" &
    nethogs_pid=$!
    await "$work/plain.err" "capturando en"
    await "$work/helper.err" "capturando en"
    await "$work/nethogs.out" "Refreshing"
}

# Stops them, the last datagrams and a last nethogs refresh given time to land.
stop_captures() {
    sleep 2.5
    owners_helper=$(pgrep -f -P "$helper_pid" vantrel-quilvane-owners || true)
    plain_cpu=$(cpu_ms "$plain_pid")
    helper_cpu=$(cpu_ms "$helper_pid")
    owners_cpu=0
    [ -n "$owners_helper" ] && owners_cpu=$(cpu_ms "$owners_helper")
    nethogs_cpu=$(cpu_ms "$nethogs_pid")
    # The kernel's own time in the helper's programs, read while they are attached.
    bpftool prog show >"$work/bpf.txt" 2>/dev/null || true
    kill -INT "$plain_pid" "$helper_pid" "$nethogs_pid"
    wait "$plain_pid" "$helper_pid" "$nethogs_pid" || true
}

# The share of a capture's lines whose last field names the program expected for its ports:
# EXPECT is "port:name-when-sent-to-it:name-when-sent-from-it ..." ("-" for none expected).
our_share() { # FILE EXPECT
    awk -F'\t' -v expect="$2" '
        BEGIN { n = split(expect, items, " ")
                for (i = 1; i <= n; i++) { split(items[i], f, ":"); to[f[1]] = f[2]; from[f[1]] = f[3] } }
        ($4 == "TCP" || $4 == "UDP") {
            want = ""
            if ($7 in to) want = to[$7]; else if ($6 in from) want = from[$6]
            if (want == "") next
            total++
            owner = $8; sub(/ \([0-9]+\).*/, "", owner)
            if (owner == want) right++
        }
        END { if (total == 0) print "0/0 (no datagram)"; else printf "%.1f %% (%d of %d)", 100 * right / total, right, total }' "$1"
}
# nethogs: the share of the bytes it counted that it gave to a program. Its totals are per
# process and grow while the process lives; a process that has exited leaves its list, so each
# one's largest total over all refreshes is taken.
nethogs_share() { # FILE
    awk -F'\t' '
        NF >= 3 && $1 != "" { if ($2 + $3 > bytes[$1]) bytes[$1] = $2 + $3 }
        END { for (p in bytes) { total += bytes[p]; if (p !~ /^unknown/) known += bytes[p] }
              if (total == 0) print "0/0 (nothing counted)"
              else printf "%.1f %% (%d of %d bytes)", 100 * known / total, known, total }' "$1"
}

report() { # NAME EXPECT
    printf '%-4s %-30s %-30s %s\n' "$1" "$(our_share "$work/plain.out" "$2")" \
        "$(our_share "$work/helper.out" "$2")" "$(nethogs_share "$work/nethogs.out")"
    printf '%-4s %-30s %-30s %s\n' "" "CPU $plain_cpu ms" \
        "CPU $helper_cpu ms + helper $owners_cpu ms" "CPU $nethogs_cpu ms"
    sed -n 's/^procesos: /     ours: /p' "$work/plain.err"
    sed -n 's/^procesos: /     ours with helper: /p' "$work/helper.err"
    grep -h "sin el programa auxiliar" "$work/helper.err" || true
    awk '/name (sock_create|egress|ingress) / {
        for (i = 1; i <= NF; i++) { if ($i == "name") name = $(i + 1); if ($i == "run_time_ns") t = $(i + 1); if ($i == "run_cnt") c = $(i + 1) }
        if (c > 0) line = line sprintf(" %s %d runs %.0f ns each,", name, c, t / c) }
        END { if (line != "") print "     helper in the kernel:" line }' "$work/bpf.txt"
}

# The kernel counts the programs' time while this is on; it is put back as it was at the end.
bpf_stats=$(sysctl -n kernel.bpf_stats_enabled)
sysctl -qw kernel.bpf_stats_enabled=1
printf '%-4s %-30s %-30s %s\n' "" "ours: --process" "ours: --process-helper" "nethogs -t -C"

# (a) long-lived exchanges between two named programs.
"${ns[@]}" "$work/vq-chatserver" tcp-server 47311 & server_a=$!
"${ns[@]}" "$work/vq-udpsink" udp-server 47312 & sink_a=$!
sleep 0.3
start_captures "port 47311 or port 47312"
"${ns[@]}" "$work/vq-chatclient" tcp-chat 47311 20 50 & chat_tcp=$!
"${ns[@]}" "$work/vq-udpchat" udp-chat 47312 20 50 & chat_udp=$!
wait "$chat_tcp" "$chat_udp"
stop_captures
kill "$server_a" "$sink_a"
report "(a)" "47311:vq-chatclient:vq-chatserver 47312:vq-udpchat:-"

# (b) short-lived TCP clients.
"${ns[@]}" "$work/vq-tcpserver" tcp-server 47321 & server_b=$!
sleep 0.3
start_captures "port 47321"
in_ns bash -c "for i in \$(seq $clients); do '$work/vq-tcpclient' tcp-client 47321; done"
stop_captures
kill "$server_b"
report "(b)" "47321:vq-tcpclient:vq-tcpserver"

# (c) short-lived UDP senders.
"${ns[@]}" "$work/vq-udpserver" udp-server 47331 & server_c=$!
sleep 0.3
start_captures "port 47331"
in_ns bash -c "for i in \$(seq $clients); do '$work/vq-udpclient' udp-client 47331; done"
stop_captures
kill "$server_c"
report "(c)" "47331:vq-udpclient:-"

# The flood, with the owners helper on: still caught whole?
echo
"${ns[@]}" "$flood" sink >"$work/port" & flood_sink=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
"${ns[@]}" "$program" --list --interface 127.0.0.1 --process-helper >"$work/flood.out" 2>"$work/flood.err" &
flood_pid=$!
await "$work/flood.err" "capturando en"
in_ns "$flood" send "$port" 1000000 >"$work/flood.sent"
sleep 1.5
kill -INT "$flood_pid"
wait "$flood_pid" || true
kill "$flood_sink" || true
caught=$(grep -c "	$port	" "$work/flood.out" || true)
named=$(grep -c "	$port	udpflood (" "$work/flood.out" || true)
dropped=$(sed -n 's/.*, \([0-9]*\) descartados\{0,1\} por el núcleo.*/\1/p' "$work/flood.err")
echo "flood of 1000000 UDP datagrams with --process-helper: $caught caught, $dropped dropped by the kernel, $named named udpflood"
sed -n 's/^procesos: /  ours: /p' "$work/flood.err"
