#!/usr/bin/env bash
# The settings notebook (a dialog with five pages) of a running bar on a private Xvfb: the
# time from the Settings command to the dialog's window being mapped, without a window
# manager and under openbox. The goal is a median of at most 30 ms.
#
#   bench/open_settings.sh <path to orvel_open_settings>
#
# Environment:
#   BENCH_RUNS=10   bars started per case; each opens the notebook twice, first in the fresh
#                   process ("first") and again after Esc closed it ("again")
#
# The command's time is the bar's own, taken just before the command is posted to it (the
# driver prints it); the map's is that of a client watching the root window (xev) when it
# reads the MapNotify, so the figure holds the event's way to that client as well. Under
# openbox that MapNotify is of the manager's frame around the dialog: the dialog is on the
# screen.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/x11/lib.sh"
x11_begin open_settings "${1:-}"

LC_NUMERIC=C # the decimal point of $EPOCHREALTIME
RUNS=${BENCH_RUNS:-10}
GOAL_MS=30
export FONTCONFIG_FILE=${FONTCONFIG_FILE:-$here/../tests/support/fonts.conf}

find_dialog() {
    DLG=$(xdotool search --onlyvisible --name '^Orvel - Settings$' 2>/dev/null | head -n 1)
    [[ -n "$DLG" ]]
}
dialog_gone() { ! find_dialog; }

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# command_time N: the N-th command time the driver printed, microseconds since the epoch.
command_time() {
    awk -v n="$1" '$1 == "command" && ++seen == n { print $2; exit }' "$WORK/driver.out"
}
has_command() { [[ -n "$(command_time "$1")" ]]; }

# open_once N: opens the notebook for the N-th time in this bar, closes it with Esc; sets OPEN_MS.
open_once() {
    local n=$1 line t1=
    echo open >&4
    while IFS= read -r -t 10 -u 3 line; do
        if [[ "$line" == MapNotify* ]]; then
            t1=$EPOCHREALTIME
            break
        fi
    done
    [[ -n "$t1" ]] || fail "no MapNotify within 10 s of the Settings command"
    wait_until 5 has_command "$n" || fail "the driver printed no time for command $n"
    OPEN_MS=$(awk -v a="$(command_time "$n")" -v b="$t1" 'BEGIN { printf "%.1f", (b * 1000000 - a) / 1000 }')
    wait_until 10 find_dialog || fail "no settings dialog after command $n"
    xdotool key Escape
    wait_until 10 dialog_gone || fail "Esc did not close the settings dialog"
}

# one_bar: a fresh bar, the notebook opened twice; appends to FIRST and AGAIN.
one_bar() {
    rm -f "$WORK/in.fifo" "$WORK/xev.fifo" "$WORK/orvel.cnf"
    mkfifo "$WORK/in.fifo" "$WORK/xev.fifo"
    (cd "$WORK" && exec "$ORVEL" <"$WORK/in.fifo") >"$WORK/driver.out" 2>>"$ORVEL_LOG" &
    ORVEL_PID=$!
    x11_pids+=("$ORVEL_PID")
    exec 4>"$WORK/in.fifo"
    wait_for_window 20
    xev -root -event substructure >"$WORK/xev.fifo" 2>/dev/null &
    local xev_pid=$!
    exec 3<"$WORK/xev.fifo"
    sleep 0.5 # xev selects its input, and the bar is idle, before the command
    open_once 1
    FIRST+=("$OPEN_MS")
    sleep 0.2
    open_once 2
    AGAIN+=("$OPEN_MS")
    exec 3<&- 4>&-
    kill "$xev_pid" 2>/dev/null || true
    wait "$xev_pid" 2>/dev/null || true
    kill -TERM "$ORVEL_PID" 2>/dev/null || true
    wait_for_exit "$ORVEL_PID" 15
}

# run_case LABEL: RUNS bars; prints the figures, and records whether the goal was met.
run_case() {
    local label=$1 i
    FIRST=()
    AGAIN=()
    for ((i = 0; i < RUNS; i++)); do
        one_bar
    done
    local first again
    first=$(printf '%s\n' "${FIRST[@]}" | median)
    again=$(printf '%s\n' "${AGAIN[@]}" | median)
    note "$label, first opening, ms: ${FIRST[*]}; median $first"
    note "$label, opened again, ms: ${AGAIN[*]}; median $again"
    if awk -v m="$first" -v g="$GOAL_MS" 'BEGIN { exit !(m > g) }'; then
        OVER+=("$label: median $first ms over the goal of $GOAL_MS ms")
    fi
}
OVER=()

start_xvfb
note "display $DISPLAY, fonts from $FONTCONFIG_FILE, $RUNS bars per case"
xdotool mousemove $((SCREEN_W - 5)) $((SCREEN_H - 5))

# One throwaway bar fills fontconfig's cache, so every timed one finds it warm.
FIRST=()
AGAIN=()
one_bar

run_case "no WM"
start_openbox
run_case "openbox"

if ((${#OVER[@]})); then
    printf 'over the goal: %s\n' "${OVER[@]}"
    exit 1
fi
note "the first opening's median is within $GOAL_MS ms in both cases"
