#!/usr/bin/env bash
# Draws every screen at 720 x 1280 and 1080 x 2400 with the screenshot scenarios and keeps the
# pictures in docs/screens/<width>x<height>/. The 720 x 1280 scenarios are tests too
# (tests/scenarios/); the 1080 x 2400 ones (tests/screenshots/) draw too slowly offscreen for the
# test suite and run only here (palette-reduced with pngquant when it is installed,
# so the committed set stays small). Run from the repository root after a build:
#   bash scripts/screenshots.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
root=$(pwd)
game="$build/wreckoning"
[ -x "$game" ] || { echo "screenshots: no game at $game (build first)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# scenario file : size
runs=(
  "tests/scenarios/shots/level-loop.scn:720x1280"
  "tests/scenarios/shots/between.scn:720x1280"
  "tests/scenarios/screens/run-dry-retry-once-then-weapon-trial.scn:720x1280"
  "tests/screenshots/level-loop-tall.scn:1080x2400"
  "tests/screenshots/between-tall.scn:1080x2400"
  "tests/screenshots/retry-tall.scn:1080x2400"
)
pids=()
for run in "${runs[@]}"; do
  scenario=${run%%:*}
  size=${run##*:}
  dir="$work/$(basename "$scenario" .scn)"
  mkdir -p "$dir"
  args=$(sed -n 's/^# args: *//p' "$scenario" | head -1)
  # shellcheck disable=SC2086
  (cd "$dir" && SDL_VIDEODRIVER=offscreen "$game" --headless --seed 1 --data-dir "$dir/data" $args \
     --scenario "$root/$scenario" > "$dir/log" 2>&1 && echo "$size" > "$dir/size") &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for dir in "$work"/*/; do
  if [ ! -f "$dir/size" ]; then
    echo "screenshots: $(basename "$dir") failed:" >&2
    grep -v '^state:' "$dir/log" | tail -5 >&2
    continue
  fi
  out="$root/docs/screens/$(cat "$dir/size")"
  mkdir -p "$out"
  for png in "$dir"/*.png; do
    if command -v pngquant > /dev/null; then
      pngquant --force --quality 60-90 --speed 1 --output "$out/$(basename "$png")" "$png"
    else
      cp "$png" "$out/"
    fi
  done
done
du -sh "$root/docs/screens"
exit $status
