#!/usr/bin/env bash
# Builds Orvel and starts the bar in the current directory (where it keeps orvel.cnf).
# Without a display it runs the bar on a private X server for a few seconds and saves a
# screenshot instead. With --configure it configures the build directory and stops.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVEL_BUILD_DIR:-$top/build}

if ! command -v cmake >/dev/null || ! command -v ninja >/dev/null || ! pkg-config --exists cairo x11 fontconfig 2>/dev/null; then
  bash "$top/scripts/install-deps.sh"
fi
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_TESTS=OFF -DORVEL_BENCH=OFF >/dev/null
[[ ${1:-} == --configure ]] && exit 0
cmake --build "$build" --target orvel

if [ -n "${DISPLAY:-}" ]; then
  exec "$build/orvel"
fi

command -v Xvfb >/dev/null || bash "$top/scripts/install-deps.sh"
# The server picks a free display itself and names it once it takes connections.
named=$(mktemp)
Xvfb -displayfd 3 -nolisten tcp -noreset -dpi 96 -screen 0 1024x768x24 3>"$named" >/dev/null 2>&1 &
xvfb=$!
trap 'kill ${bar:-} $xvfb 2>/dev/null || true; rm -f "$named"' EXIT
for _ in $(seq 100); do [[ "$(wc -l <"$named")" != 0 ]] && break; sleep 0.1; done
n=$(<"$named")
[[ -n "$n" ]] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$n" "$build/orvel" &
bar=$!
sleep "${ORVEL_SHOW_SECONDS:-4}"
shot=${ORVEL_SCREENSHOT:-$PWD/orvel-screenshot.png}
DISPLAY=":$n" import -window root "$shot"
kill -TERM $bar 2>/dev/null || true
wait $bar 2>/dev/null || true
echo "No display: the bar ran on a private X server; screenshot saved to $shot"
