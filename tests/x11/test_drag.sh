#!/usr/bin/env bash
# Dragging the bar: it follows the pointer, snaps flush to the left and bottom screen edges
# when dropped within a few pixels of them, and the next start comes up where it was left.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin drag "${1:-}"

start_xvfb
start_orvel
wait_for_window 20
frame_geometry "$WID"
w=$GW h=$GH

# A plain move first: the frame follows the pointer to the spot, size unchanged.
drag_frame_to 300 300
expect_geometry "$WID" 300 300
[[ "$GW x $GH" == "$w x $h" ]] || fail "the drag resized the frame to ${GW}x$GH"

# Left edge 3 px and bottom edge 3 px from the screen's: snapped to both.
drag_frame_to 3 $((SCREEN_H - h - 3))
expect_geometry "$WID" 0 $((SCREEN_H - h))
screenshot snapped

close_from_menu
read_cnf "$WORK/orvel.cnf"
[[ "$CNF_X,$CNF_Y" == "0,0" ]] || fail "saved position $CNF_X,$CNF_Y, expected 0,0"

start_orvel
wait_for_window 20
expect_geometry "$WID" 0 $((SCREEN_H - h))
screenshot restarted
note "PASS"
