#!/usr/bin/env bash
# The notebook on a real X server, worked with the keyboard as a user would: Alt+F puts the
# focus on a control of its first page, Ctrl+PgDn turns to the next page (and again to the
# last), Ctrl+PgUp turns back, each time from inside the page; Esc then ends the dialog.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin notebook_keys "${1:-}"

start_xvfb
start_gallery

shot() {
    import -window root -crop "${GW}x${GH}+${GX}+${GY}" +repage "$ARTIFACTS/$1.png"
}

# capture NAME [BEFORE]: the picture once two looks in a row agree and, given BEFORE, once it
# differs from that picture: what a key does is waited for (up to 10 s), never assumed done.
capture() {
    wait_until 10 settled "$1" "${2:-}" || true
}

settled() {
    local now=$ARTIFACTS/$1.png next=$ARTIFACTS/$1.next.png
    shot "$1.next"
    if [[ -f "$now" ]] && cmp -s "$now" "$next"; then
        rm -f "$next"
        [[ -z "$2" ]] || ! cmp -s "$ARTIFACTS/$2.png" "$now"
        return
    fi
    mv "$next" "$now"
    return 1
}

# first_picture NAME: the window's first settled picture that is drawn: a window not yet
# drawn shows the black root through it, one colour.
first_picture() {
    wait_until 10 drawn "$1" || true
}

drawn() {
    settled "$1" "" && (($(convert "$ARTIFACTS/$1.png" -format %k info:) >= 8))
}

# again NAME EXPECTED: the picture once it is EXPECTED again (up to 10 s).
again() {
    wait_until 10 same_again "$1" "$2" || true
}

same_again() {
    shot "$1"
    cmp -s "$ARTIFACTS/$2.png" "$ARTIFACTS/$1.png"
}

# With no window manager the keys go to the window under the pointer.
xdotool mousemove $((GX + GW / 2)) $((GY + 40)) sleep 0.2
first_picture start
xdotool key alt+f
capture page1 start
xdotool key ctrl+Next
capture page2 page1
xdotool key ctrl+Next
capture page3 page2
cmp -s "$ARTIFACTS/page1.png" "$ARTIFACTS/page2.png" && fail "Ctrl+PgDn did not turn the page"
cmp -s "$ARTIFACTS/page2.png" "$ARTIFACTS/page3.png" && fail "a second Ctrl+PgDn did not turn the page"
xdotool key ctrl+Prior
again back page2
cmp -s "$ARTIFACTS/page2.png" "$ARTIFACTS/back.png" || fail "Ctrl+PgUp did not turn back to the second page"
xdotool key Escape
wait_for_exit "$GALLERY_PID" 10
cat "$OUT"
# The focus followed the pages: the second page's first tab stop (221) had it at the end.
grep -Eq "^command 2 .* focus=221( |$)" "$OUT" || fail "the focus did not follow the turned pages"
grep -q "^result 2$" "$OUT" || fail "Esc did not end the gallery"
