#!/usr/bin/env bash
# The README's two commands in their order, run.sh and then test.sh, on one build directory:
# run.sh leaves the tests off in its cache, and test.sh must turn them on again, or its ctest
# runs nothing. Only the configure step of each runs here; a build and a run of the suite
# would be the suite itself.
set -euo pipefail
top=${1:?usage: readme_order.sh SOURCE_DIR}
build=$(mktemp -d "${TMPDIR:-/tmp}/orvel-readme-order.XXXXXX")
trap 'rm -rf "$build"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# listed: the number of tests ctest knows of in the build directory.
listed() {
    (cd "$build" && ctest -N) | sed -n 's/^Total Tests: \([0-9]*\)$/\1/p'
}

ORVEL_BUILD_DIR=$build bash "$top/scripts/run.sh" --configure >"$build/run.log" 2>&1 ||
    fail "run.sh --configure: $(tail -n 20 "$build/run.log")"
echo "after run.sh: $(listed) tests"

ORVEL_BUILD_DIR=$build bash "$top/scripts/test.sh" --configure >"$build/test.log" 2>&1 ||
    fail "test.sh --configure: $(tail -n 20 "$build/test.log")"
grep -qx 'ORVEL_TESTS:BOOL=ON' "$build/CMakeCache.txt" ||
    fail "test.sh left $(grep '^ORVEL_TESTS:' "$build/CMakeCache.txt")"
count=$(listed)
((${count:-0} > 0)) || fail "after test.sh, ctest lists no tests"
echo "after test.sh: $count tests"
