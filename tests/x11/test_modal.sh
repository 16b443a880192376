#!/usr/bin/env bash
# While the settings notebook is open the bar takes no input, with no window manager and
# under openbox: a click on the bar, a focus given to it, a right click, Shift+F10 and the
# Menu key leave the keyboard with the notebook (it goes on turning its pages with Ctrl+PgDn)
# and open no menu. A notebook that openbox minimised comes back when the bar is clicked;
# with no window manager nothing unmaps it. Esc still closes it, and the bar's menu works again.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin modal "${1:-}"

find_dialog() {
    DLG=$(xdotool search --onlyvisible --name '^Orvel - Settings$' 2>/dev/null | head -n 1)
    [[ -n "$DLG" ]]
}
dialog_gone() { ! find_dialog; }
has_focus() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]; }
wm_state() { xprop -id "$DLG" WM_STATE 2>/dev/null | sed -n 's/.*window state: //p'; }
iconic() { [[ "$(wm_state)" == Iconic ]]; }
viewable() { xwininfo -id "$DLG" | grep -q "IsViewable"; }
shown() { [[ "$(wm_state)" == Normal ]] && viewable; }
capture() { import -window "$DLG" "$WORK/page.png" 2>/dev/null; }
page_differs() { capture && ! same_picture "$WORK/page.png" "$WORK/before.png"; }

# turn_page WHAT: Ctrl+PgDn, or Ctrl+PgUp back, must turn the notebook's page, so the
# keyboard is with it; the page shown is the new reference.
TURN=Next
turn_page() {
    capture || fail "$CASE: no capture of the notebook"
    cp "$WORK/page.png" "$WORK/before.png"
    xdotool key "ctrl+$TURN"
    wait_until 5 page_differs || {
        screenshot "$CASE_FILE-stuck"
        fail "$CASE: Ctrl+$TURN turned no page after $1 (focus on $(xdotool getwindowfocus), notebook $DLG)"
    }
    [[ $TURN == Next ]] && TURN=Prior || TURN=Next
}

no_menu_after() {
    turn_page "$1" # the bar has taken the input by now
    ! find_popup || {
        screenshot "$CASE_FILE-menu"
        fail "$CASE: $1 opened the bar's menu"
    }
}

run_case() {
    CASE=$1
    CASE_FILE=${1// /_}
    TURN=Next
    # Above the notebook, out of its way: the right half of the screen, near the top.
    default_cnf "$WORK/orvel.cnf"
    cnf_set "$WORK/orvel.cnf" 16 600
    cnf_set "$WORK/orvel.cnf" 12 650
    xdotool mousemove $((SCREEN_W - 5)) $((SCREEN_H - 5))
    start_orvel
    wait_for_window
    open_menu
    xdotool key s
    wait_until 10 find_dialog || fail "$CASE: Settings opened no dialog"
    wait_until 5 has_focus "$DLG" || fail "$CASE: the notebook did not take the keyboard"
    turn_page "the notebook opened"

    click_frame 1 10
    no_menu_after "a click on the bar"
    has_focus "$DLG" || fail "$CASE: a click on the bar took the focus ($(xdotool getwindowfocus))"
    xdotool windowfocus "$WID" 2>/dev/null || true
    wait_until 5 has_focus "$DLG" || fail "$CASE: the focus stayed on the bar"
    turn_page "the focus went to the bar"
    click_frame 3 10
    no_menu_after "a right click on the bar"
    xdotool windowfocus "$WID" 2>/dev/null || true
    xdotool key shift+F10
    no_menu_after "Shift+F10"
    xdotool windowfocus "$WID" 2>/dev/null || true
    xdotool key Menu
    no_menu_after "the Menu key"
    screenshot "$CASE_FILE-dialog-kept"

    xdotool windowminimize "$DLG" 2>/dev/null || true
    if [[ -n "${OPENBOX_PID:-}" ]]; then
        # Openbox minimises the bar with it; the user takes the bar back from the window list.
        wait_until 5 iconic || fail "$CASE: openbox did not minimise the notebook ($(wm_state))"
        xdotool windowactivate "$WID" 2>/dev/null || true
        wait_until 5 shown || fail "$CASE: the notebook did not come back with the bar ($(wm_state))"
        wait_until 5 has_focus "$DLG" || fail "$CASE: the notebook came back without the keyboard"
        turn_page "the notebook came back"
        click_frame 1 10
        no_menu_after "a click on the bar after the notebook came back"
        has_focus "$DLG" || fail "$CASE: a click on the bar took the focus ($(xdotool getwindowfocus))"
    else
        turn_page "a minimise with no window manager"
        viewable || fail "$CASE: the notebook was unmapped"
    fi

    xdotool key Escape
    wait_until 5 dialog_gone || fail "$CASE: Esc did not close the notebook"
    open_menu
    xdotool key Escape
    wait_until 5 popup_gone || fail "$CASE: Esc did not close the bar's menu"
    kill -TERM "$ORVEL_PID"
    wait_for_exit "$ORVEL_PID"
    [[ $EXIT_STATUS -eq 0 ]] || fail "$CASE: the bar ended with $EXIT_STATUS"
    note "$CASE: the notebook kept the keyboard"
}

start_xvfb
run_case "no window manager"
start_openbox
run_case "openbox"
echo "2 passed, 0 failed: the bar takes no input while its notebook is open"
