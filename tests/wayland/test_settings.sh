#!/usr/bin/env bash
# The settings notebook, an xdg toplevel the compositor places: opened from the context menu
# by its mnemonic, its pages turned with Ctrl+PgDn, a server and a port typed on the POP page
# (one key held down until it repeats) and Apply pressed, all by keys; the values are saved
# at the end.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_begin settings "${1:-}" "${2:-}"
start_sway
command -v wtype >/dev/null || { echo "SKIP: wtype is not installed"; exit $SKIP; }

OFF_POP_SERVER=$((0xC0))
OFF_POP_PORT=$((0x140))

start_orvel
wait_for_bar 20
x=$GX y=$GY h=$GH

# The dialog: what is on the output besides the bar, above its top edge.
dialog_open() {
    bar_geometry && ((GY < y - 20))
}
capture_dialog() {
    convert "$SHOT" -crop "${GW}x$((y - GY))+$GX+$GY" +repage "$ARTIFACTS/$1.png"
}
# Gone: the bar alone is left (its width follows the clock's digits).
dialog_gone() {
    bar_geometry && [[ "$GX $GY $GH" == "$x $y $h" ]]
}

click 2 $((x + 10)) $((y + h / 2))
wait_for_menu "$h"
keys -k s
wait_until 10 dialog_open || fail "Settings opened no dialog"
capture_dialog page1
previous=$ARTIFACTS/page1.png
for page in 2 3; do
    keys -M ctrl -k Next -m ctrl
    turned() {
        bar_geometry && capture_dialog "page$page" && ! same_picture "$previous" "$ARTIFACTS/page$page.png"
    }
    wait_until 5 turned || fail "Ctrl+PgDn did not turn to page $page"
    previous=$ARTIFACTS/page$page.png
done

# Page 3 is the POP page: past the mail check box and the polling interval to the server.
keys -k Tab -k Tab pop.example.org
# Tab selects the port's text, so the number typed replaces it. In the user entry a key held
# for a while repeats at the compositor's rate; then past the password entry to Apply.
keys -k Tab 11101 -k Tab -P u -s 1500 -p u -k Tab -k Tab -k space
wait_until 10 dialog_gone || fail "Apply did not close the dialog (see $ARTIFACTS/current.png)"

kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID"
[[ $EXIT_STATUS -eq 0 ]] || fail "the bar ended with $EXIT_STATUS"
server=$(dd if="$WORK/orvel.cnf" bs=1 skip=$OFF_POP_SERVER count=128 status=none | tr '\0' '\n' | head -n 1)
[[ "$server" == "pop.example.org" ]] || fail "the saved server is \"$server\""
port=$(od -An -t u2 -j $OFF_POP_PORT -N 2 --endian=little "$WORK/orvel.cnf" | tr -d ' ')
[[ "$port" == 11101 ]] || fail "the saved port is $port"
user=$(dd if="$WORK/orvel.cnf" bs=1 skip=$((0x142)) count=64 status=none | tr '\0' '\n' | head -n 1)
[[ "$user" =~ ^uuuuu+$ ]] || fail "the held key typed \"$user\", not a repeated u"
note "PASS"
