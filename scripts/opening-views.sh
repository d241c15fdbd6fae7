#!/usr/bin/env bash
# Screenshots of every level's opening view through the real start-up (main screen, the test
# menu's Model/MODEL to pick the level, start), offscreen at 720 x 1280 and 1080 x 2400, and one
# contact sheet per size (needs imagemagick's montage).
#   bash scripts/opening-views.sh [OUT_DIR]     (default build/opening-views; the committed sheets
#   are docs/opening-views/)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="$root/build/wreckoning"
out="${1:-$root/build/opening-views}"
mkdir -p "$out"
for size in "720 1280" "1080 2400"; do
  name="${size/ /x}"
  for level in $(seq 0 11); do
    work="$out/data-$name-$level"
    rm -rf "$work" && mkdir -p "$work"
    shot="$out/level-$((level + 1))-$name.png"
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
    # shellcheck disable=SC2086
    SDL_VIDEODRIVER=offscreen "$game" --offscreen --seed 1 --data-dir "$work" --size $size --scenario "$work/view.scn" > "$work/log.txt" 2>&1 ||
      { echo "level $((level + 1)) at $name failed: $work/log.txt"; exit 1; }
    rm -rf "$work"
  done
  montage $(for l in $(seq 1 12); do echo "$out/level-$l-$name.png"; done) -tile 6x2 -geometry 180x+4+4 \
    -title "Opening views, $name" -depth 8 -colors 256 "PNG8:$out/contact-$name.png"
  echo "wrote $out/contact-$name.png"
done
