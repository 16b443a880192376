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

# The gallery's picture, waited for as lib.sh's settle does.
capture() { settle shot "$@"; }
first_picture() { settle_drawn shot "$1"; }
again() { settle_again shot "$@"; }

# With no window manager the keys go to the window under the pointer.
xdotool mousemove $((GX + GW / 2)) $((GY + 40)) sleep 0.2
first_picture start
xdotool key alt+f
capture page1 start
xdotool key ctrl+Next
capture page2 page1
xdotool key ctrl+Next
capture page3 page2
same_picture "$ARTIFACTS/page1.png" "$ARTIFACTS/page2.png" && fail "Ctrl+PgDn did not turn the page"
same_picture "$ARTIFACTS/page2.png" "$ARTIFACTS/page3.png" && fail "a second Ctrl+PgDn did not turn the page"
xdotool key ctrl+Prior
again back page2
same_picture "$ARTIFACTS/page2.png" "$ARTIFACTS/back.png" || fail "Ctrl+PgUp did not turn back to the second page"
xdotool key Escape
wait_for_exit "$GALLERY_PID" 10
cat "$OUT"
# The focus followed the pages: the second page's first tab stop (221) had it at the end.
grep -Eq "^command 2 .* focus=221( |$)" "$OUT" || fail "the focus did not follow the turned pages"
grep -q "^result 2$" "$OUT" || fail "Esc did not end the gallery"
