#!/usr/bin/env bash
# The context menu, a popup of the bar's layer surface: the right button opens it, a press
# elsewhere dismisses it, a click on Close ends the bar; Shift+F10 opens it by keys once a
# click has given the bar the keyboard, and the arrows and Enter choose Close.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_begin menu "${1:-}" "${2:-}"
start_sway
command -v wtype >/dev/null || { echo "SKIP: wtype is not installed"; exit $SKIP; }

start_orvel
wait_for_bar 20
x=$GX y=$GY h=$GH

click 2 $((x + 10)) $((y + h / 2))
wait_for_menu "$h"
cp "$SHOT" "$ARTIFACTS/menu.png"
click 1 $((SCREEN_W / 2)) 20
expect_no_menu "$h"

# Close is the menu's last line.
click 2 $((x + 10)) $((y + h / 2))
wait_for_menu "$h"
click 1 $((x + 40)) $((MENU_BOTTOM - 12))
wait_for_exit "$ORVEL_PID" 15
[[ "$EXIT_STATUS" == 0 ]] || fail "the bar ended with status $EXIT_STATUS after Close"
read_cnf "$WORK/orvel.cnf"

rm "$WORK/orvel.cnf"
start_orvel
wait_for_bar 20
click 1 $((x + 10)) $((y + h / 2))
keys -M shift -k F10 -m shift
wait_for_menu "$h"
cp "$SHOT" "$ARTIFACTS/menu_by_keys.png"
keys -k Up -s 100 -k Return
wait_for_exit "$ORVEL_PID" 15
[[ "$EXIT_STATUS" == 0 ]] || fail "the bar ended with status $EXIT_STATUS after Close by keys"
read_cnf "$WORK/orvel.cnf"
note "PASS"
