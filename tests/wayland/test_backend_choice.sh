#!/usr/bin/env bash
# Which backend the bar takes: Wayland where WAYLAND_DISPLAY names a compositor with the
# layer shell, X11 otherwise; ORVEL_BACKEND forces one, and a value it does not know gets a
# line and the choice by the display.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_begin backend_choice "${1:-}" "${2:-}"
start_sway

# run_bar ENV...: the bar with exactly this environment (and the test's fonts); sets
# STATUS and ERR, its standard error. A bar that comes up is ended with SIGTERM.
run_bar() {
    # The last bar's picture may stay on the output for a moment after it ended.
    wait_until 10 no_bar || fail "a bar is still on the output"
    : >"$WORK/err"
    (cd "$WORK" && exec env -i PATH="$PATH" FONTCONFIG_FILE="${FONTCONFIG_FILE:-}" "$@" "$ORVEL") \
        2>"$WORK/err" >/dev/null &
    local pid=$!
    x11_pids+=("$pid")
    wait_until 20 bar_or_end "$pid" || fail "the bar neither came up nor ended ($*)"
    kill -TERM "$pid" 2>/dev/null || true
    wait_for_exit "$pid" 15
    STATUS=$EXIT_STATUS
    ERR=$(<"$WORK/err")
}

no_bar() {
    park_cursor
    ! one_geometry
}

bar_or_end() {
    process_gone "$1" || bar_geometry
}

socket=$RUN/wayland-1
# env                                                      status  standard error
cases=(
    "WAYLAND_DISPLAY=$socket DISPLAY=:0.9999|0|"
    "ORVEL_BACKEND=wayland WAYLAND_DISPLAY=$RUN/none|1|no Wayland compositor with the layer shell"
    "ORVEL_BACKEND=x11 WAYLAND_DISPLAY=$socket DISPLAY=:0.9999|1|cannot open display :0.9999"
    "ORVEL_BACKEND=other WAYLAND_DISPLAY=$socket|0|ORVEL_BACKEND=other is neither x11 nor wayland"
)
for case in "${cases[@]}"; do
    IFS='|' read -r environment status message <<<"$case"
    read -ra vars <<<"$environment"
    run_bar "${vars[@]}"
    [[ "$STATUS" == "$status" ]] || fail "$environment: status $STATUS, expected $status ($ERR)"
    [[ -z "$message" || "$ERR" == *"$message"* ]] || fail "$environment: \"$ERR\", expected \"$message\""
    rm -f "$WORK/orvel.cnf"
done
note "PASS"
