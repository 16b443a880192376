#!/usr/bin/env bash
# Two outputs side by side: the bar dragged onto the second snaps to that output's left edge,
# shows there once dropped, and comes back there at the next start.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_begin outputs "${1:-}" "${2:-}"
# The bar logs its presses and commits: a failure keeps that log among the artifacts.
export ORVEL_TRACE=display
start_sway

# A second output, 800x600 at the first one's right, top edges aligned.
as_sway swaymsg create_output >/dev/null || fail "sway made no second output"
as_sway swaymsg output HEADLESS-2 mode 800x600 position "$SCREEN_W" 0 >/dev/null || fail "no HEADLESS-2"
second_x=$SCREEN_W
SCREEN_W=$((SCREEN_W + 800))
second_ready() {
    shoot background && [[ "$(identify -format '%w' "$SHOT")" == "$SCREEN_W" ]]
}
park_cursor
wait_until 10 second_ready || fail "the layout did not grow to $SCREEN_W px"
BACKGROUND=$SHOT

start_orvel
wait_for_bar 20
h=$GH
drag_bar_to $((second_x + 3)) 100
expect_bar "$second_x" 100 10
cp "$SHOT" "$ARTIFACTS/second_output.png"
note "dropped at $second_x,100"

kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID" 15
read_cnf "$WORK/orvel.cnf"
[[ "$CNF_X,$CNF_Y" == "$second_x,$((SCREEN_H - 100 - h))" ]] ||
    fail "saved $CNF_X,$CNF_Y, expected $second_x,$((SCREEN_H - 100 - h))"

start_orvel
expect_bar "$second_x" 100 20
note "PASS"
