#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The hex view against its model, the long run: a seeded series of 100,000 operations for
# each of several seeds, every step checked against the model and the invariants, built and
# run under AddressSanitizer and UndefinedBehaviorSanitizer as ./test.sh builds the suites.
# Seeds run side by side, one process each; every seed's log stays in build-test/hexmodel/.
#
#   scripts/hexmodel.sh [STEPS [SEEDS]]     defaults: 100000 and 101,...,108 (104 and 108 around the read window)
#
# A divergence prints its seed, step, last operations and the command that replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
vq_ensure_packages "${VQ_BUILD_PACKAGES[@]}"

steps=${1:-100000}
seeds=${2:-101,102,103,104,105,106,107,108}
jobs=${VQ_HEXMODEL_JOBS:-$(nproc)}

build=build-test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQ_WERROR=ON -DVQ_SANITIZE=ON >/dev/null
cmake --build "$build" --target tst_hexmodel -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen
export QT_QPA_FONTDIR=/usr/share/fonts/truetype
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

logs="$build/hexmodel"
mkdir -p "$logs"
rm -f "$logs"/seed-*.log "$logs/summary.txt"
program="$PWD/$build/tests/tst_hexmodel"
echo "hexmodel: $steps operations for each of the seeds $seeds, $jobs at a time"
start=$(date +%s)
tr ',' '\n' <<<"$seeds" | xargs -P "$jobs" -I{} sh -c \
    '"$1" --seed "$2" --steps "$3" >"$4/seed-$2.log" 2>&1 && echo "seed $2: passed" || echo "seed $2: FAILED (see $4/seed-$2.log)"' \
    _ "$program" {} "$steps" "$logs" | tee "$logs/summary.txt"
echo "hexmodel: $(($(date +%s) - start)) s in all"
grep -h "steps in" "$logs"/seed-*.log || true
! grep -q FAILED "$logs/summary.txt"
