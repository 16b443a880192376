#!/usr/bin/env bash
# A new user's IMAP mailbox: an imaps:// server typed into the notebook's Server entry, Apply,
# a check from the menu, and the unseen count on the bar; then the same server in the record
# with a wrong password: one "wrong passwd" box, one line on standard error, the bar alive. The server is a private
# dovecot on loopback whose test CA the bar trusts through SSL_CERT_FILE.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
source "$here/../pop3/dovecot.sh"
x11_begin imap_settings "${1:-}"
trap 'dovecot_stop; x11_cleanup' EXIT
chmod 711 "$WORK" # the mail user enters it, no more
dovecot_start "$WORK/dovecot" || fail "no dovecot"
export SSL_CERT_FILE=$CA_FILE SSL_CERT_DIR=$WORK/no-certs
SERVER="imaps://$TLS_ADDR:$IMAPS_PORT"
note "dovecot: IMAP over TLS at $SERVER"

cnf_text() {
    printf '%s\0' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
find_dialog() {
    DLG=$(xdotool search --onlyvisible --name '^Orvel - Settings$' 2>/dev/null | head -n 1)
    [[ -n "$DLG" ]]
}
dialog_gone() { ! find_dialog; }
copy_text() {
    open_menu
    xdotool key c
    wait_until 5 popup_gone || fail "the menu stayed open after Copy"
    BAR_TEXT=$(xclip -o -selection clipboard 2>/dev/null || true)
}
shows_mail() {
    copy_text
    [[ "$BAR_TEXT" == *"Mail: 3"* ]]
}
check_from_menu() {
    open_menu
    click_menu_item 2 # CheckPOP
    wait_until 5 popup_gone || fail "the menu stayed open after CheckPOP"
}

start_xvfb
start_openbox
default_cnf "$WORK/orvel.cnf"
cnf_set "$WORK/orvel.cnf" $((0x54)) 1            # fCheckMail
cnf_text "$WORK/orvel.cnf" $((0x142)) alice      # szPopUser
cnf_text "$WORK/orvel.cnf" $((0x182)) secret1    # szPopPassword
start_orvel
wait_for_window

open_menu
xdotool key s
wait_until 10 find_dialog || fail "Settings opened no dialog"
# The POP page, two pages on; past the mail check box and the polling interval to the server.
xdotool key ctrl+Next ctrl+Next
sleep 0.3
xdotool key Tab Tab
xdotool type --delay 20 "$SERVER"
import -window "$DLG" "$ARTIFACTS/server_typed.png" 2>/dev/null || true
# Past the port, the user and the password entries to Apply.
xdotool key Tab Tab Tab Tab space
wait_until 5 dialog_gone || fail "Apply did not close the dialog"

check_from_menu
wait_until 30 shows_mail || fail "the bar never showed \"Mail: 3\": \"$BAR_TEXT\""
note "bar: \"$BAR_TEXT\""
screenshot mail_shown
grep -q "mail check of" "$ORVEL_LOG" && fail "a failed check: $(grep 'mail check of' "$ORVEL_LOG")"
close_from_menu
server=$(dd if="$WORK/orvel.cnf" bs=1 skip=$((0xC0)) count=128 status=none | tr '\0' '\n' | head -n 1)
[[ "$server" == "$SERVER" ]] || fail "the saved server is \"$server\""

# A wrong password: one box, titled "error", and the bar stays alive.
cnf_text "$WORK/orvel.cnf" $((0x182)) secret2
start_orvel
wait_for_window
check_from_menu
find_box() { BOX=$(xdotool search --onlyvisible --name '^error$' 2>/dev/null | head -n 1); [[ -n "$BOX" ]]; }
wait_until 30 find_box || fail "no box titled \"error\" appeared"
boxes=$(xdotool search --onlyvisible --name '^error$' 2>/dev/null | wc -l)
((boxes == 1)) || fail "$boxes boxes titled \"error\""
screenshot wrong_passwd
kill -0 "$ORVEL_PID" || fail "the bar ended"
frame_geometry "$BOX"
xdotool mousemove $((GX + GW / 2)) $((GY + GH - 27)) sleep 0.1 click 1 # OK
box_gone() { ! find_box; }
wait_until 5 box_gone || fail "the box stayed after OK"
close_from_menu
refusals=$(grep -c "^orvel: mail check of $SERVER: user name or password refused\$" "$ORVEL_LOG" || true)
((refusals == 1)) || fail "the bar wrote the refusal's line $refusals times: $(grep orvel: "$ORVEL_LOG" || true)"
! grep -q secret2 "$ORVEL_LOG" || fail "the password is in the bar's output"
note "PASS"
