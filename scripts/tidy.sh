#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs clang-tidy with the repository's .clang-tidy on every C++ source of the program and its
# libraries (not the tests), against the compile commands of a build folder (default
# build-dev, configured here when missing). Exits non-zero on any finding.
#
#   scripts/tidy.sh [BUILD_DIR [--built]]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-dev}
source scripts/deps.sh
vq_ensure_packages "${VQ_BUILD_PACKAGES[@]}" clang-tidy
[ -f "$build/compile_commands.json" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug >/dev/null
# The moc files and the generated headers must exist for the sources to parse (./test.sh has
# built everything already and says so with --built).
if [ "${2:-}" != --built ]; then
    cmake --build "$build" -j"$(nproc)" --target vantrel-quilvane vantrel-quilvane-capture >/dev/null
fi
mapfile -t sources < <(git ls-files 'platform/*.cpp' 'hexview/*.cpp' 'app/*.cpp')
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet 2>/dev/null
