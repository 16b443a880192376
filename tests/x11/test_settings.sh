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
# settled_dialog NAME [BEFORE]: the dialog's picture once two looks in a row agree and, given
# BEFORE, once it differs from that picture: a key's effect is waited for (up to 10 s).
settled_dialog() {
    wait_until 10 dialog_settled "$1" "${2:-}" || true
}
dialog_settled() {
    local now=$ARTIFACTS/$1.png next=$ARTIFACTS/$1.next.png
    capture_dialog "$1.next"
    if [[ -f "$now" ]] && cmp -s "$now" "$next"; then
        rm -f "$next"
        [[ -z "$2" ]] || ! cmp -s "$ARTIFACTS/$2.png" "$now"
        return
    fi
    mv "$next" "$now"
    return 1
}
# first_dialog_picture NAME: the dialog's first settled picture that is drawn: one not yet
# drawn shows what lies behind it, a plain colour here.
first_dialog_picture() {
    wait_until 10 dialog_drawn "$1" || true
}
dialog_drawn() {
    dialog_settled "$1" "" && (($(convert "$ARTIFACTS/$1.png" -format %k info:) >= 8))
}
# dialog_again NAME EXPECTED: the dialog's picture once it is EXPECTED again (up to 10 s).
dialog_again() {
    wait_until 10 dialog_same_again "$1" "$2" || true
}
dialog_same_again() {
    capture_dialog "$1"
    cmp -s "$ARTIFACTS/$2.png" "$ARTIFACTS/$1.png"
}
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
    if cmp -s "$ARTIFACTS/page$((page - 1)).png" "$ARTIFACTS/page$page.png"; then
        fail "Ctrl+PgDn did not turn to page $page"
    fi
done

# Back to the Display page; its first check box is Date: ticked with the space bar.
xdotool key ctrl+Prior ctrl+Prior ctrl+Prior
dialog_again display_again page2
cmp -s "$ARTIFACTS/page2.png" "$ARTIFACTS/display_again.png" || fail "Ctrl+PgUp did not come back to the Display page"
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
