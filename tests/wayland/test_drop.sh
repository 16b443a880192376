#!/usr/bin/env bash
# Drops on the bar through the compositor's data device, from a client that drags as a
# palette or a font chooser does: an application/x-color record turns the background; a font
# name as text becomes the bar's font and the bar refits with its lower-left corner kept, and
# a family without a size takes the bar's size. An offer of a type the bar cannot read, a
# colour record too short to be one and an offer whose data never comes are refused and
# change nothing. SIGTERM saves the colour and the font.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_begin drop "${1:-}" "${2:-}"
DRAG_SOURCE=${3:-$(dirname "$POINTER_DEVICE")/wayland_drag_source}
[[ -x "$DRAG_SOURCE" ]] || fail "no drag source at $DRAG_SOURCE"
start_sway

BLUE="0 0 255"

# count_rgb FILE X Y W H R G B: how many pixels of the rectangle are exactly that colour.
count_rgb() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- |
        awk -F'[ ,:()]+' -v r="$6" -v g="$7" -v b="$8" '
            /^#/ { next }
            $3 == r && $4 == g && $5 == b { n++ }
            END { print n + 0 }'
}

# drop [--silent] TYPE DATA: dragged from the lower left of the output (the source's window, nowhere
# near the bar) to the middle of the bar, and let go; sets DROP_STATUS and DROP_OUT.
drop() {
    wait_until 5 bar_geometry || fail "no bar to drop on"
    local silent=()
    if [[ "$1" == --silent ]]; then
        silent=(--silent)
        shift
    fi
    DROP_STATUS=0
    DROP_OUT=$(as_sway "$DRAG_SOURCE" "${silent[@]}" "$SCREEN_W" "$SCREEN_H" 60 $((SCREEN_H - 60)) \
        $((GX + GW / 2)) $((GY + GH / 2)) "$1" "$2" 2>&1) || DROP_STATUS=$?
    note "drop of $1: status $DROP_STATUS ${DROP_OUT}"
}

expect_taken() {
    drop "$@"
    [[ $DROP_STATUS == 0 ]] || fail "the bar did not take the drop of $1 \"${2:0:40}\": $DROP_OUT"
}

expect_refused() {
    drop "$@"
    [[ $DROP_STATUS == 1 ]] || fail "the drop of $* ended with $DROP_STATUS: $DROP_OUT"
}

# blue_behind_text: the bar, where it was, with its text area's background blue.
blue_behind_text() {
    bar_geometry || return 1
    BLUE_PIXELS=$(count_rgb "$SHOT" "$GX" "$GY" "$GW" "$GH" $BLUE)
    ((BLUE_PIXELS > GW * (GH - 8) / 2))
}

start_orvel
wait_for_bar 20
shown_ms=$(date +%s%3N)
x0=$GX y0=$GY w0=$GW h0=$GH
note "bar ${w0}x$h0 at $x0,$y0"
BLUE_PIXELS=$(count_rgb "$SHOT" "$GX" "$GY" "$GW" "$GH" $BLUE)
((BLUE_PIXELS == 0)) || fail "the bar shows $BLUE_PIXELS blue pixels before any drop"

expect_taken application/x-color "#0000FF"
wait_until 5 blue_behind_text || fail "after the colour drop $BLUE_PIXELS pixels are blue (see $ARTIFACTS/current.png)"
cp "$SHOT" "$ARTIFACTS/blue_background.png"
[[ "$GX,$GY" == "$x0,$y0" ]] || fail "the colour drop moved the bar to $GX,$GY"

# A source that never sends what it offered is given up, and the bar goes on as before.
expect_refused --silent "text/plain;charset=utf-8" "12.DejaVu Serif"
process_gone "$ORVEL_PID" && fail "the bar ended after a drop that sent nothing"

# Until the bar's first refresh (3 s after it appears) each of its paints refits the frame,
# which would cover for a font drop that does not; so the font comes after that.
left_ms=$((shown_ms + 3500 - $(date +%s%3N)))
((left_ms <= 0)) || sleep "$((left_ms / 1000)).$(printf %03d $((left_ms % 1000)))"

expect_taken "text/plain;charset=utf-8" "12.DejaVu Serif"
refitted() {
    bar_geometry && ((GW != w0 && GH > h0 && GX == x0 && GY + GH == y0 + h0))
}
wait_until 5 refitted || fail "after the font drop the bar is ${GW}x$GH at $GX,$GY (was ${w0}x$h0 at $x0,$y0)"
wait_until 5 blue_behind_text || fail "the font drop lost the background colour (see $ARTIFACTS/current.png)"
cp "$SHOT" "$ARTIFACTS/serif_font.png"
w1=$GW h1=$GH

# A family named without a size keeps the size of the bar's font: the wider mono face widens
# the bar, at the same height. The name comes with far more than the bar reads (100 KB) after
# it, which the source writes to the end.
expect_taken "text/plain;charset=utf-8" "$(printf 'DejaVu Sans Mono\n%0100000d' 0)"
widened() {
    bar_geometry && ((GW > w1 + 16 && GH == h1 && GX == x0))
}
wait_until 5 widened || fail "after the drop of a family the bar is ${GW}x$GH at $GX,$GY (was ${w1}x$h1)"
cp "$SHOT" "$ARTIFACTS/mono_font.png"
x1=$GX y1=$GY w1=$GW h1=$GH

# What the bar cannot use: it says no, and stays as it is, alive.
expect_refused text/uri-list "file:///usr/share/fonts/"
expect_refused application/x-color "#00"
process_gone "$ORVEL_PID" && fail "the bar ended after the refused drops"
unchanged() {
    blue_behind_text && [[ "$GX,$GY $GH" == "$x1,$y1 $h1" ]] && ((GW >= w1 - 16 && GW <= w1 + 16))
}
wait_until 5 unchanged || fail "after the refused drops the bar is ${GW}x$GH at $GX,$GY, $BLUE_PIXELS blue"
cp "$SHOT" "$ARTIFACTS/refused.png"

kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID" 15
[[ "$EXIT_STATUS" == 0 ]] || fail "exit status $EXIT_STATUS after SIGTERM"
cnf=$WORK/orvel.cnf
read_cnf "$cnf"
bg=$(od -An -t x4 -j $((0x6C)) -N 4 --endian=little "$cnf" | tr -d ' ')
font=$(dd if="$cnf" bs=1 skip=$((0x70)) count=65 2>/dev/null | tr '\0' '\n' | head -n 1)
[[ "$bg" == 000000ff ]] || fail "saved background colour 0x$bg, expected 0x000000ff"
[[ "$font" == "12.DejaVu Sans Mono" ]] || fail "saved font \"$font\", expected \"12.DejaVu Sans Mono\""
[[ "$CNF_CY" == "$h1" ]] || fail "saved height $CNF_CY, the bar showed $h1"
note "PASS"
