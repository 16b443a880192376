#!/usr/bin/env bash
# While the settings notebook is open the bar takes no input: a click on it, a right click,
# Shift+F10 and the Menu key leave the keyboard with the notebook (it goes on turning its
# pages with Ctrl+PgDn) and open no menu. The notebook's file dialog is a toplevel with the
# notebook as its parent, and while it is up the notebook takes no input in turn. Esc closes
# each; then the bar's menu works again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_begin modal "${1:-}" "${2:-}"
start_sway
command -v wtype >/dev/null || { echo "SKIP: wtype is not installed"; exit $SKIP; }

WAYLAND_DEBUG=client start_orvel
wait_for_bar 20
x=$GX y=$GY h=$GH

# The compositor's windows by title (the bar, a layer surface, is none of them).
window_titled() {
    as_sway swaymsg -t get_tree 2>/dev/null | grep -q "\"name\": \"$1\""
}
window_gone() { ! window_titled "$1"; }
# The notebook: what is on the output above the bar.
dialog_shown() { bar_geometry && ((GY < y - 20)); }
# (Pictures as PPM, which carries no time stamps, so that cmp compares pixels alone.)
capture() { convert "$SHOT" -crop "${GW}x$((y - GY))+$GX+$GY" +repage "$WORK/$1.ppm"; }
page_differs() { bar_geometry && capture page && ! cmp -s "$WORK/page.ppm" "$WORK/before.ppm"; }
# notebook_box: the notebook's left and top edges, where it shows above the bar.
notebook_box() {
    local box
    box=$(convert "$BACKGROUND" "$SHOT" -crop "${SCREEN_W}x$y+0+0" +repage \
        -compose difference -composite -threshold 0 -format '%@' info: 2>/dev/null)
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || fail "no notebook above the bar"
    notebook_left=${BASH_REMATCH[3]} notebook_top=${BASH_REMATCH[4]}
}
# tabs NAME: the notebook's row of tabs in the last screenshot, which shows the tab chosen.
tabs() { convert "$SHOT" -crop "250x24+$notebook_left+$((notebook_top + 26))" +repage "$WORK/$1.ppm"; }
# tabs_show NAME: a settled screenshot (the cursor parked, off the tabs) shows the row NAME.
tabs_show() { bar_geometry && tabs tabs_now && cmp -s "$WORK/tabs_now.ppm" "$WORK/$1.ppm"; }
# shows_geometry "GX GY GW GH": what is on the output covers that box and no more.
shows_geometry() { bar_geometry && [[ "$GX $GY $GW $GH" == "$1" ]]; }
# A menu of the bar: something below its bottom edge.
bar_menu_open() { bar_geometry && ((GY + GH > y + h)); }

# turn_page AFTER: Ctrl+PgDn, or Ctrl+PgUp back, turns the notebook's page, so the keyboard
# is with it; and the bar opened no menu.
TURN=Next
turn_page() {
    wait_until 20 bar_geometry && capture before || fail "no picture of the notebook"
    keys -M ctrl -k "$TURN" -m ctrl
    wait_until 20 page_differs || fail "Ctrl+$TURN turned no page after $1 (see $ARTIFACTS/current.png)"
    [[ $TURN == Next ]] && TURN=Prior || TURN=Next
    ! bar_menu_open || fail "$1 opened the bar's menu (see $ARTIFACTS/current.png)"
}

click 2 $((x + 10)) $((y + h / 2))
wait_for_menu "$h"
keys -k s
wait_until 20 window_titled "Orvel - Settings" || fail "Settings opened no notebook"
wait_until 20 dialog_shown || fail "the notebook is not on the screen"
notebook_box
turn_page "the notebook opened"
click 1 $((x + 10)) $((y + h / 2))
turn_page "a click on the bar"
click 2 $((x + 10)) $((y + h / 2))
turn_page "a right click on the bar"
keys -M shift -k F10 -m shift
turn_page "Shift+F10"
keys -k Menu
turn_page "the Menu key"
cp "$SHOT" "$ARTIFACTS/notebook_kept.png"
note "the bar took no input while the notebook was up"

# The file dialog: the notebook's Find button on its Mailer page, two pages on. The requests
# the bar made (WAYLAND_DEBUG) name the notebook as the dialog's parent.
TURN=Next
turn_page "its pages turned"
tabs page3_tabs
notebook_only="$GX $GY $GW $GH"
keys -M ctrl -k Next -m ctrl -M alt -k f -m alt
wait_until 20 window_titled "Choose the mail reader" || fail "Find opened no file dialog"
toplevel_titled() {
    sed -n "s/.*-> xdg_toplevel@\([0-9]*\)\.set_title(\"$1\").*/\1/p" "$ORVEL_LOG" | tail -n 1
}
notebook=$(toplevel_titled "Orvel - Settings") file_dialog=$(toplevel_titled "Choose the mail reader")
grep -q -- "-> xdg_toplevel@$file_dialog\.set_parent(xdg_toplevel@$notebook)" "$ORVEL_LOG" ||
    fail "the file dialog (xdg_toplevel@$file_dialog) was not given the notebook (@$notebook) as its parent"

# A click on the notebook's top edge raises it over the dialog (the compositor raises what is
# clicked, and nothing else); a click on its first tab does not turn its page, and Esc closes
# the dialog, not the notebook.
click 1 $((SCREEN_W / 2)) $((notebook_top + 3))
click 1 $((notebook_left + 35)) $((notebook_top + 37))
shoot notebook_clicked
# The bar asked the compositor to activate the dialog; sway, as configured by default, marks
# it as wanting attention.
wait_until 20 as_sway swaymsg "[title=\"^Choose the mail reader\$\" urgent=latest] nop" >/dev/null ||
    fail "the file dialog was not activated when its owner was clicked"
keys -k Escape
wait_until 20 window_gone "Choose the mail reader" || fail "Esc did not close the file dialog"
window_titled "Orvel - Settings" || fail "Esc closed the notebook with the file dialog"
# The dialog may leave the compositor's tree before it leaves the screen, and a busy
# compositor may still show the cursor where the click left it, on the tabs: the page is
# turned back, and its tabs compared, once the output shows the notebook alone again.
wait_until 20 shows_geometry "$notebook_only" ||
    fail "the output did not come back to the notebook alone once the file dialog closed (see $ARTIFACTS/current.png)"
TURN=Prior
turn_page "the file dialog closed"
# Back on the page before the Mailer page, the tabs are as they were there; had the click
# reached the first tab, Ctrl+PgUp could not have left that first page.
wait_until 20 tabs_show page3_tabs ||
    fail "the notebook took the click on its tab while the file dialog was up (see $ARTIFACTS/notebook_clicked.png)"
note "the notebook took no input while its file dialog was up"

keys -k Escape
wait_until 20 window_gone "Orvel - Settings" || fail "Esc did not close the notebook"
click 2 $((x + 10)) $((y + h / 2))
wait_for_menu "$h"
click 1 $((SCREEN_W / 2)) 20
expect_no_menu "$h"
note "PASS"
