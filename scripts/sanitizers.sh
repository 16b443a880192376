#!/usr/bin/env bash
# The tests again under the sanitizers, each in a build directory of its own that compiles
# only what it runs:
#   address  AddressSanitizer with UndefinedBehaviorSanitizer: every headless and kernel test
#            program, then the bar itself in the scripts on a real X server and against a
#            real POP3 server
#   thread   ThreadSanitizer: the window system's tests and the mail check's tests
# and under both, the whole bar against hostile POP3 peers (tests/mail/hostile).
#
#   scripts/sanitizers.sh [address|thread]...   (both when none is named)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
base=${ORVEL_SANITIZE_BUILD_DIR:-$top/build}

address_programs=(test_base test_pm test_gpi test_display test_x11 test_dialogs test_controls test_kernel test_status
                  test_app test_mail hostile_peers)
address_x11=(orvel orvel_gallery xdnd_drop paint_watch pop_check drive_table strut_panel slow_fsync)
thread_programs=(test_pm test_mail hostile_peers)

export FONTCONFIG_FILE=$top/tests/support/fonts.conf
export TZ=UTC
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

# jobs: as many tests at once as test.sh runs: twice the cores, up to 8.
jobs() {
    local n
    n=$((2 * $(nproc)))
    echo $((n > 8 ? 8 : n))
}

configure() {
    cmake -S "$top" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_SANITIZE="$2" \
        -DORVEL_WERROR=ON -DORVEL_TESTS=ON -DORVEL_BENCH=OFF >/dev/null
}

# run_programs DIR PROGRAM...: each test program once, as a whole. A failing program's output
# is shown whole: with --gtest_brief it holds only the failures, and a sanitizer's report with
# its stacks is often longer than a screen.
run_programs() {
    local dir=$1 program status=0
    shift
    for program in "$@"; do
        if "$dir/tests/$program" --gtest_brief=1 >"$dir/$program.log" 2>&1; then
            echo "   $program: $(grep -E '^(\[  PASSED  \]|PASS$)' "$dir/$program.log")"
        else
            echo "   $program FAILED:"
            cat "$dir/$program.log"
            status=1
        fi
    done
    return $status
}

# run_ctest DIR ARGUMENTS...: the summary when every test passes; otherwise the whole log,
# with the output of each test that failed.
run_ctest() {
    local dir=$1 status=0
    shift
    (cd "$dir" && ctest --output-on-failure --no-tests=error "$@") >"$dir/ctest.log" 2>&1 || status=$?
    if ((status == 0)); then
        tail -n 3 "$dir/ctest.log"
    else
        cat "$dir/ctest.log"
    fi
    return $status
}

sanitize_address() {
    local dir=$base-asan
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer ($dir)"
    configure "$dir" address
    cmake --build "$dir" --target "${address_programs[@]}" "${address_x11[@]}"
    local status=0
    run_programs "$dir" "${address_programs[@]}" || status=1
    echo "   the bar on a real X server and against a real POP3 server:"
    run_ctest "$dir" -R '^(x11|pop3)\.' -j "$(jobs)" --timeout 600 || status=1
    return $status
}

sanitize_thread() {
    local dir=$base-tsan
    echo "== ThreadSanitizer ($dir)"
    configure "$dir" thread
    cmake --build "$dir" --target "${thread_programs[@]}"
    run_programs "$dir" "${thread_programs[@]}"
}

kinds=("$@")
[[ ${#kinds[@]} -gt 0 ]] || kinds=(address thread)
for kind in "${kinds[@]}"; do
    case $kind in
    address) sanitize_address ;;
    thread) sanitize_thread ;;
    *) echo "unknown sanitizer: $kind" >&2; exit 2 ;;
    esac
done
