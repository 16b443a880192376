#!/usr/bin/env bash
# A floating bar that another window covers, wholly or in part, is back on top within about
# a second (it raises itself once a second, and sends the raise only when it is not fully
# visible), with no window manager and under one that keeps it above. The bar is stopped
# while the other window goes over it, so the cover is certain before the bar may answer.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin float "${1:-}"

# Generous on a busy machine: the raise comes on the bar's next second.
BACK_ON_TOP_SECONDS=3

# top_of WID: the root's child that holds WID (a manager's frame, or WID itself).
top_of() {
    local id=$1 parent
    for _ in 1 2 3 4 5 6; do
        parent=$(xwininfo -id "$id" -children 2>/dev/null | awk '/Parent window id:/ {print $4}')
        [[ -n "$parent" ]] || return 1
        [[ $((parent)) == $((ROOT)) ]] && { echo "$id"; return 0; }
        id=$parent
    done
    return 1
}

# above A B: top-level A is stacked over top-level B (xwininfo lists the topmost child first).
above() {
    local id
    while read -r id _; do
        [[ "$id" == 0x* ]] || continue
        (($id == $1)) && return 0
        (($id == $2)) && return 1
    done < <(xwininfo -root -children)
    return 1
}

# cover LABEL X Y: with the bar stopped, puts the other window at X,Y over it, then lets the
# bar go on and waits for it to be back on top.
cover() {
    local label=$1 x=$2 y=$3
    kill -STOP "$ORVEL_PID"
    xdotool windowmove "$OTHER" "$x" "$y" windowraise "$OTHER"
    if ! wait_until 5 above "$OTHER_TOP" "$BAR_TOP"; then
        kill -CONT "$ORVEL_PID"
        fail "$label: the other window did not go over the bar"
    fi
    local t0=$EPOCHREALTIME
    kill -CONT "$ORVEL_PID"
    wait_until "$BACK_ON_TOP_SECONDS" above "$BAR_TOP" "$OTHER_TOP" ||
        fail "$label: the bar is still under the other window after ${BACK_ON_TOP_SECONDS} s"
    note "$label: the bar on top again after $(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }') s"
}

# run_covers MODE: a whole cover, a corner, and a whole cover again (the bar, fully visible
# again in between, stopped sending raises and must notice the new cover).
run_covers() {
    local mode=$1
    ROOT=$(xwininfo -root | awk '/Window id:/ {print $4}')
    default_cnf "$WORK/orvel.cnf"
    start_orvel
    wait_for_window
    frame_geometry "$WID"
    BAR_TOP=$(top_of "$WID") || fail "$mode: the bar's top-level window not found"
    LC_ALL=C xmessage -geometry "$((GW + 40))x$((GH + 40))+$((GX - 20))+$((GY - 20))" "over the bar" 2>/dev/null &
    x11_pids+=($!)
    wait_until 10 bash -c "xdotool search --onlyvisible --name '^xmessage\$' >/dev/null" || fail "$mode: no other window"
    OTHER=$(xdotool search --onlyvisible --name '^xmessage$' | head -n 1)
    OTHER_TOP=$(top_of "$OTHER") || fail "$mode: the other window's top-level window not found"
    # Under a manager the other window floats too, or it could never go over the bar.
    [[ $mode == "no window manager" ]] || wmctrl -i -r "$OTHER" -b add,above
    cover "$mode, covered whole" "$((GX - 20))" "$((GY - 20))"
    cover "$mode, a corner covered" "$((GX + GW - 8))" "$((GY + GH - 6))"
    cover "$mode, covered whole again" "$((GX - 20))" "$((GY - 20))"
    kill "${x11_pids[-1]}" 2>/dev/null || true
    kill -TERM "$ORVEL_PID"
    wait_for_exit "$ORVEL_PID"
}

start_xvfb
run_covers "no window manager"
start_openbox
run_covers "openbox"
note "PASS"
