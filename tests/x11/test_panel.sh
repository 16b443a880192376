#!/usr/bin/env bash
# The bar beside a panel that reserves a strip of the screen: dragged onto the panel it
# stops at the panel's edge, with no window manager (the panel's strut says where) and
# under openbox (its _NET_WORKAREA says it); a bar saved off the screen starts on it, and
# one wider than the screen starts at its left edge.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin panel "${1:-}"
PANEL=${2:-}
[[ -n "$PANEL" && -x "$PANEL" ]] || fail "usage: $0 <path to orvel> <path to strut_panel>"

OFF_X=$((0x10))
OFF_Y=$((0x0C))
BOTTOM=40 # the bottom panel's height
TOP=30    # the top panel's

# start_panel SIDE THICKNESS: a panel, mapped; sets PANEL_PID.
start_panel() {
    local out=$WORK/panel-$1.out
    "$PANEL" "$1" "$2" >"$out" 2>>"$WORK/panel.log" &
    PANEL_PID=$!
    x11_pids+=("$PANEL_PID")
    wait_until 10 grep -q ready "$out" || fail "the $1 panel did not map"
}

# work_area_is X Y W H: what openbox says of the screen left to windows.
work_area_is() { [[ $(xprop -root _NET_WORKAREA 2>/dev/null) == *"= $1, $2, $3, $4"* ]]; }

# bottom_at Y: the bar's lower edge is at X row Y.
bottom_at() {
    frame_geometry "$WID"
    ((GY + GH == $1))
}

# expect_bottom_at Y WHY: waits for the bar's lower edge at Y.
expect_bottom_at() {
    wait_until 5 bottom_at "$1" || fail "$2: the bar's lower edge is at $((GY + GH)), expected $1"
}

start_xvfb
default_cnf "$WORK/orvel.cnf"

# No window manager: the panel's strut alone tells where the bar stops.
start_panel bottom $BOTTOM
bottom_pid=$PANEL_PID
start_orvel
wait_for_window 20
frame_geometry "$WID"
h=$GH
drag_frame_to 200 $((SCREEN_H - BOTTOM - h + 3))
expect_bottom_at $((SCREEN_H - BOTTOM)) "dropped 3 px into the panel"
drag_frame_to 200 $((SCREEN_H - h))
expect_bottom_at $((SCREEN_H - BOTTOM)) "dropped at the foot of the screen, under the panel"
screenshot no_wm_bottom_panel

# Openbox takes over the screen, the panel a dock of its own, and computes the work area.
start_openbox
wait_until 10 work_area_is 0 0 $SCREEN_W $((SCREEN_H - BOTTOM)) ||
    fail "openbox's work area: $(xprop -root _NET_WORKAREA)"
drag_frame_to 300 $((SCREEN_H - h - 2))
expect_bottom_at $((SCREEN_H - BOTTOM)) "under openbox, dropped on the panel"
screenshot openbox_bottom_panel

# The panel goes and another comes at the top: the bar follows the new work area.
kill "$bottom_pid"
start_panel top $TOP
wait_until 10 work_area_is 0 $TOP $SCREEN_W $((SCREEN_H - TOP)) ||
    fail "openbox's work area with a top panel: $(xprop -root _NET_WORKAREA)"
drag_frame_to 300 $((TOP - 5))
wait_until 5 at_position "$WID" 300 $TOP || fail "dropped under the top panel, the bar is at $GX,$GY"
screenshot openbox_below_top_panel
drag_frame_to 300 $((SCREEN_H - h - 2))
expect_bottom_at $SCREEN_H "the bottom edge is free again"

# A place saved off the screen (a monitor that is gone): the bar starts on the screen,
# snapped to its right edge, at the height it had.
close_from_menu
cnf_set "$WORK/orvel.cnf" $OFF_X 5000
cnf_set "$WORK/orvel.cnf" $OFF_Y 300
start_orvel
wait_for_window 20
back_on_screen() {
    frame_geometry "$WID"
    ((GX + GW == SCREEN_W && GY + GH == SCREEN_H - 300))
}
wait_until 5 back_on_screen || fail "saved at x 5000, the bar started at $GX,$GY (${GW}x$GH)"
screenshot back_from_off_screen

# At 192 dpi the bar is wider than the screen: it starts at the left edge, where its text
# begins, not with its right end against the right edge.
close_from_menu
cnf_set "$WORK/orvel.cnf" $OFF_X 500
xrdb -merge <<<"Xft.dpi: 192"
start_orvel
wait_for_window 20
wide_at_left() {
    frame_geometry "$WID"
    ((GX == 0 && GW > SCREEN_W))
}
wait_until 5 wide_at_left || fail "at 192 dpi the bar is ${GW} px wide at $GX,$GY"
screenshot wider_than_the_screen
note "PASS"
