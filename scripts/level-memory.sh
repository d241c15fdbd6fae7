#!/usr/bin/env bash
# The peak memory (largest resident set, as /usr/bin/time's %M reports it) of an offscreen level
# played while firing on two cores, with its frame times; exits 1 when the peak is over the budget.
#   scripts/level-memory.sh [LEVEL [BUDGET_KB]]
# LEVEL is the sandbox index (default 11: level 12), BUDGET_KB defaults to 204800 (200 MB). Uses the
# release build (build/wreckoning) and a scratch data directory in build/level-memory/. The figure
# moves by a few megabytes from run to run with how the frames fall; on a shared machine, compare
# two builds run side by side rather than against an old figure.
set -euo pipefail
cd "$(dirname "$0")/.."
level=${1:-11}
budget=${2:-204800}
work=$PWD/build/level-memory
rm -rf "$work"
mkdir -p "$work"
/usr/bin/time -f "peak %M" -o "$work/time.txt" taskset -c 0,1 ./build/wreckoning --offscreen --data-dir "$work/data" \
  --sandbox "$level" --render-scale 1 --frame-times --scenario bench/scenarios/level11-firing.scn 2>&1 | grep "^frame-times: [0-9]* frames\|^frame-times: playing"
peak=$(awk '/^peak/ {print $2}' "$work/time.txt")
echo "level-memory: level=$((level + 1)) peak=${peak} kB budget=${budget} kB"
[ "$peak" -le "$budget" ]
