#!/usr/bin/env bash
# Installs whatever is missing, builds everything and runs every test; then the tests again
# under the sanitizers, a whole run of the bar under valgrind, and each fuzz target over its
# saved corpus.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVEL_BUILD_DIR:-$top/build}

bash "$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_WERROR=ON
cmake --build "$build"
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 600)

ORVEL_SANITIZE_BUILD_DIR=$build bash "$top/scripts/sanitizers.sh"
ORVEL_BUILD_DIR=$build bash "$top/scripts/memcheck.sh"
ORVEL_FUZZ_BUILD_DIR=$build-fuzz bash "$top/scripts/fuzz.sh" --replay
