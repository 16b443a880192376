#!/usr/bin/env bash
# The settings notebook as a user works it: opened from the context menu, its five pages
# turned with Ctrl+PgDn and captured, a display item ticked with the keyboard (the bar
# changes at once), a server and a port typed and Apply pressed, and the changes saved at
# the end.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin settings "${1:-}"

OFF_SHOW_DATE=$((0x38))
OFF_POP_SERVER=$((0xC0))
OFF_POP_PORT=$((0x140))

find_dialog() {
    DLG=$(xdotool search --onlyvisible --name '^Orvel - Settings$' 2>/dev/null | head -n 1)
    [[ -n "$DLG" ]]
}
dialog_gone() { ! find_dialog; }
capture_dialog() {
    import -window "$DLG" "$ARTIFACTS/$1.png" 2>/dev/null || fail "no capture of $1"
}
# The dialog's picture, waited for as lib.sh's settle does.
settled_dialog() { settle capture_dialog "$@"; }
first_dialog_picture() { settle_drawn capture_dialog "$1"; }
dialog_again() { settle_again capture_dialog "$@"; }
bar_width() {
    frame_geometry "$WID"
    echo "$GW"
}

start_xvfb
start_openbox
default_cnf "$WORK/orvel.cnf"
cnf_set "$WORK/orvel.cnf" $OFF_SHOW_DATE 0
start_orvel
wait_for_window
width_before=$(bar_width)

open_menu
xdotool key s
wait_until 10 find_dialog || fail "Settings opened no dialog"
first_dialog_picture page1
for page in 2 3 4 5; do
    xdotool key ctrl+Next
    settled_dialog "page$page" "page$((page - 1))"
    if same_picture "$ARTIFACTS/page$((page - 1)).png" "$ARTIFACTS/page$page.png"; then
        fail "Ctrl+PgDn did not turn to page $page"
    fi
done

# Back to the Display page; its first check box is Date: ticked with the space bar.
xdotool key ctrl+Prior ctrl+Prior ctrl+Prior
dialog_again display_again page2
same_picture "$ARTIFACTS/page2.png" "$ARTIFACTS/display_again.png" || fail "Ctrl+PgUp did not come back to the Display page"
xdotool key space
wanted_wider() { (($(bar_width) > width_before)); }
wait_until 5 wanted_wider || fail "ticking Date did not change the bar at once (width $(bar_width), was $width_before)"
screenshot date_ticked

# The POP page: past the mail check box and the polling interval to the server entry.
xdotool key ctrl+Next
sleep 0.3
xdotool key Tab Tab
xdotool type --delay 20 pop.example.org
capture_dialog server_typed
# Tab selects the port's text, so the number typed replaces it.
xdotool key Tab
xdotool type --delay 20 11101
capture_dialog port_typed
# On to Apply, past the user and password entries, and press it.
xdotool key Tab Tab Tab space
wait_until 5 dialog_gone || {
    capture_dialog not_applied
    fail "Apply did not close the dialog"
}

kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID"
[[ $EXIT_STATUS -eq 0 ]] || fail "the bar ended with $EXIT_STATUS"
show_date=$(od -An -t d4 -j $OFF_SHOW_DATE -N 4 --endian=little "$WORK/orvel.cnf" | tr -d ' ')
[[ "$show_date" == 1 ]] || fail "the saved record has fShowDate $show_date"
server=$(dd if="$WORK/orvel.cnf" bs=1 skip=$OFF_POP_SERVER count=128 status=none | tr '\0' '\n' | head -n 1)
[[ "$server" == "pop.example.org" ]] || fail "the saved server is \"$server\""
port=$(od -An -t u2 -j $OFF_POP_PORT -N 2 --endian=little "$WORK/orvel.cnf" | tr -d ' ')
[[ "$port" == 11101 ]] || fail "the saved port is $port"

note "PASS"
