#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the monitor in Release and starts it.
# Run as root once: the capture helper (vantrel-quilvane-capture), and only it, then gets the
# right to capture (setcap cap_net_raw), so that any user can capture afterwards without root.
# The window and the console mode never hold a capability; they start the helper.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

vq_ensure_packages "${VQ_BUILD_PACKAGES[@]}" libcap2-bin

build=build-release
program="$build/app/vantrel-quilvane"
helper="$build/app/vantrel-quilvane-capture"
if [ -d "$build" ] && [ ! -w "$build" ] && [ -x "$program" ]; then
    # Built (and granted its rights) by root before: start that build as it is.
    echo "Using the build in $build (not writable here, so it is not rebuilt)." >&2
else
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DVQ_BUILD_TESTS=OFF -DVQ_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build" -j"$(nproc)" --target vantrel-quilvane vantrel-quilvane-capture
fi

if [ "$(id -u)" -eq 0 ]; then
    # Capturing needs raw packet sockets (CAP_NET_RAW) and nothing more: the capture is not
    # promiscuous, so libpcap changes no setting of the interface (no CAP_NET_ADMIN). The
    # helper drops the right as soon as its capture is open.
    setcap cap_net_raw=ep "$helper"
    # An older build gave the right to the whole program; it must hold none.
    setcap -r "$program" 2>/dev/null || true
    echo "Capture right granted to $helper alone; any user can now capture."
elif ! getcap "$helper" 2>/dev/null | grep -q cap_net_raw; then
    echo "Note: $helper has no capture right yet; run ./run.sh once as root to grant it" >&2
    echo "  (or: sudo setcap cap_net_raw=ep $helper)." >&2
fi

if [ "$(id -u)" -eq 0 ]; then
    # Root holds every capability, and would pass them all to the window. It starts without
    # any instead, and cannot regain them (the "noroot" security bits); the helper it starts
    # still gets its one right from its file.
    exec setpriv --securebits=+noroot,+noroot_locked --inh-caps=-all --ambient-caps=-all \
        -- "$program" "$@"
fi
exec "$program" "$@"
