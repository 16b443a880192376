#!/usr/bin/env bash
# The mailbox check against a real server: a private dovecot on loopback, POP3 plain and
# over TLS, POP3 with STLS and IMAP with STARTTLS and over TLS, through the check driver, with the line each failure writes on standard error;
# then the bar on a private X server, pointed at it, showing the count and the green
# envelope, and the box and the line for a wrong password.
#
#   test_dovecot.sh <path to pop_check> <path to orvel>
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../x11/lib.sh"
source "$here/dovecot.sh"

CHECK=${1:?usage: test_dovecot.sh POP_CHECK ORVEL}
x11_begin pop3 "${2:-}"
trap 'dovecot_stop; x11_cleanup' EXIT
chmod 711 "$WORK" # the mail user enters it, no more
dovecot_start "$WORK/dovecot" || fail "no dovecot"
note "dovecot: plain 127.0.0.1:$POP_PORT, TLS $TLS_ADDR:995 (and $OTHER_ADDR:995, not in the certificate)"

# expect LABEL WANTED LINE [ENV...] -- ARGS: one check, what it printed and the line it wrote
# on standard error ("" for none); the password is never in it.
expect() {
    local label=$1 wanted=$2 line=$3 got err
    shift 3
    local envs=()
    while [[ $1 != -- ]]; do envs+=("$1"); shift; done
    shift
    got=$(env "${envs[@]}" SSL_CERT_DIR="$WORK/no-certs" timeout 70 "$CHECK" "$@" 2>"$WORK/check.err") ||
        fail "$label: the check failed to run"
    err=$(<"$WORK/check.err")
    [[ "$got" == "$wanted" ]] || fail "$label: got \"$got\", wanted \"$wanted\""
    [[ "$err" == "$line" ]] || fail "$label: wrote \"$err\", wanted \"$line\""
    [[ "$err" != *"$4"* ]] || fail "$label: the password is on standard error: \"$err\""
    note "$label: $got${err:+ / $err}"
}

mkdir -p "$WORK/no-certs"
at() { echo "orvel: mail check of $1:"; }
expect "3 messages" "3" "" -- 127.0.0.1 "$POP_PORT" alice secret1
expect "empty mailbox" "0" "" -- 127.0.0.1 "$POP_PORT" bob secret2
expect "wrong password" "-1 wrong passwd" "$(at 127.0.0.1)$POP_PORT: user name or password refused" \
    -- 127.0.0.1 "$POP_PORT" alice secret2
expect "TLS, test CA trusted" "3" "" SSL_CERT_FILE="$CA_FILE" -- "$TLS_ADDR" 995 alice secret1
expect "TLS, wrong password" "-1 wrong passwd" "$(at "$TLS_ADDR")995: user name or password refused" \
    SSL_CERT_FILE="$CA_FILE" -- "$TLS_ADDR" 995 alice secret2
expect "TLS, CA not trusted" "-2" \
    "$(at "$TLS_ADDR")995: certificate not trusted (unable to get local issuer certificate)" \
    SSL_CERT_FILE="$WORK/no-certs/none.pem" -- "$TLS_ADDR" 995 alice secret1
expect "TLS, name not in the certificate" "-2" "$(at "$OTHER_ADDR")995: certificate name mismatch (IP address mismatch)" \
    SSL_CERT_FILE="$CA_FILE" -- "$OTHER_ADDR" 995 alice secret1
expect "TLS to a plain greeting" "-2" "$(at "$PLAIN995_ADDR")995: TLS handshake failed (wrong version number)" \
    SSL_CERT_FILE="$CA_FILE" -- "$PLAIN995_ADDR" 995 alice secret1

# ---- Schemes: POP3 with STLS and over TLS on another port, IMAP with STARTTLS and over TLS
ca=SSL_CERT_FILE="$CA_FILE"
tls_logins() { grep -cE "(pop3|imap)-login: Info: Login: user=<alice>.*lip=$TLS_ADDR, .*, TLS, " "$DOVECOT_DIR/dovecot.log" || true; }
before=$(tls_logins)
expect "pop3:// with STLS" "3" "" "$ca" -- "pop3://$TLS_ADDR:$POP_PORT" 1 alice secret1
expect "pop3s:// on a port not 995" "3" "" "$ca" -- "pop3s://$TLS_ADDR:$POPS_PORT" 1 alice secret1
expect "imap:// with STARTTLS" "3" "" "$ca" -- "imap://$TLS_ADDR:$IMAP_PORT" 1 alice secret1
expect "imaps://" "3" "" "$ca" -- "imaps://$TLS_ADDR:$IMAPS_PORT" 1 alice secret1
logins=$(($(tls_logins) - before))
((logins == 4)) || fail "$logins of the 4 scheme logins were inside TLS: $(grep Login: "$DOVECOT_DIR/dovecot.log")"
printf 'From: x@example.org\r\nSubject: new\r\n\r\nNew.\r\n' >"$WORK/new.eml"
as_root install -o "$MAIL_UID" -m 600 "$WORK/new.eml" "$MAIL_DIR/new/1000000009.M9.orvel"
expect "imaps:// after new mail: the unseen count" "4" "" "$ca" -- "imaps://$TLS_ADDR:$IMAPS_PORT" 1 alice secret1
expect "imaps:// empty mailbox" "0" "" "$ca" -- "imaps://$TLS_ADDR:$IMAPS_PORT" 1 bob secret2
expect "imap://, wrong password" "-1 wrong passwd" \
    "orvel: mail check of imap://$TLS_ADDR:$IMAP_PORT: user name or password refused" \
    "$ca" -- "imap://$TLS_ADDR:$IMAP_PORT" 1 alice secret2
expect "imap:// without STARTTLS" "-2" \
    "orvel: mail check of imap://$PLAIN995_ADDR:$IMAP_PORT: server offers no STARTTLS; the password was not sent" \
    "$ca" -- "imap://$PLAIN995_ADDR:$IMAP_PORT" 1 alice secret1
! grep -E "imap-login: .*lip=$PLAIN995_ADDR, " "$DOVECOT_DIR/dovecot.log" | grep -qv "no auth attempts" ||
    fail "a login was tried on the server without STARTTLS"
expect "imaps://, CA not trusted" "-2" \
    "orvel: mail check of imaps://$TLS_ADDR:$IMAPS_PORT: certificate not trusted (unable to get local issuer certificate)" \
    SSL_CERT_FILE="$WORK/no-certs/none.pem" -- "imaps://$TLS_ADDR:$IMAPS_PORT" 1 alice secret1
expect "imap:// STARTTLS, CA not trusted" "-2" \
    "orvel: mail check of imap://$TLS_ADDR:$IMAP_PORT: certificate not trusted (unable to get local issuer certificate)" \
    SSL_CERT_FILE="$WORK/no-certs/none.pem" -- "imap://$TLS_ADDR:$IMAP_PORT" 1 alice secret1
expect "imaps://, name not in the certificate" "-2" \
    "orvel: mail check of imaps://$OTHER_ADDR:$IMAPS_PORT: certificate name mismatch (IP address mismatch)" \
    "$ca" -- "imaps://$OTHER_ADDR:$IMAPS_PORT" 1 alice secret1
expect "an entry that cannot be read" "-2" \
    "orvel: mail check of imaps://$TLS_ADDR:99999: server name cannot be read (host, host:port in a scheme, or [IPv6 address])" \
    "$ca" -- "imaps://$TLS_ADDR:99999" 1 alice secret1
rm -f "$MAIL_DIR/new/1000000009.M9.orvel" "$MAIL_DIR"/cur/1000000009.M9.orvel* 2>/dev/null || as_root rm -f "$MAIL_DIR"/*/1000000009.M9.orvel*

# ---- The bar -------------------------------------------------------------------------
cnf_text() {
    printf '%s\0' "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
cnf_port() {
    printf "$(printf '\\x%02x\\x%02x' $(($3 & 255)) $((($3 >> 8) & 255)))" |
        dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}
mail_cnf() {
    cnf_set "$WORK/orvel.cnf" $((0x54)) 1         # fCheckMail
    cnf_text "$WORK/orvel.cnf" $((0xC0)) 127.0.0.1 # szPopServer
    cnf_port "$WORK/orvel.cnf" $((0x140)) "$POP_PORT"
    cnf_text "$WORK/orvel.cnf" $((0x142)) alice
    cnf_text "$WORK/orvel.cnf" $((0x182)) "$1"
}

# The green pixels of the button's strip at the bar's right end.
envelope_green() {
    frame_geometry "$WID"
    screenshot "$1"
    read -r GREEN _ < <(pixels_matching "$SHOT" $((GX + GW - 20)) "$GY" 17 "$GH" green)
}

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

start_xvfb
default_cnf "$WORK/orvel.cnf"
mail_cnf secret1
start_orvel
wait_for_window 20
envelope_green before
((GREEN == 0)) || fail "the envelope is green before any check"
open_menu
click_menu_item 2 # CheckPOP
wait_until 5 popup_gone || fail "the menu stayed open after CheckPOP"
wait_until 20 shows_mail || fail "the bar never showed \"Mail: 3\": \"$BAR_TEXT\""
note "bar: \"$BAR_TEXT\""
envelope_green mail
((GREEN > 0)) || fail "the envelope did not turn green (see $SHOT)"
note "envelope: $GREEN green pixels ($SHOT)"
close_from_menu

# A wrong password: the bar stays alive and shows the box "wrong passwd", titled "error".
mail_cnf secret2
start_orvel
wait_for_window 20
open_menu
click_menu_item 2
find_box() { BOX=$(xdotool search --onlyvisible --name '^error$' 2>/dev/null | head -n 1); [[ -n "$BOX" ]]; }
wait_until 20 find_box || fail "no box titled \"error\" appeared"
screenshot wrong_passwd
note "box $BOX ($SHOT)"
kill -0 "$ORVEL_PID" || fail "the bar ended"
frame_geometry "$BOX"
xdotool mousemove $((GX + GW / 2)) $((GY + GH - 27)) sleep 0.1 click 1 # OK
box_gone() { ! find_box; }
wait_until 5 box_gone || fail "the box stayed after OK"
close_from_menu
refusals=$(grep -c "^orvel: mail check of 127.0.0.1:$POP_PORT: user name or password refused\$" "$ORVEL_LOG" || true)
((refusals == 1)) || fail "the bar wrote the refusal's line $refusals times: $(grep orvel: "$ORVEL_LOG" || true)"
! grep -q secret2 "$ORVEL_LOG" || fail "the password is in the bar's output"
note "bar: the refusal's line once on standard error"
note "PASS"
