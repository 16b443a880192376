#!/usr/bin/env bash
# Makes the README's pictures from the running program: the bar as it starts with its
# defaults (docs/bar.png) and the settings notebook's Display page (docs/settings.png), both
# captured on a private X server with a window manager and kept small.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVEL_BUILD_DIR:-$top/build}
cmake --build "$build" --target orvel >/dev/null
source "$top/tests/x11/lib.sh"
x11_begin pictures "$build/orvel"

start_xvfb
start_openbox
start_orvel
wait_for_window
sleep 1.5
frame_geometry "$WID"
import -window root -crop "${GW}x${GH}+${GX}+${GY}" +repage -strip "$top/docs/bar.png"

open_menu
xdotool key s
find_dialog() { DLG=$(xdotool search --onlyvisible --name '^Orvel - Settings$' 2>/dev/null | head -n 1); [[ -n "$DLG" ]]; }
wait_until 10 find_dialog || fail "Settings opened no dialog"
sleep 0.5
xdotool key ctrl+Next
sleep 0.5
import -window "$DLG" -strip +dither -colors 32 "$top/docs/settings.png"
xdotool key Escape
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID"
echo "pictures written: docs/bar.png docs/settings.png"
