#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack, unpacked into a scratch root, its
# files checked, the installed bar run on a private X server, and the desktop entry
# launched the way desktops and dex launch it, keeping its settings in the configuration folder.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../x11/lib.sh"

BUILD=${1:?usage: test_package.sh BUILD_DIR}
BUILD=$(cd "$BUILD" && pwd)
x11_begin package "$BUILD/orvel"

(cd "$BUILD" && cpack -G DEB -B "$WORK/pkg" >"$WORK/cpack.log" 2>&1) || fail "cpack failed: $(tail -n 5 "$WORK/cpack.log")"
deb=$(ls "$WORK"/pkg/orvel_*.deb 2>/dev/null | head -n 1)
[[ -f "$deb" ]] || fail "no package was made"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libcairo2 libfontconfig1 libx11-6 fonts-dejavu-core libssl3; do
    [[ "$depends" == *"$lib"* ]] || fail "Depends lacks $lib: $depends"
done

ROOT=$WORK/root
dpkg-deb -x "$deb" "$ROOT"
for f in usr/bin/orvel usr/bin/orvel-session usr/share/applications/orvel.desktop \
         usr/share/icons/hicolor/48x48/apps/orvel.png usr/share/man/man1/orvel.1; do
    [[ -s "$ROOT/$f" ]] || fail "the package lacks $f"
done
[[ -x "$ROOT/usr/bin/orvel" && -x "$ROOT/usr/bin/orvel-session" ]] || fail "orvel or orvel-session is not executable"
[[ $(identify -format '%wx%h' "$ROOT/usr/share/icons/hicolor/48x48/apps/orvel.png") == 48x48 ]] ||
    fail "the icon is not 48x48"
desktop-file-validate "$ROOT/usr/share/applications/orvel.desktop" || fail "the desktop entry is not valid"
grep -q '^StartupNotify=false$' "$ROOT/usr/share/applications/orvel.desktop" || fail "StartupNotify is not false"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$ROOT/usr/share/man/man1/orvel.1" 2>&1 >/dev/null || true)
[[ -z "$warnings" ]] || fail "the manual page has warnings: $warnings"

no_frame() { ! find_frame; }

start_xvfb

# The installed binary, started from a shell: its settings stay in the current directory.
ORVEL=$ROOT/usr/bin/orvel
start_orvel
wait_for_window
kill -TERM "$ORVEL_PID"
wait_for_exit "$ORVEL_PID"
[[ $EXIT_STATUS -eq 0 ]] || fail "the installed bar ended with $EXIT_STATUS"
[[ $(stat -c %s "$WORK/orvel.cnf") -eq $CNF_SIZE ]] || fail "no settings saved in the start directory"

# From the desktop entry, as three launchers read it: gio as desktops do, dex on the entry as
# i3 users run it, and dex's autostart over a copy in the configuration folder's autostart/
# (as README says). Each time the settings live in the configuration folder, made private.
entry=$ROOT/usr/share/applications/orvel.desktop
launchers=(
    "gio|gio launch $entry"
    "dex|dex $entry"
    "dex autostart|dex --autostart"
)
for l in "${launchers[@]}"; do
    name=${l%%|*}
    read -ra command <<<"${l#*|}"
    config=$WORK/config-${name// /-}
    mkdir -p "$config/autostart" "$WORK/no-system-autostart"
    cp "$entry" "$config/autostart/"
    PATH=$ROOT/usr/bin:$PATH XDG_CONFIG_HOME=$config XDG_CONFIG_DIRS=$WORK/no-system-autostart "${command[@]}" \
        >>"$ORVEL_LOG" 2>&1 || fail "$name did not launch the desktop entry"
    wait_for_window
    pid=$(xdotool getwindowpid "$WID")
    [[ -n "$pid" ]] || fail "$name: the launched bar has no _NET_WM_PID"
    kill -TERM "$pid"
    wait_until 10 process_gone "$pid" || fail "$name: the launched bar did not end"
    wait_until 10 no_frame || fail "$name: the bar's window stayed"
    [[ $(stat -c %s "$config/orvel/orvel.cnf" 2>/dev/null) -eq $CNF_SIZE ]] ||
        fail "$name: the launched bar did not save $config/orvel/orvel.cnf"
    [[ $(stat -c %a "$config/orvel") == 700 ]] || fail "$name: $config/orvel is not private: $(stat -c %a "$config/orvel")"
done
note "package: files, dependencies, desktop entry and manual page as expected"
