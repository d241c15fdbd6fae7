#!/usr/bin/env bash
# Records what the game plays in a window into a WAVE file and prints its levels.
#   scripts/record-sound.sh OUT.wav [game options...]
# for example
#   scripts/record-sound.sh shots.wav --sandbox 0 --scenario tests/window-sound/three-shots.scn
#   scripts/record-sound.sh busy.wav --sandbox 0 --bot 4 --weapon GUN0009
# The window opens on a virtual X display when there is no display (xvfb-run); SDL's disk audio
# driver writes the output (48 kHz stereo 32-bit float) and sox converts it and reports peak, RMS
# and the flat factor (above 0 when samples were clipped). Needs sox (and xvfb without a display).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  sed -n 2,10p "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
out=$1
shift
raw=$(mktemp --suffix=.raw)
data=$(mktemp -d)
trap 'rm -rf "$raw" "$data"' EXIT
run=(env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$raw" ./build/wreckoning --seed 1 --data-dir "$data" "$@")
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1000x1400x24" "${run[@]}" 2> >(grep -v "disk i/o audio driver\|Writing to file" >&2)
else
  "${run[@]}"
fi
sox -t raw -r 48000 -e floating-point -b 32 -c 2 "$raw" "$out"
echo "$out:"
sox "$out" -n stats 2>&1 | grep -E "Pk lev dB|RMS lev dB|Flat factor|Length s"
