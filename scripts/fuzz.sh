#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Fuzzes the path of a received frame, from link-layer removal to the row's texts
# (fuzz/fuzz_decoder.cpp, no window) and on to the hex view's insertion
# (fuzz/fuzz_inspection.cpp), and whole capture files read in place
# (fuzz/fuzz_capturefile.cpp), with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, for a bounded time: SECONDS for each target.
#
#   scripts/fuzz.sh [SECONDS] [TARGET]   (default 600, all three targets)
#
# Builds with clang in build-fuzz/. The seed corpus is written afresh from the decoding
# suites' datagrams and, where ../shared/captures (or $VQ_CAPTURES_DIR) exists, the frames of
# those capture files; what the fuzzer finds interesting collects in build-fuzz/fuzz-run/corpus
# and is kept for the next run; the capture file's target starts from those capture files
# themselves. A finding stops the run with a non-zero exit and is saved in
# build-fuzz/fuzz-run/findings/; run the fuzz target on that file alone to replay it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
targets=(fuzz_decoder fuzz_inspection fuzz_capturefile)
[ $# -ge 2 ] && targets=("$2")
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]] \
    || ! [[ "${targets[0]}" =~ ^fuzz_(decoder|inspection|capturefile)$ ]]; then
    echo "usage: scripts/fuzz.sh [SECONDS] [fuzz_decoder|fuzz_inspection|fuzz_capturefile]" >&2
    exit 2
fi

source scripts/deps.sh
vq_ensure_packages "${VQ_BUILD_PACKAGES[@]}" clang libclang-rt-14-dev

build=build-fuzz
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVQ_FUZZ=ON -DVQ_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"${VQ_JOBS:-$(nproc)}" --target "${targets[@]}" fuzz_seeds

work=$build/fuzz-run
mkdir -p "$work/corpus" "$work/findings"
rm -rf "$work/seeds"
captures=()
captures_dir=${VQ_CAPTURES_DIR:-../shared/captures}
[ -d "$captures_dir" ] && captures=("$captures_dir")
"$build/fuzz/fuzz_seeds" "$work/seeds" "${captures[@]}"
rm -rf "$work/file-seeds"
mkdir -p "$work/file-seeds" "$work/file-corpus"
[ -d "$captures_dir" ] && cp "$captures_dir"/*.pcap "$work/file-seeds/"

# The hex view's working file goes to a directory of this run's own.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# 70,000 bytes: the largest IPv4 datagram with any link-layer header in front of it.
for target in "${targets[@]}"; do
    status=0
    corpus=$work/corpus
    seeds=$work/seeds
    if [ "$target" = fuzz_capturefile ]; then
        corpus=$work/file-corpus
        seeds=$work/file-seeds
    fi
    "$build/fuzz/$target" -max_total_time="$seconds" -max_len="${VQ_FUZZ_MAX_LEN:-70000}" \
        -timeout=10 -print_final_stats=1 -artifact_prefix="$work/findings/" \
        "$corpus" "$seeds" || status=$?
    if [ "$status" -ne 0 ]; then
        echo "fuzz: a finding is saved in $work/findings/; replay it with" >&2
        echo "  $build/fuzz/$target $work/findings/FILE" >&2
        exit "$status"
    fi
    echo "fuzz: $target: no finding in $seconds s"
done
