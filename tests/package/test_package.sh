#!/usr/bin/env bash
# The Debian package as a user gets it: built with cpack and checked by lintian, unpacked
# into a scratch root, its files checked, the installed bar run on a private X server, and
# the desktop entry launched the way desktops and dex launch it, keeping its settings in the
# configuration folder.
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

lintian --allow-root --fail-on error "$deb" >"$WORK/lintian.log" 2>&1 ||
    fail "lintian found errors: $(grep '^E:' "$WORK/lintian.log" | head -n 10)"
if grep -q '^W:' "$WORK/lintian.log"; then
    note "lintian warnings:"
    grep '^W:' "$WORK/lintian.log"
fi

ROOT=$WORK/root
dpkg-deb -x "$deb" "$ROOT"
man=$ROOT/usr/share/man/man1
doc=$ROOT/usr/share/doc/orvel
for f in usr/bin/orvel usr/bin/orvel-session usr/share/applications/orvel.desktop \
         usr/share/man/man1/orvel.1.gz usr/share/doc/orvel/copyright usr/share/doc/orvel/changelog.gz; do
    [[ -s "$ROOT/$f" ]] || fail "the package lacks $f"
done
[[ -x "$ROOT/usr/bin/orvel" && -x "$ROOT/usr/bin/orvel-session" ]] || fail "orvel or orvel-session is not executable"

# The icons, drawn from the icon's 40 pixels: where a whole multiple (or half) of it fills
# most of the side, its pixels unblended in a see-through margin; elsewhere stretched over
# the whole icon. size; x,y; the colour there (RRGGBBAA: 00000000 is see-through)
pixels=(
    "16;0,0;808080FF"
    "22;0,0;00000000" "22;1,1;808080FF"
    "24;1,1;00000000" "24;2,2;808080FF" "24;3,3;CCCCCCFF"
    "32;0,0;808080FF"
    "48;3,3;00000000" "48;4,4;808080FF" "48;5,5;FFFFFFFF"
    "64;0,0;808080FF"
    "128;3,3;00000000" "128;4,4;808080FF" "128;6,6;808080FF" "128;7,7;FFFFFFFF"
    "256;7,7;00000000" "256;8,8;808080FF" "256;13,13;808080FF" "256;14,14;FFFFFFFF"
)
for size in 16 22 24 32 48 64 128 256; do
    icon=$ROOT/usr/share/icons/hicolor/${size}x$size/apps/orvel.png
    [[ -s "$icon" ]] || fail "the package lacks the ${size}-pixel icon"
    [[ $(identify -format '%wx%h' "$icon") == "${size}x$size" ]] || fail "the ${size}-pixel icon is $(identify -format '%wx%h' "$icon")"
done
for p in "${pixels[@]}"; do
    IFS=';' read -r size at colour <<<"$p"
    seen=$(convert "$ROOT/usr/share/icons/hicolor/${size}x$size/apps/orvel.png" -format "%[hex:p{$at}]" info:)
    [[ ${#seen} -eq 6 ]] && seen+=FF
    [[ "$seen" == "$colour" ]] || fail "the ${size}-pixel icon has $seen at $at, expected $colour"
done

desktop-file-validate "$ROOT/usr/share/applications/orvel.desktop" || fail "the desktop entry is not valid"
grep -q '^StartupNotify=false$' "$ROOT/usr/share/applications/orvel.desktop" || fail "StartupNotify is not false"

# The manual page: compressed without a name or time in its header, read without warnings,
# the page of orvel-session too, and listing every option the help lists.
gzip -t "$man/orvel.1.gz" || fail "orvel.1.gz is not sound"
[[ $(od -An -tx1 -j3 -N5 "$man/orvel.1.gz" | tr -d ' ') == 0000000000 ]] ||
    fail "orvel.1.gz keeps a file name or time stamp in its header"
[[ $(readlink "$man/orvel-session.1.gz") == orvel.1.gz ]] || fail "orvel-session's manual page is not orvel's"
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man/orvel.1.gz" 2>&1 >/dev/null || true)
[[ -z "$warnings" ]] || fail "the manual page has warnings: $warnings"
page=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$man/orvel.1.gz" 2>/dev/null)
usage=$(env -u DISPLAY "$ROOT/usr/bin/orvel" --help | head -n 1)
[[ "$page" == *"${usage#usage: }"* ]] || fail "the manual page lacks the synopsis ${usage#usage: }"
for option in $(env -u DISPLAY "$ROOT/usr/bin/orvel" --help | awk '/^  --/ {print $1}'); do
    grep -q -- "^ *$option\\b" <<<"$page" || fail "the manual page does not describe $option"
done

# The copyright file: Debian's machine-readable form, holding LICENSE's holder and text.
license=$here/../../LICENSE
head -n 1 "$doc/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
    fail "the copyright file is not in the machine-readable form"
holder=$(sed -n 's/^Copyright (c) //p' "$license")
grep -qx "Copyright: $holder" "$doc/copyright" || fail "the copyright file lacks \"Copyright: $holder\""
body=$(sed -n '/^Copyright (c)/,$p' "$license" | tail -n +3 | sed 's/^$/./; s/^/ /')
[[ "$(tail -n "$(wc -l <<<"$body")" "$doc/copyright")" == "$body" ]] || fail "the copyright file does not end with LICENSE's text"
[[ $(zcat "$doc/changelog.gz" | head -n 1) == "orvel ($(dpkg-deb -f "$deb" Version)) "* ]] ||
    fail "the changelog's first entry is not the package's version"

# orvel-session alone, beside a stand-in orvel that tells where it runs and with what:
# XDG_CONFIG_HOME when it is absolute, else ~/.config; started by a relative path.
# name; environment; arguments; the stand-in's answer
stand_in=$WORK/session/bin
mkdir -p "$stand_in"
cp "$ROOT/usr/bin/orvel-session" "$stand_in/"
printf '#!/bin/sh\necho "$(pwd) [$*]"\n' >"$stand_in/orvel"
chmod +x "$stand_in/orvel"
sessions=(
    "configuration folder;XDG_CONFIG_HOME=$WORK/session/config HOME=$WORK/session/home;;$WORK/session/config/orvel []"
    "no configuration folder;HOME=$WORK/session/home;;$WORK/session/home/.config/orvel []"
    "a relative one;XDG_CONFIG_HOME=config HOME=$WORK/session/home;;$WORK/session/home/.config/orvel []"
    "arguments;XDG_CONFIG_HOME=$WORK/session/elsewhere;--version;$WORK/session [--version]"
)
for c in "${sessions[@]}"; do
    IFS=';' read -r name environment arguments expected <<<"$c"
    read -ra environment <<<"$environment"
    read -ra arguments <<<"$arguments"
    seen=$(cd "$WORK/session" && env -u XDG_CONFIG_HOME "${environment[@]}" bin/orvel-session "${arguments[@]}" 2>&1) ||
        fail "orvel-session ($name) failed: $seen"
    [[ "$seen" == "$expected" ]] || fail "orvel-session ($name): the bar ran as \"$seen\", expected \"$expected\""
done
[[ ! -e "$WORK/session/elsewhere" ]] || fail "orvel-session made a folder for a command line it handed on"
[[ $(stat -c %a "$WORK/session/config/orvel") == 700 ]] || fail "orvel-session's folder is not private"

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
note "package: lintian, files, icons, manual page, copyright, orvel-session and three launchers as expected"
