#!/usr/bin/env bash
# The gallery's entry fields and spin button on a real X server: typed text with characters
# beyond ASCII, a paste of another program's clipboard, a copy that other programs read, a
# password field that gives nothing away, and a spin button that takes digits only.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin entry "${1:-}"

start_xvfb
start_gallery

clipboard_is() {
    [[ "$(xclip -o -selection clipboard 2>/dev/null)" == "$1" ]]
}

# With no window manager the keys go to the window under the pointer. Alt+L is the label's
# mnemonic: the focus goes on to the entry after it.
xdotool mousemove $((GX + GW / 2)) $((GY + GH / 2)) sleep 0.2
xdotool key --delay 50 alt+l ctrl+a
xdotool type --delay 50 "Grüße é€"
printf '+pasted' | xclip -selection clipboard
wait_until 5 clipboard_is "+pasted" || fail "xclip did not take the clipboard"
xdotool key --delay 50 End ctrl+v sleep 0.3 key --delay 50 ctrl+a ctrl+c
wait_until 5 clipboard_is "Grüße é€+pasted" ||
    fail "the entry's copy is \"$(xclip -o -selection clipboard 2>/dev/null)\""

# The password field after it: a copy there leaves the clipboard alone.
xdotool key --delay 50 Tab ctrl+a ctrl+c sleep 0.3
clipboard_is "Grüße é€+pasted" || fail "the password field gave its text away"

# Alt+I reaches the spin button; letters are refused, Up steps the typed number.
xdotool key --delay 50 alt+i ctrl+a
xdotool type --delay 50 "7x5"
xdotool key --delay 50 Up sleep 0.3
import -window root -crop "${GW}x${GH}+${GX}+${GY}" +repage "$ARTIFACTS/entry.png"
xdotool key Return
wait_for_exit "$GALLERY_PID" 10
cat "$OUT"
grep -q '^command 1 .* entry="Grüße é€+pasted" .* spin=76$' "$OUT" || fail "the gallery ended with other texts"
grep -q "^result 1$" "$OUT" || fail "Enter did not end the gallery with OK"
echo "1 passed, 0 failed: entry fields and spin button under X"
