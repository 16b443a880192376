#!/usr/bin/env bash
# Another program's clipboard pasted into the notebook's entries: Shift+Insert in the POP
# server's entry, Ctrl+V in the user's, each from a text that wl-copy holds; Apply stores
# both, as typed ones are.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_begin paste "${1:-}" "${2:-}"
start_sway
for tool in wtype wl-copy wl-paste; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit $SKIP; }
done

OFF_POP_SERVER=$((0xC0))
OFF_POP_USER=$((0x142))

# hold_clipboard TEXT: wl-copy serves TEXT until another copy takes the selection.
hold_clipboard() {
    as_sway wl-copy --foreground -- "$1" >>"$WORK/wl-copy.log" 2>&1 &
    x11_pids+=("$!")
    wait_until 20 clipboard_holds "$1" || fail "wl-copy did not take the clipboard"
}
clipboard_holds() {
    [[ "$(as_sway timeout 5 wl-paste --no-newline 2>/dev/null)" == "$1" ]]
}
saved_string() {
    dd if="$WORK/orvel.cnf" bs=1 skip="$1" count="$2" status=none | tr '\0' '\n' | head -n 1
}

start_orvel
wait_for_bar 20
x=$GX y=$GY h=$GH
dialog_open() { bar_geometry && ((GY < y - 20)); }
dialog_gone() { bar_geometry && [[ "$GX $GY $GH" == "$x $y $h" ]]; }

hold_clipboard "pop.pasted.example"
click 2 $((x + 10)) $((y + h / 2))
wait_for_menu "$h"
keys -k s
wait_until 20 dialog_open || fail "Settings opened no dialog"
# The POP page is the third; its server entry is two tab stops in.
keys -M ctrl -k Next -k Next -m ctrl -k Tab -k Tab -M shift -k Insert -m shift
hold_clipboard "pasted.user"
# Past the port to the user's entry; then past the password to Apply.
keys -k Tab -k Tab -M ctrl -k v -m ctrl -k Tab -k Tab -k space
wait_until 20 dialog_gone || fail "Apply did not close the dialog (see $ARTIFACTS/current.png)"

kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID"
[[ $EXIT_STATUS -eq 0 ]] || fail "the bar ended with $EXIT_STATUS"
server=$(saved_string $OFF_POP_SERVER 128)
[[ "$server" == "pop.pasted.example" ]] || fail "Shift+Insert saved the server \"$server\""
user=$(saved_string $OFF_POP_USER 64)
[[ "$user" == "pasted.user" ]] || fail "Ctrl+V saved the user \"$user\""
note "PASS"
