#!/usr/bin/env bash
# Faults of the display under a running bar: the window manager killed and started again
# (the bar stays where it was and floats), the X server stopped for 20 s and continued (the
# bar goes on, without spinning meanwhile), and the X server killed (the bar saves once,
# writes one line and ends with status 1, without a core).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin display_faults "${1:-}"

STOP_SECONDS=20

viewable() { [[ $(xwininfo -id "$WID" 2>/dev/null) == *"Map State: IsViewable"* ]]; }

# The bar stands above the other window in the manager's stacking list (last is topmost).
bar_above() {
    local list n=0 id pos_bar=-1 pos_other=-1
    list=$(xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed 's/.*# //; s/,//g')
    for id in $list; do
        [[ $((id)) == $((WID)) ]] && pos_bar=$n
        [[ $((id)) == $((OTHER)) ]] && pos_other=$n
        n=$((n + 1))
    done
    ((pos_bar > pos_other && pos_other >= 0))
}

start_xvfb
start_openbox
start_orvel
wait_for_window 20
sleep 0.5 # the manager's own placement, if it wants one
frame_geometry "$WID"
place="$GX,$GY"

# 1. The window manager killed outright and started again: the bar is still shown at its
# place, and a window put over it ends up below it.
kill -KILL "$OPENBOX_PID"
wait "$OPENBOX_PID" 2>/dev/null || true
start_openbox
wait_until 5 viewable || fail "the bar is gone after the window manager came back"
sleep 0.5
frame_geometry "$WID"
[[ "$GX,$GY" == "$place" ]] || fail "the bar moved from $place to $GX,$GY with the new manager"
xmessage -geometry "+$GX+$GY" "over the bar" &
x11_pids+=($!)
wait_until 10 bash -c "xdotool search --name '^xmessage\$' >/dev/null" || fail "no other window"
OTHER=$(xdotool search --name '^xmessage$' | head -n 1)
xdotool windowraise "$OTHER"
wait_until 5 bar_above || fail "the bar no longer floats above other windows under the new manager"
note "window manager restarted: the bar at $GX,$GY, above the other window"
kill "${x11_pids[-1]}" 2>/dev/null || true

# 2. The X server stopped and continued: the bar waits without spinning, then goes on (its
# menu opens and Close saves and ends it normally).
cpu0=$(cpu_ms "$ORVEL_PID")
kill -STOP "$XVFB_PID"
sleep "$STOP_SECONDS"
cpu_stopped=$(($(cpu_ms "$ORVEL_PID") - cpu0))
kill -CONT "$XVFB_PID"
kill -0 "$ORVEL_PID" 2>/dev/null || fail "the bar ended while the X server was stopped"
((cpu_stopped < STOP_SECONDS * 250)) ||
    fail "the bar used ${cpu_stopped} ms of CPU in the ${STOP_SECONDS} s the X server was stopped"
wait_until 10 viewable || fail "the bar is not shown after the X server continued"
note "X server stopped ${STOP_SECONDS} s: the bar used ${cpu_stopped} ms of CPU meanwhile"
close_from_menu
read_cnf "$WORK/orvel.cnf"
rm -f "$WORK/orvel.cnf"

# 3. The X server killed, once with the bar alone and once with its settings notebook open
# (a modal loop inside the main one): the settings saved exactly once (renames onto
# orvel.cnf, as strace sees them), one line on stderr, status 1, no core. LeakSanitizer
# cannot work under strace; the close paths test checks this ending for leaks.
kill_x_under_bar() {
    local label=$1 with_notebook=$2
    : >"$ORVEL_LOG"
    rm -f "$WORK/orvel.cnf"
    (cd "$WORK" && { ulimit -c unlimited 2>/dev/null || true; } &&
        ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 exec strace -f -qq \
            -e trace=rename,renameat,renameat2 -o "$WORK/renames.trace" "$ORVEL") >>"$ORVEL_LOG" 2>&1 &
    ORVEL_PID=$!
    x11_pids+=("$ORVEL_PID")
    wait_for_window 20
    frame_geometry "$WID"
    local x=$GX
    if [[ $with_notebook == 1 ]]; then
        open_menu
        click_menu_item 1
        wait_until 10 bash -c "xdotool search --onlyvisible --name '^Orvel - Settings\$' >/dev/null" ||
            fail "$label: the settings notebook did not open"
    fi
    local display_number=${DISPLAY#:}
    kill -KILL "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null || true
    rm -f "/tmp/.X$display_number-lock" "/tmp/.X11-unix/X$display_number"
    wait_for_exit "$ORVEL_PID" 15
    [[ "$EXIT_STATUS" == 1 ]] || fail "$label: exit status $EXIT_STATUS"
    [[ "$(wc -l <"$ORVEL_LOG")" == 1 ]] ||
        fail "$label: the bar wrote $(wc -l <"$ORVEL_LOG") lines: $(cat "$ORVEL_LOG")"
    local saves
    saves=$(grep -c 'orvel\.cnf"' "$WORK/renames.trace" || true)
    [[ "$saves" == 1 ]] || fail "$label: the settings were saved $saves times: $(cat "$WORK/renames.trace")"
    read_cnf "$WORK/orvel.cnf"
    [[ "$CNF_X" == "$x" ]] || fail "$label: saved x $CNF_X, the bar was at $x"
    [[ -z "$(find "$WORK" -maxdepth 1 -name 'core*')" ]] || fail "$label: the bar left a core"
    note "$label: saved once, one line ($(cat "$ORVEL_LOG")), status 1"
}

kill_x_under_bar "X server killed" 0
start_xvfb
kill_x_under_bar "X server killed under the open notebook" 1
note "PASS"
