#!/usr/bin/env bash
# Soak: the autoplayer plays the real game through its screens for LEVELS levels (default 200)
# from a new save, headless, in the AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan,
# made as scripts/test.sh --sanitize makes it), and passes when
#   - the run clears every level and exits 0: no sanitizer error, no leak at exit;
#   - memory does not grow over the run: the peak resident memory within the 10-level window that
#     ends at the last level is within 5 % of the peak within the window that ends at level 20
#     (checked when the run goes past level 20). A one-off spike earlier in the run is not growth;
#     the whole-run peak (VmHWM) and the resident set (VmRSS) are shown beside it, and the whole-run
#     peak is compared too, for information.
# The bot restarts the kernel's peak after each level, so it prints each level's own peak (with the
# level's model and weapon; in this build also the live heap as the game asked for it) and, every
# 10 levels, the run's peak, the resident set and the window's peak.
#   scripts/soak.sh [LEVELS] [--no-build]     --no-build: use build-asan as it is
# The run's output, the memory table (memory.txt) and the per-level peaks (levels.txt) go to
# build-asan/soak/.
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
# The sanitizer keeps freed memory in a quarantine before it hands it out again, to catch a use
# after free. Under this build the resident set depends on that quarantine far more than on the
# game: the game's live heap stays flat from level 15 on (the "heap" column), while the
# allocator's holding follows whichever block sizes the last freed megabytes happened to be, and
# its high-water mark per block size creeps up for a hundred levels or more. Measured over 200
# levels (the highest 10-level window peak after level 20 against the window ending at level 20):
# 16 MB quarantine +7 to +8 %, 8 MB +3 %, 4 MB +2 %; the default 256 MB fills for 70 levels. 4 MB
# still holds the last second or two of play's frees, so a use of memory freed shortly before is
# caught; the unit and scenario runs (scripts/test.sh) keep the default quarantine.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=4:intercept_tls_get_addr=0 # see scripts/test.sh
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

# levels, whole-run VmHWM, VmRSS, the window's peak ("-" where the peak cannot be restarted), the
# live heap and the sanitizer allocator's holding at the window's end (kB)
grep '^bot: memory after' "$log" | awk '{
    sub(/^bot: memory after /, ""); sub(/ levels:/, ""); gsub(/ kB/, ""); sub(/window peak=/, "window=")
    delete f
    f["window"] = "-"; f["heap"] = "-"; f["allocator"] = "-"
    for (i = 2; i <= NF; ++i) { split($i, kv, "="); if (kv[2] ~ /^[0-9]+$/) f[kv[1]] = kv[2] }
    print $1, f["VmHWM"], f["VmRSS"], f["window"], f["heap"], f["allocator"]
  }' >"$out/memory.txt" || true
# run, level, model, weapon, result, the level's peak, VmRSS [, live heap peak, live heap, allocator] (kB)
grep '^bot: memory of level=' "$log" | awk '{
    sub(/^bot: memory of /, ""); gsub(/ kB/, ""); sub(/heap peak=/, "heappeak="); sub(/:/, "")
    delete f
    for (i = 1; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] }
    line = NR " " f["level"] " " f["model"] " " f["weapon"] " " f["run"] " " f["peak"] " " f["VmRSS"]
    if ("heap" in f) line = line " " f["heappeak"] " " f["heap"] " " f["allocator"]
    print line
  }' >"$out/levels.txt" || true
echo "levels  VmHWM kB  VmRSS kB  window peak kB  live heap kB  allocator kB"
awk '{ printf "%6d  %8d  %8d  %14s  %12s  %12s\n", $1, $2, $3, $4, $5, $6 }' "$out/memory.txt"
if [ -s "$out/levels.txt" ]; then
  echo "the five highest level peaks (run, level, model, weapon, peak kB):"
  # awk reads the whole sorted list: a reader that stops early would end sort with a broken pipe,
  # which ends this script (pipefail) before its checks.
  sort -k6,6nr "$out/levels.txt" | awk 'NR <= 5 { printf "  run %d  level %d  %s  %s  %d\n", $1, $2, $3, $4, $6 }'
fi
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
percent() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.1f", (b - a) * 100 / a }'; }
if [ "$levels" -gt 20 ] && [ "$fail" -eq 0 ]; then
  read -r _ run20 _ window20 _ < <(awk '$1 == 20' "$out/memory.txt") || true
  read -r lastLevel runLast _ windowLast _ < <(tail -1 "$out/memory.txt") || true
  if [ -z "${run20:-}" ] || [ -z "${runLast:-}" ]; then
    echo "soak: no memory figures for level 20 and the end" >&2
    fail=1
  elif [ "$window20" = "-" ] || [ "$windowLast" = "-" ]; then
    echo "soak: the peak cannot be restarted here, so there are no window peaks: the check falls back on the whole-run peak"
    if [ $(( runLast * 100 )) -gt $(( run20 * 105 )) ]; then
      echo "soak: the whole-run peak grew from $run20 kB (level 20) to $runLast kB (level $lastLevel), more than 5 %" >&2
      fail=1
    fi
    echo "soak: whole-run peak $run20 kB at level 20, $runLast kB at level $lastLevel ($(percent "$run20" "$runLast") %)"
  else
    if [ $(( windowLast * 100 )) -gt $(( window20 * 105 )) ]; then
      echo "soak: memory grew: the peak of the window ending at level $lastLevel is $windowLast kB, more than 5 % over the $window20 kB of the window ending at level 20" >&2
      fail=1
    else
      echo "soak: window peak $window20 kB at level 20, $windowLast kB at level $lastLevel ($(percent "$window20" "$windowLast") %)"
    fi
    within="within"
    [ $(( runLast * 100 )) -gt $(( run20 * 105 )) ] && within="not within"
    echo "soak: whole-run peak $run20 kB at level 20, $runLast kB at level $lastLevel ($(percent "$run20" "$runLast") %, $within 5 %)"
  fi
fi
[ "$fail" -eq 0 ] && echo "soak: passed"
exit "$fail"
