#!/usr/bin/env bash
# Counts the save's commits as the disk sees them: runs a scenario headless under
#   strace -f -e trace=fdatasync,fsync,write
# and counts the fdatasync/fsync calls between the scenario's marks (each `print` of the scenario
# is one write to standard output). The scenario states what it expects in a line
#   # expect-syncs: N0 N1 ...
# the syncs between its first and second mark, second and third, and so on.
#   scripts/check-save-syncs.sh GAME SCENARIO WORKDIR
# Prints the counts; exit status 1 when they differ from the expected ones, 2 on a usage fault.
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 GAME SCENARIO WORKDIR" >&2
  exit 2
fi
game=$1 scenario=$2 work=$3
command -v strace >/dev/null || { echo "check-save-syncs: strace is not installed (Debian: strace)" >&2; exit 2; }
expected=$(sed -n 's/^# expect-syncs: *//p' "$scenario" | head -n 1)
if [ -z "$expected" ]; then
  echo "check-save-syncs: $scenario has no '# expect-syncs:' line" >&2
  exit 2
fi
rm -rf "$work"
mkdir -p "$work"
status=0
# The leak check of a sanitizer build cannot run under a tracer; the run is checked for leaks elsewhere.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
strace -f -qq -e trace=fdatasync,fsync,write -o "$work/trace.txt" \
  "$game" --headless --seed 1 --data-dir "$work/data" --scenario "$scenario" >"$work/out.txt" 2>"$work/err.txt" || status=$?
if [ "$status" -ne 0 ]; then
  echo "check-save-syncs: the scenario failed with status $status" >&2
  tail -n 20 "$work/out.txt" "$work/err.txt" >&2
  exit 1
fi
# Syncs between consecutive marks; before the first mark is start-up, after the last the exit.
counted=$(awk '
  /write\(1, / { if (marks > 0) printf "%s%d", (marks > 1 ? " " : ""), syncs; marks++; syncs = 0; next }
  /(fdatasync|fsync)\(/ { syncs++ }
  END { if (marks < 2) print "too-few-marks"; else print "" }
' "$work/trace.txt" | tr -d '\n')
echo "check-save-syncs: $(basename "$scenario"): syncs between the marks: $counted (expected $expected)"
if [ "$counted" != "$expected" ]; then
  echo "check-save-syncs: the save synced other than expected; trace in $work/trace.txt" >&2
  exit 1
fi
