#!/usr/bin/env bash
# The bar's first picture, as a watcher on the X server sees it: the frame is mapped at the
# size it shows its text in, and the first damage it takes once mapped already holds its text
# (no white or blank store before the paint, no piece of the picture sent ahead of the rest).
# On a bare server and inside a window manager's frame.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin test_first_paint "${1:-}"
WATCH=${2:-}
[[ -n "$WATCH" && -x "$WATCH" ]] || fail "usage: $0 <path to orvel> <path to paint_watch>"

watch_ready() {
    grep -q '^ready$' "$WATCH_LOG"
}

# The watcher's line for the first text in window $HEX.
text_seen() {
    awk -v w="$HEX" '$1 == "damage" && $2 == w && $4 >= 16 { found = 1 } END { exit !found }' "$WATCH_LOG"
}

# Or that the watcher began to watch window $HEX once it was mapped.
watched_late() {
    grep -q "^late $HEX\$" "$WATCH_LOG"
}

text_or_late() {
    text_seen || watched_late
}

# check_first_paint SETTING: a start of the bar from no settings, watched from before it
# connects. When the watcher read of the window only once it was mapped, it saw nothing, and
# the bar starts again (up to five times).
check_first_paint() {
    local attempt
    for ((attempt = 1; attempt <= 5; attempt++)); do
        rm -f "$WORK/orvel.cnf"
        watch_first_paint "$1" && return
        note "$1: the watcher saw window $HEX only once it was mapped; again"
    done
    fail "$1: the watcher saw the window only once it was mapped, five times"
}

# watch_first_paint SETTING: one start; fails on a fault, status 1 when the watch came late.
watch_first_paint() {
    local setting=$1
    WATCH_LOG=$WORK/watch-$setting.log
    : >"$WATCH_LOG"
    "$WATCH" >"$WATCH_LOG" 2>>"$WORK/watch.err" &
    local watch_pid=$!
    x11_pids+=("$watch_pid")
    wait_until 10 watch_ready || fail "$setting: the watcher did not start"

    start_orvel
    wait_for_window 20
    HEX=$(printf '0x%x' "$WID")
    wait_until 10 text_or_late || fail "$setting: no text in window $HEX: $(grep " $HEX " "$WATCH_LOG" | tr '\n' ';')"
    if watched_late; then
        kill -TERM "$ORVEL_PID"
        wait_for_exit "$ORVEL_PID" 15
        kill "$watch_pid"
        return 1
    fi
    local seen
    seen=$(grep " $HEX " "$WATCH_LOG")
    note "$setting: $(tr '\n' ';' <<<"$seen")"
    cp "$WATCH_LOG" "$ARTIFACTS/"

    local map_size text_size first
    map_size=$(awk '$1 == "map" { print $3; exit }' <<<"$seen")
    text_size=$(awk '$1 == "damage" && $4 >= 16 { print $3; exit }' <<<"$seen")
    first=$(awk '$1 == "damage" { print $3 " with " $4 " colours"; exit }' <<<"$seen")
    [[ -n "$map_size" ]] || fail "$setting: the watcher saw no map of $HEX"
    local faults=()
    [[ "$map_size" == "$text_size" ]] ||
        faults+=("the frame was mapped at $map_size, and shows its text at $text_size")
    [[ "$(grep -c '^damage' <<<"$seen")" == 1 ]] ||
        faults+=("the first damage after the map left $first, before the text")
    ((${#faults[@]} == 0)) || fail "$setting: $(printf '%s; ' "${faults[@]}")"

    kill -TERM "$ORVEL_PID"
    wait_for_exit "$ORVEL_PID" 15
    kill "$watch_pid"
}

start_xvfb
check_first_paint bare
start_openbox
check_first_paint openbox
