#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the README's picture of the window: starts the monitor under Xvfb, starts a capture on
# 127.0.0.1 by its key, makes a little loopback traffic, shows only its UDP rows, shows the last
# of them in the hex view and saves the window; by keys, as a user could.
# Needs root (capture rights), xvfb, xdotool and imagemagick.
#   scripts/screenshot.sh PROGRAM OUTPUT.png
set -euo pipefail
program=$(realpath "$1")
output=$(realpath -m "$2")

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 800x560x24" "$0" "$@"
fi

"$program" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
window=""
for _ in $(seq 50); do
    window=$(xdotool search --name '^Vantrel Quilvane$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
sleep 0.5
# A click in the list gives the window the keyboard (there is no window manager to give it).
# Alt+F goes to the capture filter, which keeps other programs' loopback traffic out, and
# Ctrl+E is "Iniciar escaneo".
xdotool mousemove --window "$window" 300 150 click 1
sleep 0.3
xdotool key alt+f
xdotool type --delay 10 "icmp or port 5353 or port 6000 or port 7000 or port 9"
xdotool key ctrl+e
sleep 0.5

# A few datagrams of each kind, to loopback only.
ping -c 3 -i 0.2 -q 127.0.0.1 >/dev/null || true
for port in 5353 6000 7000; do
    printf 'vantrel' > "/dev/udp/127.0.0.1/$port" || true
done
timeout 2 bash -c 'exec 3<>/dev/tcp/127.0.0.1/9' 2>/dev/null || true
sleep 0.5
# Only the UDP rows: Alt+M goes to the display filter in the bar below the link.
xdotool key alt+m
xdotool type --delay 20 "udp"
sleep 0.8
# Show a datagram in the hex view: F6 goes on to the list, End to its last row.
xdotool key F6
sleep 0.3
xdotool key End
sleep 0.3
xdotool mousemove --window "$window" 600 390
sleep 0.3
import -window "$window" "$output"
echo "saved $output"
