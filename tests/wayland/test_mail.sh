#!/usr/bin/env bash
# The mail check on the Wayland bar against a private dovecot on loopback: CheckPOP from the
# menu brings the count onto the bar (read back through Copy) and turns the envelope green.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/lib.sh"
source "$here/../pop3/dovecot.sh"
wl_begin mail "${1:-}" "${2:-}"
trap 'dovecot_stop; x11_cleanup' EXIT
command -v wl-paste >/dev/null || { echo "SKIP: wl-clipboard is not installed"; exit $SKIP; }
dovecot_start "$WORK/dovecot" || fail "no dovecot"
start_sway

cnf_text() {
    printf '%s\0' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
cnf_port() {
    printf "$(printf '\\x%02x\\x%02x' $(($3 & 255)) $((($3 >> 8) & 255)))" |
        dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# A first run writes the defaults; then mail checking on, against alice's three messages.
start_orvel
wait_for_bar 20
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID" 15
cnf_set "$WORK/orvel.cnf" $((0x54)) 1 # fCheckMail
cnf_text "$WORK/orvel.cnf" $((0xC0)) 127.0.0.1
cnf_port "$WORK/orvel.cnf" $((0x140)) "$POP_PORT"
cnf_text "$WORK/orvel.cnf" $((0x142)) alice
cnf_text "$WORK/orvel.cnf" $((0x182)) secret1

start_orvel
wait_for_bar 20
x=$GX y=$GY h=$GH

# The menu's lines from its bottom: Close, then (past the separator) Copy, CheckPOP.
menu_line() {
    click 2 $((x + 10)) $((y + h / 2))
    wait_for_menu "$h"
    click 1 $((x + 40)) $((MENU_BOTTOM - $1))
    expect_no_menu "$h"
}
shows_mail() {
    menu_line 43
    BAR_TEXT=$(as_sway timeout 5 wl-paste --no-newline 2>/dev/null || true)
    [[ "$BAR_TEXT" == *"Mail: 3"* ]]
}

menu_line 66
wait_until 30 shows_mail || fail "the bar never showed \"Mail: 3\": \"${BAR_TEXT:-}\""
note "bar: \"$BAR_TEXT\""
bar_geometry
read -r GREEN _ < <(pixels_matching "$SHOT" $((GX + GW - 20)) "$GY" 17 "$GH" green)
cp "$SHOT" "$ARTIFACTS/mail.png"
((GREEN > 0)) || fail "the envelope did not turn green (see $ARTIFACTS/mail.png)"
note "PASS"
