#!/usr/bin/env bash
# The gallery dialog on a bare X server: it opens at its place with every control drawn,
# and the keyboard works it: the space bar, Alt+letter mnemonics, Tab, Ctrl+PgDn and Enter.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin gallery "${1:-}"

start_xvfb
start_gallery
note "gallery ${GW}x$GH at $GX,$GY"
((GW > 300 && GH > 300)) || fail "the gallery is ${GW}x$GH"
# Screen-aligned at (30, 30) dialog units from the lower-left corner.
((GX > 30 && GX < 80)) || fail "the gallery's left edge is at $GX"
((GY + GH > SCREEN_H - 120 && GY + GH < SCREEN_H - 30)) || fail "the gallery's bottom is at $((GY + GH))"

sleep 0.3
import -window root -crop "${GW}x${GH}+${GX}+${GY}" +repage "$ARTIFACTS/gallery.png"
# The grey face with dark text on it, the title bar's blue, and the icon's yellow.
read -r dark _ < <(pixels_matching "$ARTIFACTS/gallery.png" 0 30 "$GW" $((GH - 30)) dark)
((dark > 500)) || fail "hardly any text in the gallery (see $ARTIFACTS/gallery.png)"

# The dialog took the keyboard when it showed, wherever the pointer is. Space unticks the
# focused auto check box, Alt+W picks radio "Two"; Tab moves on to the next tab stop, Ctrl+PgDn
# goes on to the notebook (which may turn its page), Enter presses the default button, OK.
# Typing and a paste from another program are test_entry.sh's.
xdotool key --delay 80 space alt+w
sleep 0.3
import -window root -crop "${GW}x${GH}+${GX}+${GY}" +repage "$ARTIFACTS/gallery-keys.png"
xdotool key --delay 80 Tab ctrl+Next Return
wait_for_exit "$GALLERY_PID" 10
cat "$OUT"
grep -q "^command 1 301=0 302=0 303=0 304=1 305=0" "$OUT" || fail "the buttons did not follow the keys"
grep -q "^result 1$" "$OUT" || fail "Enter did not end the gallery with OK"

# At Xft.dpi 192 the gallery grows with its text, twice over.
W96=$GW H96=$GH
echo "Xft.dpi: 192" | xrdb -merge
start_gallery
note "gallery at 192 dpi ${GW}x$GH"
((GW * 100 >= W96 * 197 && GW * 100 <= W96 * 203)) || fail "at 192 dpi the gallery is $GW wide, at 96 $W96"
((GH * 100 >= H96 * 197 && GH * 100 <= H96 * 203)) || fail "at 192 dpi the gallery is $GH high, at 96 $H96"
kill "$GALLERY_PID"
