#!/usr/bin/env bash
# The bar on a bare X server: its window's name, class, icon and hints, its place and size,
# what it shows, an idle bar that costs next to no CPU, and SIGTERM saving its position.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin window "${1:-}"

start_xvfb
start_orvel
wait_for_window 20
frame_geometry "$WID"
note "frame ${GW}x$GH at $GX,$GY"

# Default settings: lower-left corner at PM (20, 200), one line of text plus the border.
[[ "$GX" == 20 ]] || fail "frame x is $GX, expected 20"
[[ "$GY" == "$(expected_frame_y "$GH")" ]] || fail "frame y is $GY, expected $(expected_frame_y "$GH") for height $GH"
((GH - 6 >= 10 && GH - 6 <= 24)) || fail "frame height $GH is not one line of 9-point text plus 2 x 3"
((GW > 23 + 100)) || fail "frame width $GW leaves no room for the text"

props=$(xprop -id "$WID")
expect_prop() {
    grep -qF -- "$1" <<<"$props" || fail "xprop lacks: $1"
}
expect_prop '_NET_WM_NAME(UTF8_STRING) = "Orvel 0.7"'
expect_prop 'WM_NAME(STRING) = "Orvel 0.7"'
expect_prop 'WM_CLASS(STRING) = "orvel", "orvel"'
expect_prop 'Icon (40 x 40)'
expect_prop '_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x2, 0x0, 0x0, 0x0, 0x0'
expect_prop '_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_NORMAL'
expect_prop 'WM_DELETE_WINDOW'
expect_prop "program specified minimum size: $GW by $GH"
expect_prop "program specified maximum size: $GW by $GH"
expect_prop "user specified location: $GX, $GY"
expect_prop "_NET_WM_PID(CARDINAL) = $ORVEL_PID"
expect_prop 'Client accepts input or input focus: True'
# The bar is always in sight: it keeps out of task bars.
grep -q '_NET_WM_STATE_SKIP_TASKBAR' <<<"$props" || fail "the frame does not ask to be left off the task bar"

# What it shows: green text on black (the default colours) left of the mail button, and
# the envelope in the button strip at the right end.
screenshot bar
text_w=$((GW - 3 - 3 - 17))
read -r green green_right < <(pixels_matching "$SHOT" $((GX + 3)) $((GY + 3)) "$((GW - 6))" $((GH - 6)) green)
((green > 30)) || fail "no green text in the bar (see $SHOT)"
((green_right < text_w)) || fail "text reaches x=$green_right, into the button strip (text area $text_w)"
((green_right > text_w / 2)) || fail "text ends at x=$green_right, far short of the text area $text_w"
read -r button _ < <(pixels_matching "$SHOT" $((GX + GW - 20)) $((GY + 3)) 14 $((GH - 6)) not_black)
((button > 20)) || fail "the button strip is empty (see $SHOT)"

# Idle, the bar wakes only for its timers.
before=$(cpu_ms "$ORVEL_PID")
sleep 3
used=$(($(cpu_ms "$ORVEL_PID") - before))
note "idle CPU over 3 s: ${used} ms"
((used < 300)) || fail "the idle bar used ${used} ms of CPU in 3 s"

# SIGTERM ends the bar through its normal path: the settings are saved with its frame, as it
# is now (the text, and with it the width, may have changed since the first look).
frame_geometry "$WID"
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID" 15
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS after SIGTERM"
read_cnf "$WORK/orvel.cnf"
[[ "$CNF_X $CNF_Y $CNF_CX $CNF_CY" == "20 200 $GW $GH" ]] ||
    fail "saved frame $CNF_X,$CNF_Y ${CNF_CX}x$CNF_CY, expected 20,200 ${GW}x$GH"
note "PASS"
