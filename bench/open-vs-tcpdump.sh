#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Opening large capture files in the window, side by side with reading them by tcpdump and by
# the console mode, on the same files in the same run:
#
#   bench/open-vs-tcpdump.sh [DATAGRAMS32 [DATAGRAMS1400]]    (default 10,000,000 and 3,000,000)
#
# Writes two files in a folder of its own under /var/tmp (a disk): DATAGRAMS32 datagrams of 32
# bytes (about 0.6 GB for ten million) and DATAGRAMS1400 of 1,400 bytes (about 4.3 GB for three
# million). For each: the window's first screen, whole index and resident memory
# (bench_openfile), then the best wall time of three for `vantrel-quilvane --list --read FILE`
# and `tcpdump -n -r FILE`, their output to /dev/null. The files stay in the page cache between
# the runs, as they came from being written; the folder goes at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
small=${1:-10000000}
large=${2:-3000000}
source scripts/deps.sh
vq_ensure_packages "${VQ_BUILD_PACKAGES[@]}" tcpdump

build=build-bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVQ_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target vantrel-quilvane bench_openfile udpflood >/dev/null
program=$build/app/vantrel-quilvane
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d -p /var/tmp vq-open.XXXXXX)
trap 'rm -rf "$work"' EXIT

best() { # prints the best wall time of three runs, in seconds
    local best_ns=
    for _ in 1 2 3; do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s%N)
        local ns=$((end - start))
        if [ -z "$best_ns" ] || [ "$ns" -lt "$best_ns" ]; then best_ns=$ns; fi
    done
    awk -v ns="$best_ns" 'BEGIN { printf "%.2f", ns / 1e9 }'
}

for pair in "$small 32" "$large 1400"; do
    read -r count size <<<"$pair"
    file=$work/flood-$size.pcap
    "$build/bench/udpflood" pcap "$file" "$count" "$size"
    echo "== $count datagrams of $size bytes, $(du -h "$file" | cut -f1)"
    "$build/bench/bench_openfile" "$file" 2>&1 | grep -v 'propagateSizeHints\|XDG_RUNTIME_DIR'
    ours=$(best "$program" --list --read "$file")
    theirs=$(best tcpdump -n -r "$file")
    printf '  vantrel-quilvane --list --read  %s s (best of 3)\n' "$ours"
    printf '  tcpdump -n -r                   %s s (best of 3)\n' "$theirs"
    rm -f "$file"
done
