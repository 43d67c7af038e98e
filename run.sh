#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the monitor in Release and starts it.
# Run as root once: the built program then gets the capture capabilities (setcap), so that
# any user can start it afterwards without root. The window itself never runs as root
# when started by a normal user.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

vq_ensure_packages "${VQ_BUILD_PACKAGES[@]}" libcap2-bin

build=build-release
program="$build/app/vantrel-quilvane"
if [ -d "$build" ] && [ ! -w "$build" ] && [ -x "$program" ]; then
    # Built (and granted its rights) by root before: start that build as it is.
    echo "Using the build in $build (not writable here, so it is not rebuilt)." >&2
else
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVQ_BUILD_TESTS=OFF -DVQ_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build" -j"$(nproc)" --target vantrel-quilvane
fi

if [ "$(id -u)" -eq 0 ]; then
    # Capturing needs raw packet sockets (CAP_NET_RAW) and nothing more: the capture is not
    # promiscuous, so libpcap changes no setting of the interface (no CAP_NET_ADMIN).
    setcap cap_net_raw=eip "$program"
    echo "Capture rights granted to $program; it now starts without root."
elif ! getcap "$program" 2>/dev/null | grep -q cap_net_raw; then
    echo "Note: $program has no capture rights yet; run ./run.sh once as root to grant them." >&2
fi

exec "$program" "$@"
