#!/usr/bin/env bash
# Screenshots of every level's opening view through the real start-up (main screen, the test
# menu's Model/MODEL to pick the level, start), offscreen at 720 x 1280 and 1080 x 2400, and one
# contact sheet per size (needs imagemagick's montage).
#   bash scripts/opening-views.sh [OUT_DIR]     (default build/opening-views; the committed sheets
#   are docs/opening-views/; JOBS=N runs N levels at once, default 6)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$root/build/wreckoning"
out="${1:-$root/build/opening-views}"
mkdir -p "$out"
# One level per structure file (assets/Source/Structures/ModelNN.json).
levels=$(ls "$root"/assets/Source/Structures/Model*.json | wc -l)
jobs="${JOBS:-6}"
# One level's opening view at one size: LEVEL (0-based) SIZE_NAME W H.
view() {
  local level=$1 name=$2 w=$3 h=$4
  local work="$out/data-$name-$level"
  rm -rf "$work" && mkdir -p "$work"
  local shot="$out/level-$((level + 1))-$name.png"
  cat > "$work/view.scn" <<SCN
until stack == ["MainUI"] max 5
menu Model/MODEL $level
until stack == ["MainUI"] max 5
seconds 0.5
tap MainUI.m_tapToStart
until status == PLAYING max 5
frames 1
expect player.aimOnModel == true
expect player.framing.inside == true
expect player.framing.hintClear == true
seconds 0.6
screenshot $shot
SCN
  SDL_VIDEODRIVER=offscreen "$game" --offscreen --seed 1 --data-dir "$work" --size "$w" "$h" --scenario "$work/view.scn" > "$work/log.txt" 2>&1 ||
    { echo "level $((level + 1)) at $name failed: $work/log.txt"; return 1; }
  rm -rf "$work"
}
export -f view
export out game
for size in "720 1280" "1080 2400"; do
  name="${size/ /x}"
  # shellcheck disable=SC2086
  seq 0 $((levels - 1)) | xargs -P "$jobs" -I{} bash -c "view {} $name $size"
  # Thumbnails first: sixty full-size shots at once are more than montage's memory limits allow.
  for l in $(seq 1 "$levels"); do convert "$out/level-$l-$name.png" -resize 140x "$out/thumb-$l-$name.png"; done
  montage $(for l in $(seq 1 "$levels"); do echo "$out/thumb-$l-$name.png"; done) -tile 10x -geometry 140x+3+3 \
    -title "Opening views, $name" -depth 8 -colors 256 "PNG8:$out/contact-$name.png"
  rm -f "$out"/thumb-*-"$name".png
  echo "wrote $out/contact-$name.png"
done
