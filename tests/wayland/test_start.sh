#!/usr/bin/env bash
# The bar under a layer-shell compositor: it comes up at the position it saved, at its own
# size (no padding to a compositor's minimum), and SIGTERM saves where it is.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_begin start "${1:-}" "${2:-}"
start_sway

# A first run shows the default position; SIGTERM ends it through its normal close.
start_orvel
wait_for_bar 20
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID" 15
[[ "$EXIT_STATUS" == 0 ]] || fail "the bar ended with status $EXIT_STATUS after SIGTERM"
read_cnf "$WORK/orvel.cnf"
[[ "$GW x $GH" == "$CNF_CX x $CNF_CY" ]] || fail "the bar showed ${GW}x$GH, saved ${CNF_CX}x$CNF_CY"
((GH < 40)) || fail "the bar is $GH px high"
[[ "$GX,$GY" == "$CNF_X,$((SCREEN_H - CNF_Y - CNF_CY))" ]] ||
    fail "the bar showed at $GX,$GY; saved PM position $CNF_X,$CNF_Y"

# A saved position, PM coordinates from the bottom-left, comes back exactly.
cnf_set "$WORK/orvel.cnf" 16 321
cnf_set "$WORK/orvel.cnf" 12 456
start_orvel
expect_bar 321 $((SCREEN_H - 456 - CNF_CY)) 20
[[ "$GW x $GH" == "$CNF_CX x $CNF_CY" ]] || fail "the restarted bar is ${GW}x$GH"
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID" 15
read_cnf "$WORK/orvel.cnf"
[[ "$CNF_X,$CNF_Y" == "321,456" ]] || fail "saved $CNF_X,$CNF_Y after SIGTERM, expected 321,456"
note "PASS"
