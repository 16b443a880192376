#!/usr/bin/env bash
# Dragging the bar moves its margins: it follows the pointer, snaps flush to the left and
# bottom edges of the output when dropped within a few pixels of them, and the next start
# comes up where it was left.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_begin drag "${1:-}" "${2:-}"
start_sway

start_orvel
wait_for_bar 20
h=$GH

drag_bar_to 300 300
expect_bar 300 300
# (Its width follows the clock's digits.)
((GH == h)) || fail "the drag made the bar $GH px high, not $h"

drag_bar_to 3 $((SCREEN_H - h - 3))
expect_bar 0 $((SCREEN_H - h))
cp "$SHOT" "$ARTIFACTS/snapped.png"

kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID" 15
read_cnf "$WORK/orvel.cnf"
[[ "$CNF_X,$CNF_Y" == "0,0" ]] || fail "saved position $CNF_X,$CNF_Y, expected 0,0"

start_orvel
expect_bar 0 $((SCREEN_H - h)) 20
note "PASS"
