#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The capture side by side with tcpdump on the same work, as root:
#
#   bench/capture-vs-tcpdump.sh [--ipv6] [ROUNDS [DATAGRAMS]]   (default 3 rounds of 1,000,000)
#
# Each round floods 127.0.0.1 with DATAGRAMS UDP datagrams of 32 bytes (with --ipv6: ::1, 52
# bytes, 40 of IPv6 header), sent to a bound socket as fast as sendmmsg goes, once for each of:
# tcpdump -w /dev/null (ip, or ip6), the console mode on the loopback address writing its lines
# to a file (--interface 127.0.0.1, or ::1, which takes IPv6), and the window capturing offscreen
# (capturebench, or capturebench --ipv6). It prints what each caught and what the kernel
# dropped, and for the window its longest event-loop stall, heap per row and resident memory
# (bench/capture-vs-tcpdump.sh 1 10000000: ten million datagrams). Then it lists a capture file
# of the same flood with --list --read (and --ipv6) and with tcpdump -n -r, three times each,
# and prints the best wall times and their ratio.
# Builds in Release in build-bench/ and installs tcpdump when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
ipv6=
if [ "${1:-}" = --ipv6 ]; then
    ipv6=6
    shift
fi
rounds=${1:-3}
count=${2:-1000000}
if [ "$(id -u)" -ne 0 ]; then
    echo "capture-vs-tcpdump: run as root (tcpdump and the capture helper need CAP_NET_RAW)" >&2
    exit 1
fi
source scripts/deps.sh
vq_ensure_packages "${VQ_BUILD_PACKAGES[@]}" tcpdump

build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVQ_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" \
    --target vantrel-quilvane vantrel-quilvane-capture capturebench udpflood >/dev/null
flood=$build/bench/udpflood
program=$build/app/vantrel-quilvane
export QT_QPA_PLATFORM=offscreen

# What differs between the families: the loopback address, tcpdump's filter, the datagram's
# size, and the options that make the console and the window take IPv6.
if [ -n "$ipv6" ]; then
    address=::1 tcpdump_filter=ip6 size=52 family="IPv6 "
    bench_options=(--ipv6)
else
    address=127.0.0.1 tcpdump_filter=ip size=32 family=
    bench_options=()
fi

work=$(mktemp -d)
sink=
cleanup() {
    [ -n "$sink" ] && kill "$sink" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
"$flood" "sink$ipv6" >"$work/port" &
sink=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")

# Waits until the file holds the text (a capture's "it runs" line), at most 10 s.
await() {
    for _ in $(seq 100); do grep -q "$2" "$1" 2>/dev/null && return 0; sleep 0.1; done
    echo "capture-vs-tcpdump: no '$2' in $1" >&2
    cat "$1" >&2
    return 1
}

# Runs a capture in the background, floods, lets the last datagrams land, interrupts it.
capture_flood() { # name, ready text, command...
    local name=$1 ready=$2
    shift 2
    # The last round's files go first: the shell truncates them only once the capture has
    # started, and until then their old "it runs" line would start the flood too early.
    rm -f "$work/$name.out" "$work/$name.err"
    "$@" >"$work/$name.out" 2>"$work/$name.err" &
    local pid=$!
    await "$work/$name.err" "$ready"
    "$flood" "send$ipv6" "$port" "$count" >"$work/$name.sent"
    sleep 1
    kill -INT "$pid"
    wait "$pid" || true
}

printf '%-6s %-24s %-34s %-22s %s\n' round "tcpdump -i lo $tcpdump_filter" \
    "console --interface $address" "window on $address" \
    "window: stall, heap per row, resident (peak)"
printf '%-6s %-24s %-34s %-22s\n' "" "caught / dropped" "caught / dropped" "caught / dropped"
for round in $(seq "$rounds"); do
    capture_flood tcpdump "listening on" tcpdump -i lo -n -w /dev/null "$tcpdump_filter"
    t_caught=$(sed -n 's/^\([0-9]*\) packets\{0,1\} captured.*/\1/p' "$work/tcpdump.err")
    t_dropped=$(sed -n 's/^\([0-9]*\) packets\{0,1\} dropped by kernel.*/\1/p' "$work/tcpdump.err")

    capture_flood console "capturando en" "$program" --list --interface "$address"
    if [ -n "$ipv6" ]; then
        c_caught=$(grep -c "	::1	::1	UDP	52	[0-9]*	$port\$" "$work/console.out" || true)
    else
        c_caught=$(grep -c "	$port\$" "$work/console.out" || true)
    fi
    c_dropped=$(sed -n 's/.*, \([0-9]*\) descartados\{0,1\} por el núcleo.*/\1/p' "$work/console.err")

    "$build/bench/capturebench" "$count" "${bench_options[@]}" >"$work/window.out" 2>&1 || true
    w_caught=$(sed -n 's/^rows made (flood) *\([0-9]*\).*/\1/p' "$work/window.out")
    w_dropped=$(sed -n 's/^kernel drops *\([0-9]*\).*/\1/p' "$work/window.out")
    w_stall=$(sed -n 's/^longest stall *\(.*\)/\1/p' "$work/window.out")
    w_heap=$(sed -n 's/^heap per row *\([0-9.]*\) bytes.*/\1 bytes/p' "$work/window.out")
    w_resident=$(sed -n 's/^resident memory *\([0-9.]*\) MiB.*peak \([0-9.]*\).*/\1 MiB (\2)/p' \
        "$work/window.out")

    printf '%-6s %-24s %-34s %-22s %s\n' "$round" "$t_caught / $t_dropped" \
        "$c_caught / $c_dropped" "$w_caught / $w_dropped" "$w_stall, $w_heap, $w_resident"
done
echo "($count datagrams of $size bytes per capture; sender: $(cut -d' ' -f2 "$work/tcpdump.sent") per second in the last tcpdump round)"

# Reading a capture file of the same flood.
"$flood" "pcap$ipv6" "$work/flood.pcap" "$count"
best() { # prints the best wall time of three runs, in seconds
    local best_ns=
    for _ in 1 2 3; do
        local start end
        start=$(date +%s%N)
        "$@" >"$work/read.out" 2>/dev/null
        end=$(date +%s%N)
        local ns=$((end - start))
        if [ -z "$best_ns" ] || [ "$ns" -lt "$best_ns" ]; then best_ns=$ns; fi
    done
    awk -v ns="$best_ns" 'BEGIN { printf "%.3f", ns / 1e9 }'
}
ours=$(best "$program" --list --read "$work/flood.pcap" "${bench_options[@]}")
lines=$(wc -l <"$work/read.out")
theirs=$(best tcpdump -n -r "$work/flood.pcap")
read_command="vantrel-quilvane --list --read ${bench_options[*]}"
echo
echo "reading a $count-datagram ${family}capture file (best of 3):"
printf '  %-38s %s s (%s lines)\n' "$read_command" "$ours" "$lines"
printf '  %-38s %s s\n' "tcpdump -n -r" "$theirs"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "  %-38s %.2f (target <= 1.00)\n", "ratio", a / b }'
