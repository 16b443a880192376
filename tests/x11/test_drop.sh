#!/usr/bin/env bash
# Drops on the bar, made as a palette application makes them (XDND): a colour turns the
# background, or the text with Ctrl held, each drawn exactly as dropped; a font name becomes the bar's font and the frame
# refits at once with its lower-left corner kept; other text is refused; Close saves all three.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin test_drop "${1:-}"
DROP=${2:-}
[[ -n "$DROP" && -x "$DROP" ]] || fail "usage: $0 <path to orvel> <path to xdnd_drop>"

GREEN="0 255 0"
BLUE="0 0 255"
YELLOW="255 255 0"
ORANGE="255 136 0"
NAVY="32 48 128"

# count_rgb FILE X Y W H R G B: how many pixels of the rectangle are exactly that colour.
count_rgb() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- |
        awk -F'[ ,:()]+' -v r="$6" -v g="$7" -v b="$8" '
            /^#/ { next }
            $3 == r && $4 == g && $5 == b { n++ }
            END { print n + 0 }'
}

# gap_columns FILE X Y W H R G B: the columns wholly of that colour between the first and the
# last column holding anything else, that is the background showing between the glyphs.
gap_columns() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- |
        awk -F'[ ,:()]+' -v w="$4" -v h="$5" -v r="$6" -v g="$7" -v b="$8" '
            /^#/ { next }
            $3 == r && $4 == g && $5 == b { bg[$1]++ }
            END {
                first = -1
                for (x = 0; x < w; x++) if (bg[x] < h) { if (first < 0) first = x; last = x }
                for (x = first + 1; first >= 0 && x < last; x++) if (bg[x] == h) n++
                print n + 0
            }'
}

# text_area: the bar's text rectangle on the screen (frame less its 3-pixel border and the
# 17-pixel button strip); sets TX TY TW TH.
text_area() {
    frame_geometry "$WID"
    TX=$((GX + 3)) TY=$((GY + 3)) TW=$((GW - 6 - 17)) TH=$((GH - 6))
}

# drop [--ctrl] TYPE DATA: a drop in the middle of the text area, which must be taken.
drop() {
    local ctrl=() out
    if [[ "$1" == --ctrl ]]; then
        ctrl=(--ctrl)
        shift
    fi
    text_area
    out=$("$DROP" "${ctrl[@]}" "$WID" $((3 + TW / 2)) $((GH / 2)) "$1" "$2" 2>&1) ||
        fail "the bar did not take the drop of $1 \"$2\": $out"
}

# shows NAME TEXT_RGB BACKGROUND_RGB: a screenshot whose text area has text of the first
# colour and nothing of the default green (unless that is the text colour), with the
# background colour filling the gaps between the glyphs.
shows() {
    screenshot "$1"
    text_area
    TEXT_PIXELS=$(count_rgb "$SHOT" "$TX" "$TY" "$TW" "$TH" $2)
    GREEN_PIXELS=$(count_rgb "$SHOT" "$TX" "$TY" "$TW" "$TH" $GREEN)
    GAPS=$(gap_columns "$SHOT" "$TX" "$TY" "$TW" "$TH" $3)
    ((TEXT_PIXELS > 20 && GAPS >= 5)) || return 1
    [[ "$2" == "$GREEN" ]] || ((GREEN_PIXELS == 0))
}

expect_shows() {
    wait_until 5 shows "$@" ||
        fail "$1: $TEXT_PIXELS pixels of text ($2), $GREEN_PIXELS green, $GAPS gap columns ($3) (see $SHOT)"
}

start_xvfb
start_orvel
wait_for_window 20
shown_ms=$(date +%s%3N)
expect_shows start "$GREEN" "0 0 0"
frame_geometry "$WID"
x0=$GX y0=$GY w0=$GW h0=$GH
note "frame ${w0}x$h0 at $x0,$y0"

# A colour alone goes to the background; the text keeps its green.
drop color "#0000FF"
expect_shows blue_background "$GREEN" "$BLUE"

# With Ctrl held the same kind of drop goes to the text; the background stays blue.
drop --ctrl color "#FFFF00"
expect_shows yellow_text "$YELLOW" "$BLUE"

# Colours outside the 16 of the default table show exactly as dropped, not as the nearest of
# them (orange once showed as yellow, this blue as navy).
drop color "#FF8800"
expect_shows orange_background "$YELLOW" "$ORANGE"
drop --ctrl color "#203080"
expect_shows navy_text "$NAVY" "$ORANGE"

# Text that is neither a colour nor a font is refused, and the bar stays as it is.
if out=$("$DROP" "$WID" $((3 + TW / 2)) $((GH / 2)) text "not a font" 2>&1); then
    fail "the bar took the text \"not a font\" as a drop"
fi
grep -q "without taking it" <<<"$out" || fail "refused drop: $out"
frame_geometry "$WID"
[[ "$GX,$GY ${GW}x$GH" == "$x0,$y0 ${w0}x$h0" ]] || fail "a refused drop moved the frame to $GX,$GY ${GW}x$GH"

# Until the bar's first refresh (3 s after it appears) each of its paints refits the frame,
# which would cover for a font drop that does not; so the font comes after that.
left_ms=$((shown_ms + 3500 - $(date +%s%3N)))
((left_ms <= 0)) || sleep "$((left_ms / 1000)).$(printf %03d $((left_ms % 1000)))"

# A font: taller text, so a taller frame at once, growing upwards from the same lower-left
# corner; the new width follows the new text.
drop text "12.DejaVu Serif"
refitted() {
    frame_geometry "$WID"
    ((GW != w0 && GH > h0 && GX == x0 && GY + GH == y0 + h0))
}
wait_until 2 refitted ||
    fail "after the font drop the frame is ${GW}x$GH at $GX,$GY (was ${w0}x$h0 at $x0,$y0)"
note "frame ${GW}x$GH at $GX,$GY after the font drop"
expect_shows serif_font "$NAVY" "$ORANGE"
w1=$GW h1=$GH

# A drop larger than the bar reads (here 20 KB) leaves nothing behind on its window.
big=$(printf '12.DejaVu Serif\n%020000d' 0)
drop text "$big"
props=$(xprop -id "$WID" ORVEL_SELECTION 2>&1)
grep -q "not found" <<<"$props" || fail "the dropped data stays on the bar's window: ${props:0:80}"

# A family named without a size keeps the size of the bar's font: the wider mono face
# widens the frame, at the same height.
drop text "DejaVu Sans Mono"
widened() {
    frame_geometry "$WID"
    ((GW > w1 && GH == h1))
}
wait_until 2 widened || fail "after the drop of a family the frame is ${GW}x$GH (was ${w1}x$h1)"
w1=$GW h1=$GH

kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID" 15
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS after SIGTERM"
cnf=$WORK/orvel.cnf
read_cnf "$cnf"
[[ "$CNF_X $CNF_Y $CNF_CX $CNF_CY" == "20 200 $w1 $h1" ]] ||
    fail "saved frame $CNF_X,$CNF_Y ${CNF_CX}x$CNF_CY, expected 20,200 ${w1}x$h1"
fg=$(od -An -t x4 -j $((0x68)) -N 4 --endian=little "$cnf" | tr -d ' ')
bg=$(od -An -t x4 -j $((0x6C)) -N 4 --endian=little "$cnf" | tr -d ' ')
font=$(dd if="$cnf" bs=1 skip=$((0x70)) count=65 2>/dev/null | tr '\0' '\n' | head -n 1)
[[ "$fg" == 00203080 ]] || fail "saved text colour 0x$fg, expected 0x00203080"
[[ "$bg" == 00ff8800 ]] || fail "saved background colour 0x$bg, expected 0x00ff8800"
[[ "$font" == "12.DejaVu Sans Mono" ]] || fail "saved font \"$font\", expected \"12.DejaVu Sans Mono\""
note "PASS"
