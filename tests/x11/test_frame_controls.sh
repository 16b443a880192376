#!/usr/bin/env bash
# The bar with its frame controls, with and without a window manager: a quick click on the
# title bar leaves nothing following the pointer, the first menu after start-up takes the
# keyboard, the system menu at the bottom edge opens above the title bar, and floating on
# top never raises the bar over its own open system menu.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin frame_controls "${1:-}"

OFF_SHOW_CTLS=$((0x24)) OFF_FLOAT=$((0x34)) OFF_X=$((0x10)) OFF_Y=$((0x0C))

start_xvfb
default_cnf "$WORK/defaults.cnf"

# fresh_start X Y: the bar from a settings file with frame controls and floating on, at the
# PM position X,Y; sets WID and the frame geometry.
fresh_start() {
    [[ -n "${ORVEL_PID:-}" ]] && kill -TERM "$ORVEL_PID" 2>/dev/null && wait_for_exit "$ORVEL_PID" 15
    cp "$WORK/defaults.cnf" "$WORK/orvel.cnf"
    cnf_set "$WORK/orvel.cnf" "$OFF_SHOW_CTLS" 0
    cnf_set "$WORK/orvel.cnf" "$OFF_FLOAT" 1
    cnf_set "$WORK/orvel.cnf" "$OFF_X" "$1"
    cnf_set "$WORK/orvel.cnf" "$OFF_Y" "$2"
    start_orvel
    wait_for_window 20
    sleep 0.3
    frame_geometry "$WID"
    FX=$GX FY=$GY FW=$GW FH=$GH
}

# The system-menu button and the title bar, in the frame's top row (border 3, row 25).
sysmenu_x() { echo $((FX + 3 + 12)); }
row_y() { echo $((FY + 3 + 12)); }

viewable() {
    xwininfo -id "$WID" 2>/dev/null | grep -q "Map State: IsViewable"
}

run_checks() {
    local mode=$1 i
    # The first menu after start-up obeys the keyboard: Escape, arrows, a mnemonic.
    fresh_start 200 300
    xdotool mousemove "$(sysmenu_x)" "$(row_y)" click 1
    wait_for_popup 5
    xdotool key Escape
    wait_until 3 popup_gone || fail "$mode: Escape did not close the first system menu"

    fresh_start 200 300
    xdotool mousemove $((FX + 20)) $((FY + FH - 8)) click 3
    wait_for_popup 5
    xdotool key c
    wait_until 3 popup_gone || fail "$mode: the mnemonic c did not reach the first context menu"
    wait_until 3 bash -c 'xclip -o -selection clipboard 2>/dev/null | grep -q .' ||
        fail "$mode: Copy chosen by its mnemonic put nothing on the clipboard"

    fresh_start 200 300
    xdotool mousemove "$(sysmenu_x)" "$(row_y)" click 1
    wait_for_popup 5
    xdotool key End Up Return # Minimize
    wait_until 3 bash -c '! xwininfo -id '"$WID"' | grep -q IsViewable' ||
        fail "$mode: End, Up, Return on the first system menu did not minimise the bar"

    # Quick clicks on the title bar (press and release within a few ms): the frame stays put
    # and does not follow the pointer afterwards.
    fresh_start 200 300
    for i in 1 2 3 4 5; do
        xdotool mousemove $((FX + FW / 2)) "$(row_y)" click 1
        xdotool mousemove $((FX + FW / 2 + 90)) $((FY + 120)) sleep 0.3
        frame_geometry "$WID"
        [[ "$GX,$GY" == "$FX,$FY" ]] ||
            fail "$mode: after quick click $i the frame followed the pointer to $GX,$GY (was at $FX,$FY)"
    done

    # Floating on top with the system menu open over the client: the menu stays on top.
    xdotool mousemove "$(sysmenu_x)" "$(row_y)" click 1
    wait_for_popup 5
    frame_geometry "$POPUP"
    local menu="${GW}x$GH+$GX+$GY"
    sleep 0.3
    import -window root -crop "$menu" +repage "$WORK/menu-open.png"
    sleep 2.2 # two ticks of the float timer
    screenshot "$mode-sysmenu-floating"
    convert "$SHOT" -crop "$menu" +repage "$WORK/menu-later.png"
    local differ
    differ=$(compare -metric AE "$WORK/menu-open.png" "$WORK/menu-later.png" null: 2>&1 || true)
    [[ "$differ" == 0 ]] || fail "$mode: the floating bar covered its open system menu ($differ pixels changed)"
    xdotool key Escape
    wait_until 3 popup_gone || fail "$mode: Escape did not close the system menu"

    # Flush with the screen's bottom: the system menu opens above the title bar, and a
    # second click on its button shuts it without choosing Close.
    fresh_start 200 0
    xdotool mousemove "$(sysmenu_x)" "$(row_y)" click 1
    wait_for_popup 5
    frame_geometry "$POPUP"
    ((GY + GH <= FY + 3)) || fail "$mode: the system menu reaches down to $((GY + GH)), over the title bar at $((FY + 3))"
    screenshot "$mode-sysmenu-bottom"
    xdotool mousemove "$(sysmenu_x)" "$(row_y)" click 1
    wait_until 3 popup_gone || fail "$mode: a second click on the button did not close the menu"
    sleep 0.5
    process_gone "$ORVEL_PID" && fail "$mode: the second click on the button closed the bar"
    kill -TERM "$ORVEL_PID"
    wait_for_exit "$ORVEL_PID" 15
    ORVEL_PID=
}

run_checks no-wm
start_openbox
run_checks "openbox"
note "PASS"
