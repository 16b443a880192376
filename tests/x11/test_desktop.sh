#!/usr/bin/env bash
# The bar among the window manager's conventions and a changing screen: on every workspace
# and out of pagers and task bars, kept above while it floats (also while it cannot raise itself), a
# window manager replaced under it, and a screen that shrinks under it (RandR, on a nested
# server whose size can change).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin desktop "${1:-}"

OFF_FLOAT=$((0x34))
OFF_X=$((0x10))
OFF_Y=$((0x0C))

net_state() { xprop -id "$WID" _NET_WM_STATE 2>/dev/null; }
has_state() { [[ $(net_state) == *"$1"* ]]; }
viewable() { [[ $(xwininfo -id "$WID" 2>/dev/null) == *"Map State: IsViewable"* ]]; }
# The bar stands above the other window in the manager's stacking list (last is topmost).
bar_above() {
    local list
    list=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
    local pos_bar=-1 pos_other=-1 n=0 id
    for id in $list; do
        [[ $((id)) == $((WID)) ]] && pos_bar=$n
        [[ $((id)) == $((OTHER)) ]] && pos_other=$n
        n=$((n + 1))
    done
    ((pos_bar > pos_other && pos_other >= 0))
}

start_xvfb
OPENBOX_DESKTOPS=2 start_openbox
default_cnf "$WORK/orvel.cnf"
start_orvel
wait_for_window

# Every workspace, no pager, kept above (floating is on by default). Openbox keeps a window
# on every workspace through _NET_WM_DESKTOP and drops the sticky state it does not list.
wait_until 5 has_state _NET_WM_STATE_ABOVE || fail "not kept above: $(net_state)"
has_state _NET_WM_STATE_SKIP_PAGER || fail "shown in pagers: $(net_state)"
has_state _NET_WM_STATE_SKIP_TASKBAR || fail "shown in task bars: $(net_state)"
[[ $(xprop -id "$WID" _NET_WM_DESKTOP) == *"= 4294967295" ]] || fail "not on all desktops: $(xprop -id "$WID" _NET_WM_DESKTOP)"
wmctrl -s 1
wait_until 5 bash -c '[[ $(xprop -root _NET_CURRENT_DESKTOP) == *"= 1" ]]' || fail "the workspace did not change"

sleep 0.3
viewable || fail "the bar is hidden on the second workspace"
screenshot workspace2
wmctrl -s 0

# Another window raised over the bar stays below it, without a raise from the bar.
LC_ALL=C xmessage -geometry +0+0 "over the bar" 2>/dev/null &
x11_pids+=($!)
wait_until 10 bash -c "xdotool search --name '^xmessage\$' >/dev/null" || fail "no other window"
OTHER=$(xdotool search --name '^xmessage$' | head -n 1)
frame_geometry "$WID"
kill -STOP "$ORVEL_PID"
xdotool windowmove "$OTHER" "$GX" "$GY" windowraise "$OTHER"
sleep 0.5
bar_above || { kill -CONT "$ORVEL_PID"; fail "the other window was raised above the bar"; }
kill -CONT "$ORVEL_PID"

# The window manager replaced under the running bar: it stays, at its place, floating.
frame_geometry "$WID"
before="$GX,$GY"
HOME=$WORK XDG_CONFIG_HOME=$WORK openbox --replace --sm-disable --config-file "$WORK/openbox/rc.xml" \
    >>"$WORK/openbox.log" 2>&1 &
x11_pids+=($!)
sleep 1
wait_until 10 wm_running || fail "openbox did not come back"
wait_until 5 viewable || fail "the bar is gone after the manager was replaced"
frame_geometry "$WID"
[[ "$GX,$GY" == "$before" ]] || fail "the bar moved from $before to $GX,$GY"
wait_until 5 has_state _NET_WM_STATE_ABOVE || fail "no longer kept above after the replace: $(net_state)"

# Floating switched off in the record: no request to be kept above.
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID"
cnf_set "$WORK/orvel.cnf" $OFF_FLOAT 0
start_orvel
wait_for_window
sleep 0.5
! has_state _NET_WM_STATE_ABOVE || fail "kept above with floating off"
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID"

# A screen that shrinks: a nested server that RandR can resize, inside this one.
cnf_set "$WORK/orvel.cnf" $OFF_FLOAT 1
cnf_set "$WORK/orvel.cnf" $OFF_X 300
cnf_set "$WORK/orvel.cnf" $OFF_Y 500
host=$DISPLAY
: >"$WORK/xephyr.display"
DISPLAY=$host Xephyr -displayfd 3 -screen 1024x768 -resizeable -nolisten tcp -noreset \
    3>"$WORK/xephyr.display" >"$WORK/xephyr.log" 2>&1 &
x11_pids+=($!)
wait_until 30 xvfb_named "$WORK/xephyr.display" "$!" || fail "no nested server: $(tail -n 5 "$WORK/xephyr.log")"
export DISPLAY=:$(<"$WORK/xephyr.display")
start_orvel
wait_for_window
frame_geometry "$WID"
w=$GW h=$GH
[[ "$GX" == 300 ]] || fail "the bar starts at x $GX, not 300"
xrandr -s 800x600 >/dev/null 2>&1 || fail "xrandr could not shrink the nested screen"
wait_until 5 bash -c "xdpyinfo | grep -q 'dimensions:    800x600'" || fail "the screen did not shrink"
shrunk() {
    frame_geometry "$WID"
    ((GX + GW <= 800 && GY + GH <= 600 && GX >= 0 && GY >= 0))
}
wait_until 5 shrunk || fail "the bar is off the shrunk screen: ${GW}x$GH at $GX,$GY"
((GX + GW == 800)) || fail "the bar was not snapped to the right edge: x $GX, width $GW"
screenshot shrunk
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID"
read_cnf "$WORK/orvel.cnf"
((CNF_X + w <= 800)) || fail "the saved position $CNF_X is still off the screen"
note "PASS"
