#!/usr/bin/env bash
# Installs whatever is missing, builds everything and runs every test; then the tests again
# under the sanitizers, a whole run of the bar under valgrind, and each fuzz target over its
# saved corpus. With --configure it configures the build directory and stops.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVEL_BUILD_DIR:-$top/build}

# The tests and benchmarks are named on: a build directory that run.sh configured has them
# off in its cache, and would otherwise build and run nothing.
configure() {
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_WERROR=ON \
    -DORVEL_TESTS=ON -DORVEL_BENCH=ON
}
if [[ ${1:-} == --configure ]]; then
  configure
  exit 0
fi

bash "$top/scripts/install-deps.sh"
configure
cmake --build "$build"
# Most tests wait on servers and timers more than they compute: twice as many as there are
# cores keep them busy, up to 8.
jobs=$((2 * $(nproc)))
[ "$jobs" -gt 8 ] && jobs=8
(cd "$build" && ctest --output-on-failure --no-tests=error -j "$jobs" --timeout 600)

ORVEL_SANITIZE_BUILD_DIR=$build bash "$top/scripts/sanitizers.sh"
ORVEL_BUILD_DIR=$build bash "$top/scripts/memcheck.sh"
ORVEL_FUZZ_BUILD_DIR=$build-fuzz bash "$top/scripts/fuzz.sh" --replay
