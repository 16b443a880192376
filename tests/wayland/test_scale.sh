#!/usr/bin/env bash
# The bar at output scales 1, 1.5 and 2: drawn at the scale, so that it sits at its saved
# place, is its logical size times the scale in output pixels, and its text is as sharp as
# at scale 1 (not the scale-1 picture enlarged). The context menu at 2 is twice its size at
# 1 and takes its clicks where it shows; a change of scale while the bar runs redraws it.
# The output is 1920x1440, whole logical pixels at each scale, so that the screenshots are
# the output's own pixels.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_begin scale "${1:-}" "${2:-}"
SCREEN_W=1920
SCREEN_H=1440
start_sway
PM_X=300
PM_Y=900

# set_scale S S120: the output at scale S (S120 in 120ths), and a fresh picture of it empty.
set_scale() {
    as_sway swaymsg output HEADLESS-1 scale "$1" >/dev/null || fail "sway took no scale $1"
    wait_until 20 logical_width_is $((SCREEN_W * 120 / $2)) || fail "the output did not take scale $1"
    wait_until 20 background_settled || fail "the empty output did not settle at scale $1"
    BACKGROUND=$SHOT
}

gcd() {
    local a=$1 b=$2
    while ((b)); do set -- "$b" $((a % b)); a=$1 b=$2; done
    echo "$a"
}

logical_width_is() {
    as_sway swaymsg -t get_outputs | grep -q "\"width\": $1,"
}

background_settled() {
    park_cursor
    shoot background_a
    local a=$SHOT
    shoot background
    cmp -s "$a" "$SHOT"
}

# text_blur PNG: the text's intermediate green levels per full-green pixel. The text is green
# on black; antialiasing gives each edge about a pixel of intermediate levels, so at a larger
# scale there are fewer of them for each full pixel, and an enlarged picture has more.
text_blur() {
    convert "$1" -depth 8 txt:- | awk -F'[(),]' 'NR > 1 && $3 < 40 && $5 < 40 {
        if ($4 >= 200) full++; else if ($4 > 40) part++ }
        END { printf "%d\n", 1000 * part / (full ? full : 1) }'
}

# crop_text PNG OUT: the bar's text row, from the last geometry, without its border and its
# button.
crop_text() {
    local inset=$((GH / 5))
    convert "$1" -crop "$((GW * 3 / 4))x$((GH - 2 * inset))+$((GX + inset))+$((GY + inset))" +repage "$2"
}

# open_menu_at_scale BAR_HEIGHT: opens the context menu on the bar, where it opens at the
# pointer; sets MENU_H, from the pointer down.
open_menu_at_scale() {
    local at=$((GY + GH / 2))
    click 2 $((GX + 10)) "$at"
    wait_until 20 taller_than "$1" || fail "no menu appeared (see $ARTIFACTS/current.png)"
    MENU_H=$((GY + GH - at))
}

# The date and the time alone, so that the bar keeps its width from a picture of it to the
# record it saves at the end.
start_orvel
wait_for_bar 30
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID" 15
for offset in 0x44 0x48 0x4C 0x50 0x58 0x5C; do
    cnf_set "$WORK/orvel.cnf" $((offset)) 0
done

#         scale  in 120ths
scales=("1      120"
        "1.5    180"
        "2      240")
for row in "${scales[@]}"; do
    read -r scale s120 <<<"$row"
    set_scale "$scale" "$s120"
    cp "$BACKGROUND" "$ARTIFACTS/background_$scale.png"
    if [[ -f "$WORK/orvel.cnf" ]]; then
        cnf_set "$WORK/orvel.cnf" 16 "$PM_X"
        cnf_set "$WORK/orvel.cnf" 12 "$PM_Y"
    fi
    start_orvel
    wait_for_bar 30
    cp "$SHOT" "$ARTIFACTS/bar_$scale.png"
    bar_x=$GX bar_y=$GY bar_w=$GW bar_h=$GH
    crop_text "$SHOT" "$ARTIFACTS/text_$scale.png"
    if [[ "$scale" == 1 ]]; then
        open_menu_at_scale "$bar_h"
        cp "$SHOT" "$ARTIFACTS/menu_1.png"
        menu_1=$MENU_H
        click 1 $((SCREEN_W / 2)) 20
        wait_until 20 only_bar "$bar_h" || fail "the menu is still open (see $ARTIFACTS/current.png)"
    elif [[ "$scale" == 2 ]]; then
        # The menu twice its height at 1, and Close, its last line, takes the click where
        # it shows.
        open_menu_at_scale "$bar_h"
        cp "$SHOT" "$ARTIFACTS/menu_2.png"
        ((MENU_H >= 2 * menu_1 - 6 && MENU_H <= 2 * menu_1 + 6)) ||
            fail "the menu is $MENU_H px high at scale 2, $menu_1 at 1"
        click 1 $((GX + 80)) $((GY + GH - 25))
    fi
    if [[ "$scale" != 2 ]]; then
        kill -TERM "$ORVEL_PID"
    fi
    wait_for_exit "$ORVEL_PID" 15
    [[ "$EXIT_STATUS" == 0 ]] || fail "the bar ended with status $EXIT_STATUS at scale $scale"
    read_cnf "$WORK/orvel.cnf"
    [[ "$scale" == 1 ]] && cnf_1=$CNF_CY && blur_1=$(text_blur "$ARTIFACTS/text_1.png")

    # PM coordinates are output pixels: the bar shows where the record says, give or take
    # the logical pixel its margins round to, and the record keeps the saved place.
    if [[ "$scale" != 1 ]]; then
        [[ "$CNF_X,$CNF_Y" == "$PM_X,$PM_Y" ]] || fail "saved $CNF_X,$CNF_Y at scale $scale"
        top=$((SCREEN_H - PM_Y - CNF_CY))
        ((bar_x >= PM_X - 1 && bar_x <= PM_X + 1 && bar_y >= top - 1 && bar_y <= top + 1)) ||
            fail "the bar at $bar_x,$bar_y at scale $scale, expected $PM_X,$top"
    fi
    # Its size is its logical size (the drawing's, rounded up to whole output pixels) times
    # the scale, and its logical height is the one it has at scale 1.
    step=$((120 / $(gcd "$s120" 120)))
    logical_w=$(((CNF_CX * 120 + s120 - 1) / s120))
    logical_w=$(((logical_w + step - 1) / step * step))
    logical_h=$(((CNF_CY * 120 + s120 - 1) / s120))
    logical_h=$(((logical_h + step - 1) / step * step))
    [[ "$bar_w x $bar_h" == "$((logical_w * s120 / 120)) x $((logical_h * s120 / 120))" ]] ||
        fail "the bar is ${bar_w}x$bar_h at scale $scale, logically ${logical_w}x$logical_h"
    ((logical_h >= cnf_1 - 1 && logical_h <= cnf_1 + 2)) ||
        fail "the bar is logically $logical_h px high at scale $scale, $cnf_1 at 1"
    note "scale $scale: bar ${bar_w}x$bar_h at $bar_x,$bar_y, logically ${logical_w}x$logical_h"

    # Sharp text: fewer intermediate levels per full pixel than at 1, and far fewer than the
    # scale-1 picture enlarged to this scale.
    if [[ "$scale" != 1 ]]; then
        convert "$ARTIFACTS/text_1.png" -filter Triangle -resize "$((s120 * 100 / 120))%" "$ARTIFACTS/enlarged_$scale.png"
        blur=$(text_blur "$ARTIFACTS/text_$scale.png")
        enlarged=$(text_blur "$ARTIFACTS/enlarged_$scale.png")
        note "scale $scale: text blur $blur, at scale 1 $blur_1, enlarged $enlarged"
        ((blur < blur_1 * 9 / 10 && blur * 2 < enlarged)) ||
            fail "soft text at scale $scale: blur $blur, at 1 $blur_1, enlarged $enlarged"
    fi
done

# A change of scale while the bar runs: it is drawn again at the new scale, as sharp, and
# keeps its logical height.
set_scale 1 120
start_orvel
wait_for_bar 30
as_sway swaymsg output HEADLESS-1 scale 2 >/dev/null || fail "sway took no scale 2"
wait_until 20 logical_width_is $((SCREEN_W / 2)) || fail "the output did not take scale 2"
BACKGROUND=$ARTIFACTS/background_2.png
redrawn_at_2() {
    bar_geometry && ((GH >= 2 * cnf_1 - 2 && GH <= 2 * cnf_1 + 4))
}
wait_until 20 redrawn_at_2 || fail "the bar is ${GW}x$GH after the change to scale 2 (see $ARTIFACTS/current.png)"
cp "$SHOT" "$ARTIFACTS/changed_to_2.png"
crop_text "$SHOT" "$ARTIFACTS/text_changed.png"
blur=$(text_blur "$ARTIFACTS/text_changed.png")
note "changed to scale 2: bar ${GW}x$GH at $GX,$GY, text blur $blur"
((blur < blur_1 * 9 / 10)) || fail "soft text after the change to scale 2: blur $blur, at 1 $blur_1"
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID" 15
[[ "$EXIT_STATUS" == 0 ]] || fail "the bar ended with status $EXIT_STATUS after the change of scale"
note "PASS"
