#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the README's picture of the window: starts the monitor under Xvfb, presses
# "Iniciar escaneo" on 127.0.0.1, makes a little loopback traffic, shows only its UDP rows,
# shows the last of them in the hex view and saves the window.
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
# "Iniciar escaneo" sits at 2,3 with a size of 90 x 25.
xdotool mousemove --window "$window" 40 15 click 1
sleep 0.5

# A few datagrams of each kind, to loopback only.
ping -c 3 -i 0.2 -q 127.0.0.1 >/dev/null || true
for port in 5353 6000 7000; do
    printf 'vantrel' > "/dev/udp/127.0.0.1/$port" || true
done
timeout 2 bash -c 'exec 3<>/dev/tcp/127.0.0.1/9' 2>/dev/null || true
sleep 0.5
# Only the UDP rows: the display filter in the bar below the link.
xdotool mousemove --window "$window" 300 406 click 1
xdotool type --delay 20 "udp"
sleep 0.8
# Show a datagram in the hex view: a click on the first row, then End for the last one.
xdotool mousemove --window "$window" 150 62 click 1
sleep 0.3
xdotool key --window "$window" End
sleep 0.3
xdotool mousemove --window "$window" 600 370
sleep 0.3
import -window "$window" "$output"
echo "saved $output"
