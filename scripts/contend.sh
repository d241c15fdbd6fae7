#!/usr/bin/env bash
# Two games contending for one data directory, killed and restarted: ROUNDS rounds (default 50) of
#   - a game that earns a coin every few frames and prints each total once it is saved, and a
#     second game started on the same folder a moment later; exactly one of them may run, the
#     other must say another game is using the folder and exit 1;
#   - the running one killed (SIGKILL) at a random moment;
#   - a check run: the save must load, and hold at least the last total a game printed as saved.
# Passes when every round holds. Uses the release build (build/wreckoning); output in build/contend/.
#   scripts/contend.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-50}
game=$PWD/build/wreckoning
work=$PWD/build/contend
rm -rf "$work"
mkdir -p "$work/data"

{
  echo "until status == READY max 20"
  for _ in $(seq 1500); do
    echo "menu User/SetCoin 1"
    echo "print user.coin"
    echo "frames 4"
  done
} > "$work/earn.scn"
printf 'until status == READY max 20\nprint user.coin\nquit\n' > "$work/check.scn"

run() { # NAME SCENARIO: starts a game in the background, line-buffered output in NAME.txt
  stdbuf -oL -eL "$game" --headless --seed 1 --test-menu --data-dir "$work/data" --scenario "$2" > "$work/$1.txt" 2>&1 &
}
last_number() { grep -E '^[0-9]+$' "$1" | tail -1 || true; }

saved=0
for round in $(seq "$rounds"); do
  run first "$work/earn.scn"
  first=$!
  sleep "0.$((RANDOM % 3 + 1))"
  run second "$work/earn.scn"
  second=$!
  # One of the two must be refused (within 10 s, on a loaded machine) and exit 1.
  loser=""
  for _ in $(seq 200); do
    for pid in $first $second; do
      if ! kill -0 "$pid" 2> /dev/null || [ "$(ps -o stat= -p "$pid" | cut -c1)" = Z ]; then
        status=0
        wait "$pid" || status=$?
        loser="$pid:$status"
        break 2
      fi
    done
    sleep 0.05
  done
  refused=$(cat "$work/first.txt" "$work/second.txt" | grep -c "another game is using the data directory" || true)
  if [ "${loser##*:}" != 1 ] || [ "$refused" -ne 1 ]; then
    echo "round $round: no game was refused (first to end: ${loser:-none}, refusals: $refused)" >&2
    exit 1
  fi
  sleep "$((RANDOM % 2)).$((RANDOM % 10))"
  for pid in $first $second; do kill -KILL "$pid" 2> /dev/null || true; done
  for pid in $first $second; do wait "$pid" 2> /dev/null || true; done
  for name in first second; do
    n=$(last_number "$work/$name.txt")
    if [ -n "$n" ] && [ "$n" -gt "$saved" ]; then saved=$n; fi
  done
  status=0
  "$game" --headless --seed 1 --data-dir "$work/data" --scenario "$work/check.scn" > "$work/check.txt" 2>&1 || status=$?
  stored=$(last_number "$work/check.txt")
  if [ "$status" -ne 0 ] || [ -z "$stored" ] || [ "$stored" -lt "$saved" ]; then
    echo "round $round: the save holds ${stored:-nothing} (exit $status), a game had printed $saved as saved" >&2
    cat "$work/check.txt" >&2
    exit 1
  fi
  saved=$stored
  echo "round $round: one game ran, one was refused; the save loads with $stored coins"
done
echo "contend: $rounds rounds, the save always loaded and kept every total printed as saved ($saved coins)"
