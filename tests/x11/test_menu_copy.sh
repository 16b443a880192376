#!/usr/bin/env bash
# The context menu and Copy: a right click opens the menu as an unmanaged popup; Copy,
# chosen with the mouse or with its mnemonic, puts the bar text on the CLIPBOARD, served
# for as long as the bar runs; a double click redraws the bar in place.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin menu_copy "${1:-}"

start_xvfb
start_orvel
wait_for_window 20
frame_geometry "$WID"
bar_x=$GX bar_y=$GY

read_clipboard() {
    xclip -o -selection clipboard >"$1" 2>/dev/null && [[ -s "$1" ]]
}

# check_clipboard LABEL: the bar text without its leading blank, one line ending in "\n".
check_clipboard() {
    local file=$WORK/clip-$1
    wait_until 5 read_clipboard "$file" || fail "$1: nothing on the clipboard"
    local text
    text=$(<"$file")
    note "$1: clipboard \"$text\""
    [[ "$(tail -c 1 "$file" | od -An -c | tr -d ' ')" == '\n' ]] || fail "$1: the text does not end in a line feed"
    [[ "$(wc -l <"$file")" == 1 ]] || fail "$1: the text is not exactly one line"
    ! grep -q $'\r' "$file" || fail "$1: the text holds a carriage return"
    [[ -n "$text" && "${text:0:1}" != " " ]] || fail "$1: the leading blank was not dropped"
    [[ "$text" =~ [0-9]:[0-9][0-9] ]] || fail "$1: no time of day in \"$text\""
    [[ "$text" =~ [C-Z]: ]] || fail "$1: no drive in \"$text\""
    CLIP_TEXT=$text
}

open_menu
frame_geometry "$POPUP"
note "menu ${GW}x$GH at $GX,$GY"
xwininfo -id "$POPUP" | grep -q "Map State: IsViewable" || fail "the menu is not viewable"
screenshot menu
click_menu_item 3
wait_until 5 popup_gone || fail "the menu stayed open after Copy"
check_clipboard mouse

targets=$(xclip -o -selection clipboard -t TARGETS)
for t in TARGETS UTF8_STRING STRING TEXT; do
    grep -qx "$t" <<<"$targets" || fail "the clipboard does not offer $t"
done
[[ "$(xclip -o -selection clipboard -t STRING)" == "$CLIP_TEXT" ]] || fail "STRING differs from UTF8_STRING"

# The mnemonic of Copy, through the menu's keyboard grab.
# An empty clipboard from someone else first, so the copy must take it over.
xclip -selection clipboard -loops 1 </dev/null
open_menu
xdotool key c
wait_until 5 popup_gone || fail "the menu stayed open after the key c"
check_clipboard mnemonic

# A double click steps the drive; with a single drive the text stays. Either way the bar
# is redrawn in place and no menu opens.
before=$CLIP_TEXT
xdotool mousemove $((bar_x + 10)) $((bar_y + 5)) sleep 0.1 click --repeat 2 --delay 80 1
sleep 0.5
find_frame || fail "the bar is gone after a double click"
expect_geometry "$WID" "$bar_x" "$bar_y"
! find_popup || fail "a double click opened the menu"
open_menu
xdotool key c
wait_until 5 popup_gone || fail "the menu stayed open after the key c"
check_clipboard double_click
note "drive before: $(grep -o '[C-Z]:' <<<"$before" | head -n 1), after: $(grep -o '[C-Z]:' <<<"$CLIP_TEXT" | head -n 1)"
screenshot after_double_click

# Still served a while later, by the running bar.
sleep 1
[[ "$(xclip -o -selection clipboard)" == "$CLIP_TEXT" ]] || fail "the clipboard changed on its own"

close_from_menu
read_cnf "$WORK/orvel.cnf"
note "PASS"
