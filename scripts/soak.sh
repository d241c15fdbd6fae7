#!/usr/bin/env bash
# Soak: the autoplayer plays the real game through its screens for LEVELS levels (default 200)
# from a new save, headless, in the AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan,
# made as scripts/test.sh --sanitize makes it), and passes when
#   - the run clears every level and exits 0: no sanitizer error, no leak at exit;
#   - the peak resident memory after the last level is within 5 % of the figure after level 20
#     (checked when the run goes past level 20; the bot prints VmHWM/VmRSS every 10 levels).
#   scripts/soak.sh [LEVELS] [--no-build]     --no-build: use build-asan as it is
# The run's output and the memory table go to build-asan/soak/.
set -euo pipefail
cd "$(dirname "$0")/.."
levels=200
build=1
for arg in "$@"; do
  case "$arg" in
    --no-build) build=0 ;;
    *[!0-9]* | "") echo "usage: scripts/soak.sh [LEVELS] [--no-build]" >&2; exit 2 ;;
    *) levels=$arg ;;
  esac
done
if [ "$levels" -lt 1 ]; then echo "soak: LEVELS must be 1 or more" >&2; exit 2; fi

if [ "$build" -eq 1 ]; then
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" -DWRECKONING_WERROR=ON \
    -DWRECKONING_SANITIZE=ON -DWRECKONING_BENCH=OFF >/dev/null
  cmake --build build-asan --target wreckoning
fi
# A 16 MB quarantine (the default is 256 MB) still catches a use of memory freed shortly before,
# and fills within the first levels: with the default one the resident set grows by the
# quarantine's filling for 70 levels and hides what the game itself keeps.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=16:intercept_tls_get_addr=0 # see scripts/test.sh
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

out=build-asan/soak
rm -rf "$out"
mkdir -p "$out/data"
log=$out/soak.log
echo "soak: $levels levels through the screens under ASan + UBSan (output in $log)"
status=0
start=$(date +%s)
./build-asan/wreckoning --headless --seed 1 --bot "$levels" --data-dir "$out/data" >"$log" 2>&1 || status=$?
seconds=$(( $(date +%s) - start ))

grep '^bot: memory after' "$log" | sed -E 's/^bot: memory after ([0-9]+) levels: VmHWM=([0-9]+) kB VmRSS=([0-9]+) kB/\1 \2 \3/' \
  >"$out/memory.txt" || true
echo "levels  VmHWM kB  VmRSS kB"
awk '{ printf "%6d  %8d  %8d\n", $1, $2, $3 }' "$out/memory.txt"
echo "soak: $(grep -c 'result=cleared' "$log" || true) levels cleared in $seconds s, exit status $status"

fail=0
if [ "$status" -ne 0 ]; then
  echo "soak: the run failed (exit status $status):" >&2
  grep -E 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|^bot: (stuck|gives up)|^error:' "$log" | head -20 >&2 || tail -20 "$log" >&2
  fail=1
elif ! grep -q "^bot: cleared $levels levels" "$log"; then
  echo "soak: the run did not clear $levels levels" >&2
  fail=1
fi
if grep -qE 'runtime error:|ERROR: (AddressSanitizer|LeakSanitizer)' "$log"; then
  echo "soak: the sanitizers reported errors (see $log)" >&2
  fail=1
fi
if [ "$levels" -gt 20 ] && [ "$fail" -eq 0 ]; then
  at20=$(awk '$1 == 20 { print $2 }' "$out/memory.txt")
  last=$(tail -1 "$out/memory.txt" | awk '{ print $2 }')
  lastLevel=$(tail -1 "$out/memory.txt" | awk '{ print $1 }')
  if [ -z "$at20" ] || [ -z "$last" ]; then
    echo "soak: no memory figures for level 20 and the end" >&2
    fail=1
  elif [ $(( last * 100 )) -gt $(( at20 * 105 )) ]; then
    echo "soak: peak memory grew from $at20 kB (level 20) to $last kB (level $lastLevel), more than 5 %" >&2
    fail=1
  else
    echo "soak: peak memory $at20 kB at level 20, $last kB at level $lastLevel ($(awk -v a="$at20" -v b="$last" 'BEGIN { printf "%+.1f", (b - a) * 100 / a }') %)"
  fi
fi
[ "$fail" -eq 0 ] && echo "soak: passed"
exit "$fail"
