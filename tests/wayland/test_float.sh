#!/usr/bin/env bash
# Float on top under a fullscreen window: with it on the bar stays on the overlay layer and
# shows above the window; turned off on the notebook's first page it goes to the top layer,
# which the fullscreen window covers; turned on again it shows again, all without a restart.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_begin float "${1:-}" "${2:-}"
start_sway
command -v wtype >/dev/null || { echo "SKIP: wtype is not installed"; exit $SKIP; }
FULLSCREEN_CLIENT=$(dirname "$POINTER_DEVICE")/wayland_fullscreen_client
[[ -x "$FULLSCREEN_CLIENT" ]] || fail "no fullscreen client beside $POINTER_DEVICE"

OFF_FLOAT_ON_TOP=$((0x34))

start_orvel
wait_for_bar 20
x=$GX y=$GY h=$GH
dialog_open() { bar_geometry && ((GY < y - 20)); }
dialog_gone() { bar_geometry && [[ "$GX $GY $GH" == "$x $y $h" ]]; }

# colours X Y W H: the number of colours in that part of the last screenshot, and the first
# pixel's, e.g. "1 FF00FF" where the fullscreen window's magenta alone shows.
colours() {
    convert "$SHOT" -crop "$3x$4+$1+$2" +repage -alpha off -format '%k %[hex:p{0,0}]' info:
}
# The fullscreen window fills the output: magenta at the far corner from the bar.
fullscreen_shown() {
    shoot fullscreen && [[ "$(colours 0 $((SCREEN_H - 40)) 40 40)" == "1 FF00FF" ]]
}
bar_covered() { fullscreen_shown && [[ "$(colours "$x" "$y" 40 "$h")" == "1 FF00FF" ]]; }
bar_above() { fullscreen_shown && [[ "$(colours "$x" "$y" 40 "$h")" != "1 FF00FF" ]]; }

# cover EXPECTED NAME: a fullscreen window comes; the bar is EXPECTED (above or covered) once
# the window shows; the window goes again.
cover() {
    (as_sway_exec "$FULLSCREEN_CLIENT") >"$WORK/fullscreen.out" 2>&1 &
    local client=$!
    x11_pids+=("$client")
    wait_until 20 grep -q "^shown $SCREEN_W $SCREEN_H$" "$WORK/fullscreen.out" ||
        fail "the fullscreen window did not show: $(cat "$WORK/fullscreen.out")"
    wait_until 20 "bar_$1" || fail "the bar is not $1 the fullscreen window (see $ARTIFACTS/fullscreen.png)"
    cp "$SHOT" "$ARTIFACTS/$2.png"
    kill "$client"
    wait "$client" 2>/dev/null || true
    wait_until 20 dialog_gone || fail "the fullscreen window did not go"
}

# toggle_float: the notebook's first page, its fourth tab stop, and Esc.
toggle_float() {
    click 2 $((x + 10)) $((y + h / 2))
    wait_for_menu "$h"
    keys -k s
    wait_until 20 dialog_open || fail "Settings opened no dialog"
    # Turned away and back, the page has the focus on its first control.
    keys -M ctrl -k Next -k Prior -m ctrl -k Tab -k Tab -k Tab -k space -k Escape
    wait_until 20 dialog_gone || fail "Esc did not close the dialog (see $ARTIFACTS/current.png)"
}

cover above overlay
toggle_float
cover covered top
toggle_float
cover above overlay_again

kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID"
[[ $EXIT_STATUS -eq 0 ]] || fail "the bar ended with $EXIT_STATUS"
float=$(od -An -t d4 -j $OFF_FLOAT_ON_TOP -N 4 --endian=little "$WORK/orvel.cnf" | tr -d ' ')
[[ "$float" == 1 ]] || fail "Float on top was saved as $float"
note "PASS"
