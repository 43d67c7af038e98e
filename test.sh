#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds with warnings as errors under AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every suite through ctest on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

# iproute2 makes the network namespaces of the capture tests; libcap2-bin drops capture
# rights for the test that checks a start without them; tzdata gives the time tests their zones;
# desktop-file-utils, appstream, groff-base and man-db check the desktop entry, the metainfo
# and the man page; clang-format checks the sources' format; tshark reads back the comments of
# the pcapng files the monitor writes.
vq_ensure_packages "${VQ_BUILD_PACKAGES[@]}" iproute2 libcap2-bin tzdata \
    desktop-file-utils appstream groff-base man-db clang-format tshark

# The house rules first: format, and includes only from the layers below.
scripts/checkrules.sh

build=build-test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVQ_WERROR=ON -DVQ_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
# clang-tidy's checks (.clang-tidy) on the program and its libraries, against this build.
scripts/tidy.sh "$build" --built

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
exec ctest --output-on-failure -j"$(nproc)"
