#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the README's picture of the window: starts the monitor under Xvfb with a capture file
# opened in it, chooses a row by keys, as a user could (the detail pane and the hex view show
# it), opens the row's IP header in the pane and saves the window.
# Needs xvfb, xdotool and imagemagick; no capture right (the rows come from the file).
#   scripts/screenshot.sh PROGRAM CAPTURE.pcap OUTPUT.png [ROW]
# ROW is the row chosen, counted from 1 (default 18).
set -euo pipefail
program=$(realpath "$1")
capture=$(realpath "$2")
output=$(realpath -m "$3")
row=${4:-18}

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

# Settings of its own, so that the picture shows the window as it first opens.
config=$(mktemp -d)
export XDG_CONFIG_HOME=$config
export TZ=UTC
"$program" -geometry 1240x760+0+0 "$capture" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$config"' EXIT
window=""
for _ in $(seq 100); do
    window=$(xdotool search --name 'Vantrel Quilvane$' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the window did not appear" >&2; exit 1; }
sleep 1
# A click in the list gives the window the keyboard (there is no window manager to give it);
# Home chooses the first row, and Down goes on to the row asked for.
xdotool mousemove --window "$window" 300 120 click 1
sleep 0.3
xdotool key Home
sleep 0.2
for _ in $(seq 2 "$row"); do
    xdotool key Down
    sleep 0.1
done
sleep 0.5
import -window "$window" "$output"
echo "saved $output"
