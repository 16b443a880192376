#!/usr/bin/env bash
# Every way out saves the settings with the frame's position: Close from the menu, SIGTERM,
# the window manager's close (WM_DELETE_WINDOW, after the manager itself moved the bar), and
# the X server going away.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin close_paths "${1:-}"

start_xvfb

# expect_saved LABEL X Y: the file is the whole record and holds PM position X,Y.
expect_saved() {
    read_cnf "$WORK/orvel.cnf"
    [[ "$CNF_X,$CNF_Y" == "$2,$3" ]] || fail "$1: saved position $CNF_X,$CNF_Y, expected $2,$3"
    note "$1: saved $CNF_X,$CNF_Y (${CNF_CX}x$CNF_CY)"
    rm -f "$WORK/orvel.cnf"
}

# 1. Close from the menu.
start_orvel
wait_for_window 20
close_from_menu
expect_saved menu 20 200

# 2. SIGTERM, after a drag to a new place.
start_orvel
wait_for_window 20
frame_geometry "$WID"
h=$GH
drag_frame_to 200 300
expect_geometry "$WID" 200 300
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID" 15
[[ "$EXIT_STATUS" == 0 ]] || fail "SIGTERM: exit status $EXIT_STATUS"
expect_saved sigterm 200 $((SCREEN_H - 300 - h))

# 3. Under a window manager: it moves the bar, then closes it.
start_openbox
start_orvel
wait_for_window 20
wmctrl -r "$ORVEL_TITLE" -e 0,500,100,-1,-1
expect_geometry "$WID" 500 100
wmctrl -c "$ORVEL_TITLE"
wait_for_exit "$ORVEL_PID" 15
[[ "$EXIT_STATUS" == 0 ]] || fail "window manager close: exit status $EXIT_STATUS"
expect_saved wm_close 500 $((SCREEN_H - 100 - h))

# 4. The display goes away under the bar: it saves, then ends as X clients do, with one
# line on stderr and status 1.
: >"$ORVEL_LOG"
LSAN_OPTIONS=$DEAD_DISPLAY_LSAN start_orvel
wait_for_window 20
kill -TERM "$XVFB_PID"
wait_for_exit "$ORVEL_PID" 15
[[ "$EXIT_STATUS" == 1 ]] || fail "lost display: exit status $EXIT_STATUS"
[[ "$(wc -l <"$ORVEL_LOG")" == 1 ]] || fail "lost display: the bar wrote $(wc -l <"$ORVEL_LOG") lines: $(cat "$ORVEL_LOG")"
expect_saved lost_display 20 200
note "PASS"
