# Shared helpers for the scripts that run the built bar on a real X server.
# Source it after `set -euo pipefail`; call x11_begin <test name> <path to orvel> first.

ORVEL_TITLE="Orvel 0.7"
SCREEN_W=1024
SCREEN_H=768
CNF_SIZE=1176

x11_pids=()

# For a bar whose X server a test takes away: under LeakSanitizer, Xlib's allocations for the
# dead connection are not the bar's leaks (start_orvel with LSAN_OPTIONS=$DEAD_DISPLAY_LSAN).
DEAD_DISPLAY_LSAN="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/lsan.supp:print_suppressions=0"

fail() {
    echo "FAIL: $*" >&2
    if [[ -n "${WORK:-}" && -n "${ARTIFACTS:-}" ]]; then
        cp "$WORK"/*.log "$ARTIFACTS/" 2>/dev/null || true
    fi
    if [[ -n "${ORVEL_LOG:-}" && -s "$ORVEL_LOG" ]]; then
        echo "--- the bar's output:" >&2
        tail -n 20 "$ORVEL_LOG" >&2
    fi
    exit 1
}

note() {
    echo "$*"
}

# The bar first, the X server last, so nothing sees its display vanish.
x11_cleanup() {
    local i
    for ((i = ${#x11_pids[@]} - 1; i >= 0; i--)); do
        # One that ended before may have left its id to another test's process.
        own_child "${x11_pids[i]}" || continue
        kill "${x11_pids[i]}" 2>/dev/null || true
        # A bar that is already closing absorbs further signals.
        wait_until 5 process_gone "${x11_pids[i]}" || kill -KILL "${x11_pids[i]}" 2>/dev/null || true
        wait "${x11_pids[i]}" 2>/dev/null || true
    done
    if [[ -n "${WORK:-}" && -d "$WORK" ]]; then
        rm -rf "$WORK"
    fi
}

# x11_begin NAME ORVEL: a fresh working directory, the artifact folder and the exit trap.
x11_begin() {
    TEST_NAME=$1
    ORVEL=${2:-}
    [[ -n "$ORVEL" && -x "$ORVEL" ]] || fail "usage: $0 <path to the orvel binary>"
    ORVEL=$(cd "$(dirname "$ORVEL")" && pwd)/$(basename "$ORVEL")
    local artifacts_root=${ORVEL_ARTIFACTS:-/tmp/orvel-x11-artifacts}
    mkdir -p "$artifacts_root"
    # Copies of one test may run at once: the first holds the test's folder (the lock lasts
    # as long as the script), a copy that finds it held takes a folder of its own, so that no
    # copy reads another's pictures.
    ARTIFACTS=$artifacts_root/$TEST_NAME
    exec {ARTIFACTS_LOCK}>>"$artifacts_root/.$TEST_NAME.lock"
    flock -n "$ARTIFACTS_LOCK" || ARTIFACTS=$artifacts_root/$TEST_NAME.$$
    rm -rf "$ARTIFACTS" 2>/dev/null || true
    mkdir -p "$ARTIFACTS"
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvel-$TEST_NAME.XXXXXX")
    ORVEL_LOG=$WORK/orvel.log
    trap x11_cleanup EXIT
    trap 'exit 130' INT TERM
}

# wait_until TIMEOUT_SECONDS COMMAND...: polls every 50 ms; fails quietly (status 1) on timeout.
wait_until() {
    local timeout=$1
    shift
    local deadline=$((SECONDS + timeout))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# start_xvfb: a private server on a display of its own, which the server picks itself among
# the free ones and names once it listens; sets DISPLAY and XVFB_PID. Each test takes its own,
# so any number of them can run at once.
start_xvfb() {
    local serial=$((${XVFB_STARTS:-0} + 1))
    XVFB_STARTS=$serial
    local named=$WORK/xvfb-$serial.display
    : >"$named"
    Xvfb -displayfd 3 -nolisten tcp -noreset -dpi 96 -screen 0 "${SCREEN_W}x${SCREEN_H}x24" \
        3>"$named" >"$WORK/xvfb-$serial.log" 2>&1 &
    local pid=$!
    x11_pids+=("$pid")
    wait_until 30 xvfb_named "$named" "$pid" || fail "Xvfb did not start: $(tail -n 5 "$WORK/xvfb-$serial.log")"
    export DISPLAY=":$(<"$named")"
    XVFB_PID=$pid
    rm -f "$named"
}

# The display number is written whole, with a newline, once the server takes connections.
xvfb_named() {
    kill -0 "$2" 2>/dev/null || return 2
    [[ "$(wc -l <"$1")" != 0 ]]
}

# xvfb_ready N PID: the server PID answers on display :N.
xvfb_ready() {
    kill -0 "$2" 2>/dev/null || return 2
    xdpyinfo -display ":$1" >/dev/null 2>&1
}

# start_openbox: a window manager with a minimal configuration of its own.
start_openbox() {
    mkdir -p "$WORK/openbox"
    cat >"$WORK/openbox/rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy></placement>
  <desktops><number>1</number></desktops>
  <mouse>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
EOF
    sed -i "s|<number>1</number>|<number>${OPENBOX_DESKTOPS:-1}</number>|" "$WORK/openbox/rc.xml"
    HOME=$WORK XDG_CONFIG_HOME=$WORK openbox --sm-disable --config-file "$WORK/openbox/rc.xml" \
        >"$WORK/openbox.log" 2>&1 &
    OPENBOX_PID=$!
    x11_pids+=("$OPENBOX_PID")
    wait_until 10 wm_running || fail "openbox did not start"
}

# Ready: the manager has announced itself and laid out its screen (the work area comes last).
wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" &&
        xprop -root _NET_WORKAREA 2>/dev/null | grep -q "= [0-9]"
}

# start_orvel: runs the bar in the working directory (it reads and writes ./orvel.cnf).
start_orvel() {
    (cd "$WORK" && exec "$ORVEL") >>"$ORVEL_LOG" 2>&1 &
    ORVEL_PID=$!
    x11_pids+=("$ORVEL_PID")
}

# wait_for_window [TIMEOUT]: the bar's mapped frame; sets WID.
wait_for_window() {
    local timeout=${1:-20}
    if ! wait_until "$timeout" find_frame; then
        xwininfo -root -tree >"$ARTIFACTS/windows.txt" 2>&1 || true
        fail "no window \"$ORVEL_TITLE\" within ${timeout}s (windows: $ARTIFACTS/windows.txt)"
    fi
}

find_frame() {
    WID=$(xdotool search --onlyvisible --name "^${ORVEL_TITLE//./\\.}\$" 2>/dev/null | head -n 1)
    [[ -n "$WID" ]]
}

# wait_for_exit PID [TIMEOUT]: sets EXIT_STATUS.
wait_for_exit() {
    local pid=$1 timeout=${2:-15}
    wait_until "$timeout" process_gone "$pid" || fail "process $pid still running after ${timeout}s"
    EXIT_STATUS=0
    wait "$pid" 2>/dev/null || EXIT_STATUS=$?
}

own_child() {
    [[ "$(ps -o ppid= -p "$1" 2>/dev/null | tr -d ' ')" == "$$" ]]
}

process_gone() {
    ! kill -0 "$1" 2>/dev/null || [[ "$(ps -o stat= -p "$1" 2>/dev/null)" == Z* ]]
}

# frame_geometry WID: sets GX GY GW GH, the window's own root position and size.
frame_geometry() {
    local info
    info=$(xwininfo -id "$1") || fail "xwininfo -id $1"
    GX=$(awk '/Absolute upper-left X:/ {print $4}' <<<"$info")
    GY=$(awk '/Absolute upper-left Y:/ {print $4}' <<<"$info")
    GW=$(awk '/Width:/ {print $2}' <<<"$info")
    GH=$(awk '/Height:/ {print $2}' <<<"$info")
}

# expect_geometry WID X Y [TIMEOUT]: waits until the window's top-left corner is at X,Y.
expect_geometry() {
    local wid=$1 x=$2 y=$3 timeout=${4:-5}
    wait_until "$timeout" at_position "$wid" "$x" "$y" ||
        fail "window at $GX,$GY (${GW}x$GH), expected $x,$y"
}

at_position() {
    frame_geometry "$1"
    [[ "$GX" == "$2" && "$GY" == "$3" ]]
}

# read_cnf FILE: checks the size, sets CNF_X CNF_Y CNF_CX CNF_CY from the saved SWP
# (fl, cy, cx, y, x: little-endian 32-bit values at offsets 0 to 16).
read_cnf() {
    local file=$1 size
    [[ -f "$file" ]] || fail "$file was not written"
    size=$(stat -c %s "$file")
    [[ "$size" == "$CNF_SIZE" ]] || fail "$file has $size bytes, expected $CNF_SIZE"
    read -r _ CNF_CY CNF_CX CNF_Y CNF_X < <(od -An -t d4 -w20 -N 20 --endian=little "$file")
}

# screenshot NAME: the whole screen as $ARTIFACTS/NAME.png.
screenshot() {
    import -window root "$ARTIFACTS/$1.png" 2>/dev/null ||
        xwd -root -silent | convert xwd:- "png:$ARTIFACTS/$1.png"
    SHOT=$ARTIFACTS/$1.png
}

# orvel_windows: every visible top-level of the bar (class "orvel"), one id a line.
orvel_windows() {
    xdotool search --onlyvisible --classname '^orvel$' 2>/dev/null || true
}

# wait_for_popup [TIMEOUT]: a visible override-redirect window of the bar; sets POPUP.
wait_for_popup() {
    wait_until "${1:-5}" find_popup || fail "no popup menu appeared"
}

find_popup() {
    local id
    POPUP=
    for id in $(orvel_windows); do
        [[ "$id" == "$WID" ]] && continue
        if xwininfo -id "$id" -all 2>/dev/null | grep -q "Override Redirect State: yes"; then
            POPUP=$id
            return 0
        fi
    done
    return 1
}

popup_gone() {
    ! find_popup
}

# menu_rows FILE: the text rows of a menu picture, one "top bottom" pair (inclusive) a line.
# A row of pixels belongs to text when at least two of its pixels differ from the colour that
# fills most of it; runs of fewer than 4 such rows are lines (a separator), not text.
menu_rows() {
    convert "$1" -depth 8 txt:- | awk -F'[ ,:]+' '
        /^#/ { next }
        { y = $2; c = $0; sub(/^[^#]*#/, "", c); c = substr(c, 1, 6); n[y, c]++; colours[y] = colours[y] " " c; w[y]++ }
        END {
            for (y = 0; y in w; y++) {
                split(colours[y], list, " ")
                best = 0
                for (i in list) if (n[y, list[i]] > best) best = n[y, list[i]]
                text = (w[y] - best) >= 2
                if (text && !open) { top = y; open = 1 }
                if (!text && open) { if (y - top >= 4) print top, y - 1; open = 0 }
            }
            if (open && y - top >= 4) print top, y - 1
        }'
}

# click_menu_item INDEX: clicks the INDEX-th (from 1) line of text of the open popup menu.
click_menu_item() {
    point_at_menu_item "$1"
    xdotool sleep 0.1 click 1
}

# point_at_menu_item INDEX: moves the pointer onto that line of the open popup menu.
point_at_menu_item() {
    local index=$1 rows row top bottom
    frame_geometry "$POPUP"
    local px=$GX py=$GY pw=$GW ph=$GH
    import -window root -crop "$((pw - 6))x$((ph - 6))+$((px + 3))+$((py + 3))" +repage \
        "$WORK/menu.png"
    mapfile -t rows < <(menu_rows "$WORK/menu.png")
    ((${#rows[@]} >= index)) || fail "the menu shows ${#rows[@]} lines of text, wanted line $index"
    row=${rows[index - 1]}
    read -r top bottom <<<"$row"
    xdotool mousemove "$((px + pw / 2))" "$((py + 3 + (top + bottom) / 2))"
}

# click_frame [BUTTON] [DX]: a click inside the bar, DX pixels from its left edge.
click_frame() {
    local button=${1:-1} dx=${2:-10}
    frame_geometry "$WID"
    xdotool mousemove "$((GX + dx))" "$((GY + GH / 2))" sleep 0.1 click "$button"
}

# open_menu: right click on the bar; sets POPUP.
open_menu() {
    click_frame 3 10
    wait_for_popup 5
}

# close_from_menu: Close, the last entry of the menu; the bar must end and save.
close_from_menu() {
    open_menu
    click_menu_item 4
    wait_for_exit "$ORVEL_PID" 15
    [[ "$EXIT_STATUS" == 0 ]] || fail "the bar ended with status $EXIT_STATUS after Close"
}

# expected_frame_y HEIGHT [PM_Y]: the X top edge of a frame whose PM bottom edge is PM_Y.
expected_frame_y() {
    echo $((SCREEN_H - ${2:-200} - $1))
}

# cpu_ms PID: user plus system CPU time of a process so far, in milliseconds.
cpu_ms() {
    local stat ticks
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    ticks=$(getconf CLK_TCK)
    awk -v t="$ticks" '{ print int(($12 + $13) * 1000 / t) }' <<<"$stat"
}

# pixels_matching FILE X Y W H AWK_CONDITION: "count max_x" of the pixels in the rectangle
# for which the condition on r, g, b holds (x relative to the rectangle).
pixels_matching() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -depth 8 txt:- | awk -F'[ ,:()]+' -v cond="$6" '
        /^#/ { next }
        {
            x = $1; r = $3; g = $4; b = $5
            if (cond == "green") hit = g > 128 && r < 100 && b < 100
            else if (cond == "not_black") hit = r + g + b > 60
            else if (cond == "dark") hit = r + g + b < 150
            if (hit) { n++; if (x > max) max = x }
        }
        END { print n + 0, max + 0 }'
}

# drag_frame_to X Y: drags the bar with button 1, in steps, until its top-left corner would
# be at X,Y if it followed the pointer exactly.
drag_frame_to() {
    local to_x=$1 to_y=$2 steps=12 i
    frame_geometry "$WID"
    local grab_x=$((GX + 10)) grab_y=$((GY + GH / 2))
    # A first small step starts the move; where the frame is then gives the offset the
    # tracking keeps between pointer and frame, whether it counts from the press or not.
    xdotool mousemove "$grab_x" "$grab_y" sleep 0.1 mousedown 1 sleep 0.05
    grab_x=$((grab_x + 6))
    xdotool mousemove "$grab_x" "$grab_y" sleep 0.3
    frame_geometry "$WID"
    local end_x=$((to_x + grab_x - GX)) end_y=$((to_y + grab_y - GY))
    for ((i = 1; i <= steps; i++)); do
        xdotool mousemove "$((grab_x + (end_x - grab_x) * i / steps))" \
            "$((grab_y + (end_y - grab_y) * i / steps))" sleep 0.05
    done
    xdotool sleep 0.1 mouseup 1
}

# default_cnf FILE: the settings file a first run of the bar writes, with every default.
default_cnf() {
    local dir
    dir=$(mktemp -d "$WORK/defaults.XXXXXX")
    (cd "$dir" && exec "$ORVEL") >>"$ORVEL_LOG" 2>&1 &
    local pid=$!
    x11_pids+=("$pid")
    local saved_wid=${WID:-}
    wait_for_window 20
    kill -TERM "$pid"
    wait_for_exit "$pid" 15
    WID=$saved_wid
    [[ -f "$dir/orvel.cnf" ]] || fail "the first run wrote no settings file"
    cp "$dir/orvel.cnf" "$1"
    rm -rf "$dir"
}

# cnf_set FILE OFFSET VALUE: one little-endian 32-bit field of the record.
cnf_set() {
    local v=$3
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $(((v >> 8) & 255)) \
        $(((v >> 16) & 255)) $(((v >> 24) & 255)))" |
        dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# start_gallery: the gallery program ($ORVEL) in the working directory, its report in
# $WORK/gallery.out; waits for its dialog, sets OUT, GALLERY_PID, WID and its geometry.
start_gallery() {
    OUT=$WORK/gallery.out
    (cd "$WORK" && exec "$ORVEL") >"$OUT" 2>>"$ORVEL_LOG" &
    GALLERY_PID=$!
    x11_pids+=("$GALLERY_PID")
    wait_until 20 find_gallery || fail "no window \"Gallery\""
    frame_geometry "$WID"
}

find_gallery() {
    WID=$(xdotool search --onlyvisible --name '^Gallery$' 2>/dev/null | head -n 1)
    [[ -n "$WID" ]]
}

# Pictures are waited for, never assumed taken. CAPTURE is a function that saves
# $ARTIFACTS/NAME.png of what the test looks at.
# same_picture A B: the two pictures have the same size and pixels. Files are not compared:
# each PNG carries the second it was written in.
same_picture() {
    [[ -f "$1" && -f "$2" ]] && cmp -s <(convert "$1" pam:- 2>/dev/null) <(convert "$2" pam:- 2>/dev/null)
}

# settle CAPTURE NAME [BEFORE]: the picture once two looks in a row agree and, given BEFORE,
# once it differs from that picture: what a key does is waited for (up to 10 s).
settle() {
    wait_until 10 picture_settled "$@" || true
}

picture_settled() {
    local capture=$1 now=$ARTIFACTS/$2.png next=$ARTIFACTS/$2.next.png
    "$capture" "$2.next"
    if same_picture "$now" "$next"; then
        rm -f "$next"
        [[ -z "${3:-}" ]] || ! same_picture "$ARTIFACTS/$3.png" "$now"
        return
    fi
    mv "$next" "$now"
    return 1
}

# settle_drawn CAPTURE NAME: the first settled picture that is drawn: a window not yet drawn
# shows what lies behind it, one plain colour.
settle_drawn() {
    wait_until 10 picture_drawn "$1" "$2" || true
}

picture_drawn() {
    picture_settled "$1" "$2" "" && (($(convert "$ARTIFACTS/$2.png" -format %k info:) >= 8))
}

# settle_again CAPTURE NAME EXPECTED: the picture once it is EXPECTED again (up to 10 s).
settle_again() {
    wait_until 10 picture_again "$@" || true
}

picture_again() {
    "$1" "$2"
    same_picture "$ARTIFACTS/$3.png" "$ARTIFACTS/$2.png"
}
