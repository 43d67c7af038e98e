#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the monitor in Release and starts it.
#
#   ./run.sh [--all-users] [ARGUMENT...]      (the arguments go to the program)
#
# Run through sudo once: the capture helper (vantrel-quilvane-capture), and only it, gets the
# right to capture (cap_net_raw) for the members of the system group vqcapture, which the user
# who called sudo joins; the helper is root:vqcapture, mode 0750. --all-users gives the right
# to every local user instead (root:root, 0755): on a machine shared with others, they could
# then read all of its traffic. See the README's "Capture rights".
# The window and the console mode never hold a capability, and ./run.sh as root never starts
# the window as root unless root logged in directly (scripts/startwindow.sh).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

all_users=0
if [ "${1:-}" = "--all-users" ]; then
    all_users=1
    shift
    if [ "$(id -u)" -ne 0 ]; then
        echo "--all-users changes who may capture: run it as root (sudo ./run.sh --all-users)." >&2
        exit 2
    fi
fi

vq_ensure_packages "${VQ_BUILD_PACKAGES[@]}" libcap2-bin passwd util-linux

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
    if [ "$all_users" -eq 1 ]; then
        scripts/grantcapture.sh --all-users "$helper"
    elif [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
        scripts/grantcapture.sh --add-user "$SUDO_USER" "$helper"
    else
        scripts/grantcapture.sh "$helper"
    fi
    # An older build gave the right to the whole program; it must hold none.
    setcap -r "$program" 2>/dev/null || true
elif ! getcap "$helper" 2>/dev/null | grep -q cap_net_raw; then
    echo "Note: $helper has no capture right yet; run sudo ./run.sh once to grant it" >&2
    echo "  to the members of the group vqcapture, yourself among them." >&2
fi

exec scripts/startwindow.sh "$program" "$@"
