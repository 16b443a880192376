#!/usr/bin/env bash
# A modal dialog takes the keyboard when it shows and gives it to its owner's window when it
# closes, with no window manager and under openbox. The pointer stays in a corner of the
# screen, away from every window, so no key reaches a window because it lies under it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin dialog_focus "${1:-}"
GALLERY=$ORVEL

focused_window() {
    xdotool getwindowfocus 2>/dev/null || true
}

has_focus() {
    [[ "$(focused_window)" == "$1" ]]
}

find_window() {
    FOUND=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
    [[ -n "$FOUND" ]]
}

# run_case NAME: one gallery with its owner, typed into and closed by the keyboard alone.
run_case() {
    local name=$1 out=$WORK/$1.out
    xdotool mousemove $((SCREEN_W - 5)) $((SCREEN_H - 5))
    (cd "$WORK" && exec "$GALLERY" --owner) >"$out" 2>>"$ORVEL_LOG" &
    local pid=$!
    x11_pids+=("$pid")
    wait_until 20 find_window '^Gallery owner$' || fail "$name: no owner window"
    local owner=$FOUND
    wait_until 20 find_window '^Gallery$' || fail "$name: no window \"Gallery\""
    local dialog=$FOUND
    wait_until 5 has_focus "$dialog" ||
        fail "$name: the dialog did not take the keyboard (focus on $(focused_window), dialog $dialog, owner $owner)"

    # Alt+L is the label's mnemonic: the focus goes on to the entry after it.
    xdotool key --delay 50 alt+l ctrl+a
    xdotool type --delay 50 "typed"
    xdotool key --delay 50 Return
    wait_until 5 grep -q "^result 1$" "$out" || fail "$name: Enter did not end the gallery ($(cat "$out"))"
    grep -q '^command 1 .* entry="typed" ' "$out" || fail "$name: the entry did not get the keys ($(cat "$out"))"
    wait_until 5 has_focus "$owner" ||
        fail "$name: the owner did not get the keyboard back (focus on $(focused_window), owner $owner)"
    xdotool key q
    wait_for_exit "$pid" 10
    grep -q "^owner key q$" "$out" || fail "$name: the owner did not get the key ($(cat "$out"))"
    note "$name: the dialog took the keyboard and gave it back"
}

start_xvfb
run_case "no window manager"
start_openbox
run_case "openbox"
echo "2 passed, 0 failed: a dialog's keyboard focus with and without a window manager"
