#!/usr/bin/env bash
# function_order.sh BUILD/orvel: writes cmake/function_order.txt, the code sections of the
# functions that start-up and idle refreshes run (seconds off, then on), which the program's
# link lays out together so that an idle bar keeps few of its own pages. Run it on a
# RelWithDebInfo build after a change that moves much of that path, and commit the list.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../tests/x11/lib.sh"
x11_begin function-order "${1:-}"
export FONTCONFIG_FILE=$here/../tests/support/fonts.conf
start_xvfb

# profile NAME: the bar under callgrind for 10 s of refreshes after its window shows; the
# profile is dumped before the bar is ended, so the way out is not counted.
profile() {
    (cd "$WORK" && exec valgrind --tool=callgrind --demangle=no --callgrind-out-file="$WORK/$1.out" "$ORVEL") \
        >>"$ORVEL_LOG" 2>&1 &
    ORVEL_PID=$!
    x11_pids+=("$ORVEL_PID")
    wait_for_window 120
    sleep 10
    callgrind_control -d "$ORVEL_PID" >/dev/null 2>&1
    wait_until 30 test -s "$WORK/$1.out.1" || fail "no profile dumped"
    kill -TERM "$ORVEL_PID"
    wait_for_exit "$ORVEL_PID" 60
}

rm -f "$WORK/orvel.cnf"
profile plain
[[ -s "$WORK/orvel.cnf" ]] || fail "the bar saved no settings"
cnf_set "$WORK/orvel.cnf" $((0x5C)) 1 # fShowSeconds
profile seconds

# The functions of the program's own object that ran, as the sections -ffunction-sections
# gives them; a complete-object constructor or destructor is emitted as the base-object one.
awk '
    /^c?ob=/ { id = $0; sub(/^c?ob=\(/, "", id); name = id; sub(/\).*/, "", id)
               if (sub(/^[0-9]+\) /, "", name)) obs[id] = name
               if ($0 ~ /^ob=/) own = obs[id] ~ /\/orvel$/
               next }
    /^c?fn=/ { id = $0; sub(/^c?fn=\(/, "", id); name = id; sub(/\).*/, "", id)
               if (sub(/^[0-9]+\) /, "", name)) fns[id] = name
               if ($0 ~ /^fn=/ && own && fns[id] !~ /^0x/) print fns[id] }
' "$WORK"/plain.out.1 "$WORK"/seconds.out.1 | sed "s/'[0-9]*\$//" | sort -u | awk '
    $0 == "(below main)" { next }
    $0 == "main" || /^_GLOBAL__sub_I_/ { print ".text.startup." $0; next }
    { print ".text." $0; base = $0
      if (sub(/C1E/, "C2E", base) || sub(/D1E/, "D2E", base)) print ".text." base }
' >"$here/../cmake/function_order.txt"
note "$(wc -l <"$here/../cmake/function_order.txt") sections in cmake/function_order.txt"
