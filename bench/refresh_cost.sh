#!/usr/bin/env bash
# What one 3-second refresh of the idle bar costs, in instructions counted by callgrind, with
# the default settings and with the clock's seconds shown, split into the text's composition
# (BarText and what it calls), the paint with its flush to the X server, and everything else
# the process runs in that time: the message loop, the timers, the once-a-second raise.
#
#   bench/refresh_cost.sh <path to orvel> [<folder to keep the callgrind files in>]
#
# Environment: BENCH_SETTLE=5 (seconds before counting starts), BENCH_CALLGRIND_SECONDS=60 (a
# minute holds one change of the clock's minute), BENCH_KINDS="bar seconds".
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/x11/lib.sh"
x11_begin refresh_cost "${1:-}"
KEEP=${2:-}
SETTLE=${BENCH_SETTLE:-5}
SECONDS_COUNTED=${BENCH_CALLGRIND_SECONDS:-60}
export FONTCONFIG_FILE=${FONTCONFIG_FILE:-$here/../tests/support/fonts.conf}

# make_seconds_cnf: the default settings as the bar saves them, with fShowSeconds (offset 0x5C) set.
make_seconds_cnf() {
    rm -f "$WORK/orvel.cnf"
    start_orvel
    wait_for_window 60
    kill -TERM "$ORVEL_PID"
    wait_for_exit "$ORVEL_PID" 15
    [[ -s "$WORK/orvel.cnf" ]] || fail "the bar saved no settings"
    mv "$WORK/orvel.cnf" "$WORK/seconds.cnf"
    printf '\001\000\000\000' | dd of="$WORK/seconds.cnf" bs=1 seek=$((0x5C)) conv=notrunc status=none
}

# inclusive DUMP NAME...: the inclusive instructions of each function (its largest entry:
# code inlined from headers is listed apart), summed.
inclusive() {
    local dump=$1
    shift
    callgrind_annotate --inclusive=yes --threshold=100 "$dump" 2>/dev/null | awk -v names="$*" '
        BEGIN { n = split(names, want, " ") }
        /^ *[0-9,]+ \(/ { for (i = 1; i <= n; i++) if (index($0, ":" want[i] "(")) {
            v = $1; gsub(",", "", v); if (v + 0 > best[i]) best[i] = v + 0 } }
        END { for (i = 1; i <= n; i++) total += best[i]; print total + 0 }'
}

# count KIND: "total text paint" instructions per refresh.
count() {
    local kind=$1 out=$WORK/callgrind-$1.out
    rm -f "$out"* "$WORK/orvel.cnf"
    [[ "$kind" == seconds ]] && cp "$WORK/seconds.cnf" "$WORK/orvel.cnf"
    (cd "$WORK" && exec valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$out" "$ORVEL") \
        >>"$ORVEL_LOG" 2>&1 &
    ORVEL_PID=$!
    x11_pids+=("$ORVEL_PID")
    wait_for_window 120
    sleep "$SETTLE"
    callgrind_control -i on "$ORVEL_PID" >/dev/null 2>&1
    sleep "$SECONDS_COUNTED"
    callgrind_control -i off "$ORVEL_PID" >/dev/null 2>&1
    callgrind_control -d "$ORVEL_PID" >/dev/null 2>&1
    kill -TERM "$ORVEL_PID" 2>/dev/null || true
    wait_for_exit "$ORVEL_PID" 30
    local dump total text paint
    dump=$(ls -S "$out"* | head -n 1)
    [[ -n "$KEEP" ]] && mkdir -p "$KEEP" && cp "$dump" "$KEEP/callgrind-$kind.out"
    total=$(awk '/^totals:/ {print $2}' "$dump")
    text=$(inclusive "$dump" BarText)
    # The paint: the space, the bar's drawing calls, the text measured when its length
    # changed, and the flush of what changed to the X server.
    paint=$(inclusive "$dump" WinBeginPaint UpdateWindow SizeWindow WinEndPaint pm::flush_damage)
    awk -v t="${total:-0}" -v x="$text" -v p="$paint" -v s="$SECONDS_COUNTED" \
        'BEGIN { n = s / 3; printf "%.0f %.0f %.0f\n", t / n, x / n, p / n }'
}

start_xvfb
make_seconds_cnf
note "instructions per 3-second refresh (callgrind, ${SECONDS_COUNTED} s, no window manager): the text's"
note "composition (BarText), the paint and its flush, and the rest (the message loop, timers, the raise)"
printf '%-10s %10s %10s %10s %10s\n' "settings" "total" "text" "paint" "the rest"
for kind in ${BENCH_KINDS:-bar seconds}; do
    counts=$(count "$kind")
    read -r total text paint <<<"$counts"
    printf '%-10s %10s %10s %10s %10s\n' "$kind" "$total" "$text" "$paint" "$((total - text - paint))"
done
