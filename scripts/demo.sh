#!/usr/bin/env bash
# Plays a short demo offscreen (no display needed): the autoplayer takes the first level of a new
# save from the main screen to the result popup (tests/scenarios/demo/first-level.scn), and the
# screenshots of its key moments and a short report go into one folder:
#   scripts/demo.sh [FOLDER]        default: demo/ in the repository (made anew)
# Needs the game built in build/ (scripts/run.sh builds it).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-$root/demo}
scenario=$root/tests/scenarios/demo/first-level.scn
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

status=0
(cd "$out" && SDL_VIDEODRIVER=offscreen "$root/build/wreckoning" --headless --offscreen --seed 1 --bot 1 \
   --data-dir "$data" --scenario "$scenario") >"$out/run.log" 2>&1 || status=$?

{
  echo "# Wreckoning demo"
  echo
  echo "The autoplayer played the first level of a new save offscreen (SDL's offscreen driver),"
  echo "through the real start-up: main screen, a tap on start, the level, the result popup."
  echo
  echo "- run: \`build/wreckoning --headless --offscreen --seed 1 --bot 1 --scenario tests/scenarios/demo/first-level.scn\`"
  echo "- exit status: $status"
  grep -m1 '^bot: level=' "$out/run.log" | sed 's/^bot: /- level: /' || echo "- level: (no result line; see run.log)"
  grep -o '"user":{[^}]*}' "$out/run.log" | tail -1 | sed 's/^/- save afterwards: /' || true
  echo
  echo "Screenshots (720 x 1280):"
  for shot in "$out"/*.png; do
    [ -e "$shot" ] && echo "- $(basename "$shot")"
  done
  echo
  echo "The whole output is in run.log."
} >"$out/report.md"

if [ "$status" -ne 0 ]; then
  echo "wreckoning: the demo did not finish (exit status $status); see $out/run.log" >&2
  exit "$status"
fi
echo "wreckoning: the demo's screenshots and report are in $out (report.md)"
