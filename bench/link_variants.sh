#!/usr/bin/env bash
# What each of the program's link options earns on its own: the bar is linked again from the
# same objects once with every option of its link and once without each one, and the copies
# are measured side by side on a private Xvfb with default settings:
#
#   Pss          of the idle bar, KiB, read SETTLE seconds after its window shows
#   first text   ms from just before exec to the first text drawn (bench/first_text.c)
#   instructions per refresh under callgrind: a profile is dumped as each refresh begins, so
#                each dump holds exactly one refresh cycle (the median is reported)
#
#   bench/link_variants.sh <build dir>
#
# An option the link does not have is left out of the comparison. With today's link, the
# toolchain's defaults, that is every one; docs/performance.md names the commit whose link
# still had them all.
#
# Environment:
#   BENCH_STARTS=21     interleaved starts of each copy for first text
#   BENCH_ROUNDS=5      interleaved rounds of each copy for Pss
#   BENCH_SETTLE=5      seconds an idle copy runs before its Pss is read
#   BENCH_REFRESHES=15  refreshes profiled per copy (0: none)
#
# The copies take turns, in an order that turns each round, so that a busy moment of the
# machine falls on all of them alike.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD=$(cd "${1:?usage: $0 <build dir>}" && pwd)
source "$here/../tests/x11/lib.sh"
x11_begin link-variants "$BUILD/orvel"
WATCHER=$BUILD/bench/orvel_first_text
[[ -x "$WATCHER" ]] || fail "no start-up watcher at $WATCHER (build the target orvel_first_text)"
LC_NUMERIC=C
STARTS=${BENCH_STARTS:-21}
ROUNDS=${BENCH_ROUNDS:-5}
SETTLE=${BENCH_SETTLE:-5}
REFRESHES=${BENCH_REFRESHES:-15}
export FONTCONFIG_FILE=${FONTCONFIG_FILE:-$here/../tests/support/fonts.conf}

# ---- the copies: the link command the build runs, with one option taken out at a time.
link=$(ninja -C "$BUILD" -t commands orvel | tail -n 1)
[[ "$link" == *" -o orvel "* ]] || fail "no link command for orvel in $BUILD"
declare -A drop=(
    [all]=''
    [no-order]='-fuse-ld=gold|-Wl,--section-ordering-file,[^ ]*'
    [no-page]='-Wl,-z,max-page-size=0x10000'
    [no-static]='-static-libstdc\+\+|-static-libgcc'
    [no-gc]='-Wl,--gc-sections'
)
variants=()
for v in all no-order no-page no-static no-gc; do
    if [[ -n "${drop[$v]}" ]] && ! grep -Eq -- "(^| )(${drop[$v]})( |$)" <<<"$link"; then
        note "$v: the link has no such option, left out"
        continue
    fi
    cmd=$link
    [[ -n "${drop[$v]}" ]] && cmd=$(sed -E "s#(^| )(${drop[$v]})( |$)# #g; s#(^| )(${drop[$v]})( |$)# #g" <<<"$cmd")
    cmd=${cmd/ -o orvel / -o $WORK/orvel-$v }
    (cd "$BUILD" && eval "$cmd") || fail "the link of $v failed"
    variants+=("$v")
done
# Every copy must really differ from the whole link.
for v in "${variants[@]:1}"; do
    cmp -s "$WORK/orvel-all" "$WORK/orvel-$v" && fail "$v links the same program as all"
done

median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# launch VARIANT [WRAPPER...]: starts a copy with default settings; sets ORVEL_PID.
launch() {
    local v=$1
    shift
    rm -f "$WORK/orvel.cnf"
    (cd "$WORK" && exec "$@" "$WORK/orvel-$v") >>"$ORVEL_LOG" 2>&1 &
    ORVEL_PID=$!
    x11_pids+=("$ORVEL_PID")
}

finish() {
    kill -TERM "$ORVEL_PID" 2>/dev/null || true
    wait_for_exit "$ORVEL_PID" 30
    rm -f "$WORK/orvel.cnf"
}

# first_text VARIANT: ms from just before exec to the first text, as the watcher saw it.
first_text() {
    local fifo=$WORK/watch.fifo line t0 text=
    rm -f "$fifo"
    mkfifo "$fifo"
    "$WATCHER" >"$fifo" 2>>"$WORK/watcher.log" &
    local watcher_pid=$!
    exec 3<"$fifo"
    IFS= read -r -t 10 -u 3 line && [[ "$line" == ready ]] || fail "the watcher did not start"
    t0=$EPOCHREALTIME
    launch "$1"
    while [[ -z "$text" ]] && IFS= read -r -t 30 -u 3 line; do
        [[ "$line" == text\ * ]] && text=${line##* }
    done
    exec 3<&-
    kill "$watcher_pid" 2>/dev/null || true
    wait "$watcher_pid" 2>/dev/null || true
    [[ -n "$text" ]] || fail "$1: no text within 30 s"
    wait_for_window 10
    finish
    awk -v t="${t0/./}" -v m="$text" 'BEGIN { printf "%.2f\n", (m - t) / 1000 }'
}

# pss VARIANT: the idle copy's Pss in KiB.
pss() {
    launch "$1"
    wait_for_window 20
    sleep "$SETTLE"
    awk '$1 == "Pss:" { print $2 }' "/proc/$ORVEL_PID/smaps_rollup"
    finish
}

# instructions VARIANT: the median of the instructions of single refresh cycles. Each dump
# is taken as a refresh composes its text; the first two (start-up, then a part cycle) are
# left out. A cycle that draws more of the text than its digits, or binds a library's
# functions at their first call, costs up to twice as much: the median stands for the rest.
instructions() {
    local v=$1 out=$WORK/callgrind-$1.out
    rm -f "$out"*
    launch "$v" valgrind --tool=callgrind --dump-before="$REFRESH_FN" --callgrind-out-file="$out"
    wait_for_window 120
    wait_until 180 test -e "$out.$((REFRESHES + 2))" || fail "$v: fewer than $REFRESHES refreshes profiled"
    finish
    local i
    for ((i = 3; i <= REFRESHES + 2; i++)); do
        awk '/^summary:/ { print $2 }' "$out.$i"
    done | median
}

start_xvfb
note "display $DISPLAY, fonts from $FONTCONFIG_FILE; copies: ${variants[*]}"
# The function that composes the bar's text once per refresh, as callgrind names it.
REFRESH_FN='BarText()'
[[ $(nm -C "$WORK/orvel-all") == *" $REFRESH_FN"* ]] || fail "no $REFRESH_FN in the program"

# A throwaway start of each copy fills fontconfig's cache and the page cache.
for v in "${variants[@]}"; do
    launch "$v"
    wait_for_window 60
    finish
done

declare -A texts pssk instr
n=${#variants[@]}
for v in "${variants[@]}"; do
    ((REFRESHES > 0)) || break
    instr[$v]=$(instructions "$v")
    note "instructions per refresh, $v: ${instr[$v]}"
done
for ((i = 0; i < STARTS; i++)); do
    for ((k = 0; k < n; k++)); do
        v=${variants[(i + k) % n]}
        texts[$v]+="$(first_text "$v") "
    done
done
for v in "${variants[@]}"; do note "first text, $v: ${texts[$v]:-}"; done
for ((i = 0; i < ROUNDS; i++)); do
    for ((k = 0; k < n; k++)); do
        v=${variants[(i + k) % n]}
        pssk[$v]+="$(pss "$v") "
    done
done
for v in "${variants[@]}"; do note "Pss, $v: ${pssk[$v]:-}"; done

med() { tr ' ' '\n' <<<"$1" | grep -v '^$' | median; }
# gain A B: what the option earns, the copy without it (A) against the whole link (B), in %.
gain() { awk -v a="$1" -v b="$2" 'BEGIN { if (a + 0 == 0 || b + 0 == 0) print "-"; else printf "%+.1f %%", (a - b) * 100 / a }'; }
note "medians: Pss of $ROUNDS rounds, first text of $STARTS starts, instructions of $REFRESHES refreshes"
row='%-10s %9s %9s %12s %12s %9s %12s\n'
printf "$row" copy "Pss KiB" "text ms" "instructions" "Pss gain" "text gain" "instr. gain"
for v in "${variants[@]}"; do
    p=$(med "${pssk[$v]:-}") t=$(med "${texts[$v]:-}") c=${instr[$v]:--}
    if [[ $v == all ]]; then
        printf "$row" "$v" "$p" "$t" "$c" - - -
    else
        printf "$row" "$v" "$p" "$t" "$c" "$(gain "$p" "$(med "${pssk[all]:-}")")" \
            "$(gain "$t" "$(med "${texts[all]:-}")")" "$(gain "$c" "${instr[all]:--}")"
    fi
done
note "a gain is what the option saves against the copy without it"
