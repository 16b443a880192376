#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs them.
#   scripts/fuzz.sh [SECONDS] [TARGET...]   fuzz each target for SECONDS (default 60), keeping
#                                           what it finds new in fuzz/corpus/TARGET
#   scripts/fuzz.sh --replay [TARGET...]    run each input of the saved corpora once (CI)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${ORVEL_FUZZ_BUILD_DIR:-$top/build-fuzz}
all=(fuzz_config_sys fuzz_settings fuzz_pop3 fuzz_imap)

replay=0
seconds=60
if [[ ${1:-} == --replay ]]; then
  replay=1
  shift
elif [[ ${1:-} =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all[@]}")

# C too: the fuzzing flags reach every compile, the generated Wayland bindings' as well; the
# targets need no Wayland backend, so it is left out.
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVEL_FUZZ=ON \
  -DORVEL_WAYLAND=OFF -DORVEL_TESTS=OFF -DORVEL_BENCH=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}"

export LSAN_OPTIONS=suppressions=$top/fuzz/lsan.supp
export FONTCONFIG_FILE=$top/tests/support/fonts.conf
export TZ=UTC
status=0
for t in "${targets[@]}"; do
  corpus=$top/fuzz/corpus/$t
  mkdir -p "$corpus"
  if [[ $replay -eq 1 ]]; then
    # Each input once, by name (a directory would run each twice), on every core.
    echo "== $t: replaying $(ls "$corpus" | wc -l) inputs"
    log=$(mktemp)
    if find "$corpus" -type f -print0 | xargs -0 -r -n 64 -P "$(nproc)" "$build/fuzz/$t" >"$log" 2>&1; then
      # The runs share the log, so a line of one may begin in the middle of another's.
      echo "   $(grep -oE 'Executed [^ ]+ in [0-9]+ ms' "$log" | wc -l) executed"
    else
      grep -E -A 30 '^==[0-9]+==|ERROR|SUMMARY' "$log" | head -n 60
      status=1
    fi
    rm -f "$log"
  else
    echo "== $t: fuzzing for ${seconds}s"
    found=$(mktemp -d)
    # Findings go to $found whatever directory the target changes to. AddressSanitizer's
    # allocator keeps the memory that runs of many sizes leave mapped, so the limit is above
    # libFuzzer's 2 GB default.
    (cd "$found" && "$build/fuzz/$t" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="$found/" -print_final_stats=1 \
      "$found" "$corpus" 2>&1 | grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|==.*ERROR|SUMMARY)' ) || true
    if ls "$found"/crash-* "$found"/leak-* "$found"/timeout-* "$found"/oom-* >/dev/null 2>&1; then
      mkdir -p "$top/fuzz/findings/$t"
      mv "$found"/crash-* "$found"/leak-* "$found"/timeout-* "$found"/oom-* "$top/fuzz/findings/$t/" 2>/dev/null || true
      echo "$t: findings in fuzz/findings/$t"
      status=1
    fi
    # Keep only the inputs that add coverage.
    merged=$(mktemp -d)
    # A merge that finds its own program gone (a target that changes directory, a relative
    # path) ends "successfully" with nothing: an empty result counts as failed too.
    if "$build/fuzz/$t" -merge=1 -timeout=10 "$merged" "$corpus" "$found" >"$merged.log" 2>&1 &&
      [[ -n "$(ls -A "$merged")" ]]; then
      rm -rf "$corpus" && mv "$merged" "$corpus"
    else
      # A merge that stopped half-way keeps the old corpus, with the new inputs beside it.
      echo "$t: the merge failed (see $merged.log); new inputs added unmerged"
      cp "$found"/* "$corpus"/ 2>/dev/null || true
      rm -rf "$merged"
      status=1
    fi
    rm -rf "$found"
  fi
done
exit $status
