#!/usr/bin/env bash
# The bar's whole run on the headless screen under valgrind's memcheck: start-up, a minute
# of refreshes on the manual clock, the settings notebook opened and closed, a mailbox
# check against a scripted POP3 server on loopback, and the close. It fails on any invalid
# access or use of an undefined value, and on memory definitely lost.
#
#   scripts/memcheck.sh        (uses build/, building test_mail there)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVEL_BUILD_DIR:-$top/build}

# The test program it runs needs the tests on, whatever the build directory had cached.
if [[ -f "$build/CMakeCache.txt" ]]; then
    cmake -S "$top" -B "$build" -DORVEL_TESTS=ON >/dev/null
else
    cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_TESTS=ON >/dev/null
fi
cmake --build "$build" --target test_mail
export FONTCONFIG_FILE=$top/tests/support/fonts.conf
export TZ=UTC
log=$build/memcheck.log
status=0
valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite \
    --errors-for-leak-kinds=definite --num-callers=30 --log-file="$log" \
    "$build/tests/test_mail" --gtest_filter='WholeRun.*' --gtest_brief=1 || status=$?
grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|still reachable|All heap blocks' "$log" |
    sed 's/^==[0-9]*== *//'
if [[ $status -ne 0 ]]; then
    echo "memcheck failed (status $status); the whole report is in $log"
    exit 1
fi
