# Shared helpers for the scripts that run the built bar under a real Wayland compositor:
# sway on its headless backend, with grim for screenshots. Source it after
# `set -euo pipefail`; call wl_begin <test name> <path to orvel> <path to pointer_device>.
# The X helpers (fail, wait_until, read_cnf, cnf_set ...) come from the X tests' library.
source "$(dirname "${BASH_SOURCE[0]}")/../x11/lib.sh"

SKIP=77

# wl_begin NAME ORVEL POINTER_DEVICE: x11_begin, and a skip where sway cannot run at all.
wl_begin() {
    x11_begin "wayland_$1" "${2:-}"
    POINTER_DEVICE=${3:-}
    [[ -x "$POINTER_DEVICE" ]] || fail "usage: $0 <orvel> <pointer_device>"
    local tool
    for tool in sway swaymsg grim convert; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit $SKIP; }
    done
    # sway refuses root: as root it runs as nobody, in a runtime directory of its own.
    SWAY_USER=()
    if [[ "$(id -u)" == 0 ]]; then
        id nobody >/dev/null 2>&1 || { echo "SKIP: no unprivileged user to run sway"; exit $SKIP; }
        SWAY_USER=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    fi
    chmod 711 "$WORK"
    RUN=$WORK/run
    mkdir -m 700 "$RUN"
    [[ "$(id -u)" == 0 ]] && chown nobody "$RUN"
    unset DISPLAY WAYLAND_DISPLAY SWAYSOCK
}

# as_sway COMMAND...: runs a client of the compositor as the compositor's user.
as_sway() {
    "${SWAY_USER[@]}" env HOME="$RUN" XDG_RUNTIME_DIR="$RUN" WAYLAND_DISPLAY=wayland-1 \
        SWAYSOCK="$SWAYSOCK" "$@"
}

# as_sway_exec COMMAND...: as_sway in place of the calling shell: `(as_sway_exec CLIENT) &`
# leaves the client's own process id in $!, for a test that ends the client itself.
as_sway_exec() {
    exec "${SWAY_USER[@]}" env HOME="$RUN" XDG_RUNTIME_DIR="$RUN" WAYLAND_DISPLAY=wayland-1 \
        SWAYSOCK="$SWAYSOCK" "$@"
}

# start_sway: a headless sway with one 1024x768 output and a pointer device plugged in.
start_sway() {
    mkdir -p "$WORK/sway"
    chmod 755 "$WORK/sway"
    cat >"$WORK/sway/config" <<EOF2
output HEADLESS-1 mode ${SCREEN_W}x${SCREEN_H} position 0 0
default_border none
focus_follows_mouse no
xwayland disable
EOF2
    chmod 644 "$WORK/sway/config"
    "${SWAY_USER[@]}" env -i PATH="$PATH" HOME="$RUN" XDG_RUNTIME_DIR="$RUN" WLR_BACKENDS=headless \
        WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 sway --config "$WORK/sway/config" \
        >"$ARTIFACTS/sway.log" 2>&1 &
    SWAY_PID=$!
    x11_pids+=("$SWAY_PID")
    if ! wait_until 20 sway_ready; then
        if process_gone "$SWAY_PID"; then
            echo "SKIP: sway cannot run here:" >&2
            tail -n 5 "$ARTIFACTS/sway.log" >&2
            exit $SKIP
        fi
        fail "sway started but offers no socket"
    fi
    # The pointer device: fed by a pipe that stays open until the test ends.
    mkfifo "$WORK/pointer.in"
    chmod 666 "$WORK/pointer.in"
    as_sway "$POINTER_DEVICE" <"$WORK/pointer.in" >"$WORK/pointer.out" 2>&1 &
    x11_pids+=("$!")
    exec {POINTER_FD}>"$WORK/pointer.in"
    wait_until 10 grep -q ready "$WORK/pointer.out" || fail "no pointer device: $(cat "$WORK/pointer.out")"
    wait_until 10 seat_has_pointer || fail "the seat got no pointer"
    park_cursor
    shoot background
    BACKGROUND=$SHOT
}

# The screenshots show the cursor: it waits at one spot near the right edge for each of them,
# so that what differs from the empty output is the bar's alone.
park_cursor() {
    pointer move $((SCREEN_W - 14)) $((SCREEN_H / 3))
}

# Both sockets are this sway's own: the IPC one carries its process id (setpriv and env exec
# it in place), and it answers on them.
sway_ready() {
    local uid
    uid=$(id -u "$([[ "$(id -u)" == 0 ]] && echo nobody || id -un)")
    SWAYSOCK=$RUN/sway-ipc.$uid.$SWAY_PID.sock
    [[ -S "$RUN/wayland-1" && -S "$SWAYSOCK" ]] && ! process_gone "$SWAY_PID" &&
        as_sway swaymsg -t get_outputs >/dev/null 2>&1
}

seat_has_pointer() {
    as_sway swaymsg -t get_seats 2>/dev/null | grep -q '"capabilities": [1-9]'
}

# start_orvel: the bar in the working directory on the compositor's socket (as root it
# connects by the socket's full path).
start_orvel() {
    (cd "$WORK" && exec env WAYLAND_DISPLAY="$RUN/wayland-1" ORVEL_BACKEND=wayland "$ORVEL") >>"$ORVEL_LOG" 2>&1 &
    ORVEL_PID=$!
    x11_pids+=("$ORVEL_PID")
}

# shoot NAME: the whole output as $WORK/shots/NAME.png, which SHOT names, and a copy in
# $ARTIFACTS to look at. What the test reads is its own: a copy of the same test running at
# once shares the artifact folder, and may replace or remove what is there at any moment.
shoot() {
    as_sway grim "$RUN/shot.png" || fail "grim failed"
    mkdir -p "$WORK/shots"
    cp "$RUN/shot.png" "$WORK/shots/$1.png"
    SHOT=$WORK/shots/$1.png
    { mkdir -p "$ARTIFACTS" && cp "$SHOT" "$ARTIFACTS/$1.png"; } 2>/dev/null || true
}

# bar_geometry: GX GY GW GH of what differs from the empty output (the bar, alone on it),
# the same in two screenshots in a row: a busy compositor may show the cursor where it was
# a moment ago.
bar_geometry() {
    local first
    park_cursor
    one_geometry || return 1
    first="$GX $GY $GW $GH"
    one_geometry && [[ "$GX $GY $GW $GH" == "$first" ]]
}

one_geometry() {
    shoot current
    local box
    box=$(convert "$BACKGROUND" "$SHOT" -compose difference -composite -threshold 0 \
        -bordercolor black -border 1 -format '%@' info: 2>/dev/null)
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    GW=${BASH_REMATCH[1]} GH=${BASH_REMATCH[2]}
    GX=$((BASH_REMATCH[3] - 1)) GY=$((BASH_REMATCH[4] - 1))
    ((GW > 0 && GH > 0 && GW < SCREEN_W))
}

# wait_for_bar [TIMEOUT]: the bar is on the screen; sets its geometry.
wait_for_bar() {
    wait_until "${1:-20}" bar_geometry || fail "no bar on the screen within ${1:-20}s (see $ARTIFACTS)"
}

# expect_bar X Y [TIMEOUT]: waits until the bar's top-left corner is at X,Y.
expect_bar() {
    wait_until "${3:-15}" bar_at "$1" "$2" || fail "bar at $GX,$GY (${GW}x$GH), expected $1,$2"
}

bar_at() {
    bar_geometry && [[ "$GX,$GY" == "$1,$2" ]]
}

# pointer COMMAND...: move X Y, press BUTTON, release BUTTON (1 left, 2 right), through the
# pointer device; returns once the compositor has seen it.
POINTER_SENT=0
pointer() {
    local command=$1
    shift
    case "$command" in
    move) echo "move $1 $2 $SCREEN_W $SCREEN_H" >&"$POINTER_FD" ;;
    press | release) echo "$command $((271 + $1))" >&"$POINTER_FD" ;;
    *) fail "pointer $command?" ;;
    esac
    POINTER_SENT=$((POINTER_SENT + 1))
    wait_until 10 grep -qx "done $POINTER_SENT" "$WORK/pointer.out" || fail "the pointer device did not answer"
}

# drag_bar_to X Y: drags the bar with button 1, in steps, until its top-left corner would be
# at X,Y if it followed the pointer exactly.
drag_bar_to() {
    local to_x=$1 to_y=$2 steps=12 i
    wait_until 15 bar_geometry || fail "no bar to drag"
    local grab_x=$((GX + 10)) grab_y=$((GY + GH / 2))
    pointer move "$grab_x" "$grab_y"
    pointer press 1
    # A first small step starts the move; where the bar is then gives the offset the
    # tracking keeps between pointer and bar.
    grab_x=$((grab_x + 6))
    pointer move "$grab_x" "$grab_y"
    sleep 0.3
    local end_x=$((to_x + grab_x - GX - 6)) end_y=$((to_y + grab_y - GY))
    for ((i = 1; i <= steps; i++)); do
        pointer move "$((grab_x + (end_x - grab_x) * i / steps))" "$((grab_y + (end_y - grab_y) * i / steps))"
        sleep 0.05
    done
    sleep 0.1
    pointer release 1
}

# click BUTTON X Y: a press and release at X,Y.
click() {
    pointer move "$2" "$3"
    pointer press "$1"
    pointer release "$1"
}

# keys ARGS...: wtype's arguments, typed as the compositor's user. Each wtype plugs in a
# keyboard of its own: it waits a moment before typing, so that the bar has bound the new
# keyboard when the keys come.
keys() {
    as_sway wtype -s 400 "$@" || fail "wtype $*"
}

# wait_for_menu BAR_HEIGHT: what is on the output grows below the bar; sets MENU_BOTTOM.
wait_for_menu() {
    wait_until 15 taller_than "$1" || fail "no menu appeared (see $ARTIFACTS/current.png)"
    MENU_BOTTOM=$((GY + GH - 1))
}

taller_than() {
    bar_geometry && ((GH > $1))
}

# expect_no_menu BAR_HEIGHT: only the bar is left.
expect_no_menu() {
    wait_until 15 only_bar "$1" || fail "the menu is still open (see $ARTIFACTS/current.png)"
}

only_bar() {
    bar_geometry && ((GH == $1))
}
