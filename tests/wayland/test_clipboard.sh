#!/usr/bin/env bash
# Copy on the context menu sets the compositor's selection: another client reads the bar's
# line back, as UTF-8 text and as the X types.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_begin clipboard "${1:-}" "${2:-}"
start_sway
command -v wl-paste >/dev/null || { echo "SKIP: wl-clipboard is not installed"; exit $SKIP; }

start_orvel
wait_for_bar 20
x=$GX y=$GY h=$GH

# Copy is the menu's third line, the one above the separator before Close.
click 2 $((x + 10)) $((y + h / 2))
wait_for_menu "$h"
click 1 $((x + 40)) $((MENU_BOTTOM - 43))
expect_no_menu "$h"

pasted() {
    PASTED=$(as_sway timeout 5 wl-paste --no-newline --type "$1" 2>/dev/null) &&
        [[ "$PASTED" =~ ^[0-9]{1,2}/[0-9]{1,2}/[0-9]{4}\ .*VMem: ]]
}
for type in "text/plain;charset=utf-8" UTF8_STRING STRING; do
    wait_until 5 pasted "$type" || fail "the selection as $type reads \"${PASTED:-}\""
done
types=$(as_sway timeout 5 wl-paste --list-types) || fail "wl-paste --list-types"
grep -qx TEXT <<<"$types" || fail "TEXT is not offered: $types"
note "PASS"
