#!/usr/bin/env bash
# With no X display the bar says so in one line on stderr and ends with a failure status,
# promptly.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
x11_begin no_display "${1:-}"

# run_without LABEL ENV...: runs the bar with that environment; it must fail fast.
run_without() {
    local label=$1
    shift
    local status=0
    (cd "$WORK" && exec env "$@" timeout 10 "$ORVEL") >"$WORK/out" 2>"$WORK/err" </dev/null || status=$?
    [[ "$status" != 124 ]] || fail "$label: the bar hung"
    [[ "$status" != 0 ]] || fail "$label: exit status 0"
    [[ "$(wc -l <"$WORK/err")" == 1 ]] || fail "$label: stderr has $(wc -l <"$WORK/err") lines: $(cat "$WORK/err")"
    [[ ! -s "$WORK/out" ]] || fail "$label: wrote to stdout"
    note "$label: status $status, stderr: $(cat "$WORK/err")"
}

run_without "DISPLAY unset" -u DISPLAY
# A display number that no server answers.
for ((n = 199; n > 90; n--)); do
    [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || break
done
run_without "DISPLAY=:$n" DISPLAY=":$n"
note "PASS"
