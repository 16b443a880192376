#!/usr/bin/env bash
# The context menu after the bar was dragged: it opens at the bar's new place, in the same
# spot beside the bar as before the drag, whether the right button, Shift+F10 or the Menu key
# opened it (the keys open it at the bar's centre, the button where it was pressed).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_begin menu_moved "${1:-}" "${2:-}"
start_sway
command -v wtype >/dev/null || { echo "SKIP: wtype is not installed"; exit $SKIP; }

# The date alone, so that the bar keeps its width while the test runs.
start_orvel
wait_for_bar 20
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID"
for offset in 0x3C 0x44 0x48 0x4C 0x50 0x58 0x5C; do
    cnf_set "$WORK/orvel.cnf" $((offset)) 0
done
start_orvel
wait_for_bar 20
x=$GX y=$GY h=$GH

# The menu alone: what differs from the empty output below the bar's bottom edge.
menu_box() {
    wait_for_menu "$h"
    local top=$((y + h)) box
    box=$(convert "$BACKGROUND" "$SHOT" -crop "${SCREEN_W}x$((SCREEN_H - top))+0+$top" +repage \
        -compose difference -composite -threshold 0 -format '%@' info: 2>/dev/null)
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no menu below the bar"
    MENU="$((BASH_REMATCH[3] - x)),$((top + BASH_REMATCH[4] - y)) from the bar, ${BASH_REMATCH[1]}x${BASH_REMATCH[2]}"
}

# open_menu WAY: by the right button near the bar's left end, or by keys after a click has
# given the bar the keyboard; sets MENU, and closes it again with a click elsewhere.
open_menu() {
    case "$1" in
    button) click 2 $((x + 10)) $((y + h / 2)) ;;
    shift+F10) click 1 $((x + 10)) $((y + h / 2)) && keys -M shift -k F10 -m shift ;;
    Menu) click 1 $((x + 10)) $((y + h / 2)) && keys -k Menu ;;
    esac
    menu_box
    cp "$SHOT" "$ARTIFACTS/${1}_$2.png"
    click 1 $((SCREEN_W / 2)) $((SCREEN_H - 20))
    expect_no_menu "$h"
}

ways=(button shift+F10 Menu)
declare -A before
for way in "${ways[@]}"; do
    open_menu "$way" before
    before[$way]=$MENU
done
[[ "${before[button]}" != "${before[Menu]}" ]] || fail "the keys opened the menu where the button did"

drag_bar_to 300 400
expect_bar 300 400
x=$GX y=$GY
for way in "${ways[@]}"; do
    open_menu "$way" after
    [[ "$MENU" == "${before[$way]}" ]] || fail "after the drag, $way opened the menu at $MENU, not ${before[$way]}"
done
note "PASS"
