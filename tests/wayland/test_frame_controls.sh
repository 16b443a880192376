#!/usr/bin/env bash
# With frame controls on, the bar's frame draws its own title bar on the layer surface. A
# layer surface cannot be minimised: the minimise button leaves the bar on the output, and it
# still takes input (its context menu opens).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_begin frame_controls "${1:-}" "${2:-}"
start_sway

start_orvel
wait_for_bar 20
plain_h=$GH
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID" 15
cnf_set "$WORK/orvel.cnf" $((0x24)) 0 # fHideFrameCtls

start_orvel
titled() { bar_geometry && ((GH > plain_h + 10)); }
wait_until 20 titled || fail "no title bar: the bar is $GH px high, $plain_h without"
x=$GX y=$GY w=$GW h=$GH
cp "$SHOT" "$ARTIFACTS/titled.png"

# The minimise button is the title bar's right end.
# The menu's opening shows that the bar has handled the click before it.
click 1 $((x + w - 10)) $((y + 8))
click 2 $((x + 30)) $((y + h - plain_h / 2))
wait_for_menu "$h"
[[ "$GX,$GY" == "$x,$y" ]] || fail "the bar left $x,$y after minimise: at $GX,$GY"
note "PASS"
