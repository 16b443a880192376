#!/usr/bin/env bash
# The bar under a window manager (openbox): undecorated at its exact place and size, not
# focused when it appears but focused when clicked, never resized, and dragged to the edges.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin wm "${1:-}"

start_xvfb
start_openbox
start_orvel
wait_for_window 20
sleep 0.5 # let the manager finish its own placement, if it wants one
frame_geometry "$WID"
w=$GW h=$GH
note "frame ${w}x$h at $GX,$GY"
[[ "$GX,$GY" == "20,$(expected_frame_y "$h")" ]] || fail "frame at $GX,$GY, expected 20,$(expected_frame_y "$h")"

props=$(xprop -id "$WID")
grep -qF '_NET_FRAME_EXTENTS(CARDINAL) = 0, 0, 0, 0' <<<"$props" || fail "the manager decorates the bar"
grep -qF 'window state: Normal' <<<"$props" || fail "the manager does not show the bar as normal"
# The manager's frame, if it reparents, is exactly the bar.
parent=$(xwininfo -id "$WID" -tree | awk '/Parent window id:/ {print $4}')
frame_geometry "$parent"
[[ "$GX,$GY ${GW}x$GH" == "20,$(expected_frame_y "$h") ${w}x$h" ]] ||
    fail "the manager's frame is ${GW}x$GH at $GX,$GY"

[[ "$(xdotool getwindowfocus)" != "$WID" ]] || fail "the bar took the focus when it appeared"
screenshot appeared

# A click gives it the focus.
click_frame 1 10
wait_until 5 bash -c "[[ \$(xdotool getwindowfocus) == $WID ]]" || fail "a click did not focus the bar"

# The manager is asked to resize it: the size hints hold it (it may move it, though).
wmctrl -r "$ORVEL_TITLE" -e 0,-1,-1,$((w + 50)),$((h + 20))
sleep 0.5
frame_geometry "$WID"
[[ "${GW}x$GH" == "${w}x$h" ]] || fail "the manager resized the bar to ${GW}x$GH"

# Dragged to the left and bottom edges: flush, and the same size.
drag_frame_to 4 $((SCREEN_H - h - 4))
expect_geometry "$WID" 0 $((SCREEN_H - h))
[[ "${GW}x$GH" == "${w}x$h" ]] || fail "the frame is ${GW}x$GH after the drag, was ${w}x$h"
screenshot snapped

close_from_menu
read_cnf "$WORK/orvel.cnf"
[[ "$CNF_X,$CNF_Y" == "0,0" ]] || fail "saved position $CNF_X,$CNF_Y, expected 0,0"
note "PASS"
