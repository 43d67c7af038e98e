#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks a whole session of the window for leaks under valgrind's memcheck: start, capture
# loopback traffic, inspect rows in the hex view, clear, stop and quit (the tst_sessionleaks
# suite's fullSession). Builds without sanitizers in build-leakcheck, runs the session under
# valgrind with scripts/valgrind.supp (system libraries only), prints memcheck's leak summary
# and fails unless it reports "definitely lost: 0 bytes" and no memory error.
# Needs root (the session captures); installs what is missing, valgrind included.
#   scripts/leakcheck.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
vq_ensure_packages "${VQ_BUILD_PACKAGES[@]}" valgrind

if [ "$(id -u)" -ne 0 ]; then
    echo "leakcheck: the session captures live traffic; run this script as root" >&2
    exit 1
fi

build=build-leakcheck
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQ_SANITIZE=OFF -DVQ_BUILD_BENCH=OFF \
    >/dev/null
cmake --build "$build" -j"$(nproc)" --target tst_sessionleaks

export QT_QPA_PLATFORM=offscreen QT_QPA_FONTDIR=/usr/share/fonts/truetype
log="$build/leakcheck.log"
status=0
valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --error-exitcode=99 --num-callers=40 \
    --suppressions=scripts/valgrind.supp --log-file="$log" \
    "$build/tests/tst_sessionleaks" fullSession || status=$?

sed -n '/LEAK SUMMARY/,/suppressed:/p' "$log"
grep 'ERROR SUMMARY' "$log" || true
if [ "$status" -ne 0 ] || ! grep -q 'definitely lost: 0 bytes' "$log"; then
    echo "leakcheck: FAILED (exit $status); memcheck's report is in $log" >&2
    exit 1
fi
echo "leakcheck: definitely lost: 0 bytes; memcheck's report is in $log"
