#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The console's traffic tables side by side with tshark's on the same file:
#
#   bench/stats-vs-tshark.sh [ROUNDS [DATAGRAMS [PAIRS]]]   (default 3 rounds, 1,000,000, 10,000)
#
# Writes a capture file of mixed traffic (bench_trafficfile), then times
# `vantrel-quilvane --stats conv --read FILE` and `tshark -n -q -z conv,ip -r FILE`, and the
# same for endpoints, ROUNDS times each, and prints the best wall times, their ratio and whether
# both found as many conversations and endpoints. Builds in Release in build-bench/.
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-3}
count=${2:-1000000}
pairs=${3:-10000}
command -v tshark >/dev/null || { echo "stats-vs-tshark: tshark is not installed" >&2; exit 1; }

build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVQ_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target vantrel-quilvane bench_trafficfile >/dev/null
program=$build/app/vantrel-quilvane

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/traffic.pcap
"$build/bench/bench_trafficfile" "$file" "$count" "$pairs"
echo "$count datagrams between $pairs address pairs: $(du -h "$file" | cut -f1)"

# Best wall time in seconds of ROUNDS runs of a command, its output in $work/NAME.out.
best() { # name, command...
    local name=$1 best_time=
    shift
    for _ in $(seq "$rounds"); do
        local start end took
        start=$(date +%s.%N)
        "$@" >"$work/$name.out" 2>/dev/null
        end=$(date +%s.%N)
        took=$(echo "$end - $start" | bc)
        if [ -z "$best_time" ] || [ "$(echo "$took < $best_time" | bc)" = 1 ]; then
            best_time=$took
        fi
    done
    echo "$best_time"
}

printf '%-10s %14s %14s %8s   %s\n' table "vantrel (s)" "tshark (s)" ratio "lines (vantrel / tshark)"
for table in conv endpoints; do
    ours=$(best "ours-$table" "$program" --stats "$table" --read "$file")
    theirs=$(best "tshark-$table" tshark -n -q -z "$table,ip" -r "$file")
    our_lines=$(($(wc -l <"$work/ours-$table.out") - 2))
    their_lines=$(grep -c '^[0-9]' "$work/tshark-$table.out" || true)
    printf '%-10s %14.3f %14.3f %7.1fx   %s / %s\n' "$table" "$ours" "$theirs" \
        "$(echo "$theirs / $ours" | bc -l)" "$our_lines" "$their_lines"
done
