#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it. Extra arguments go to the game.
# Without a display (neither DISPLAY nor WAYLAND_DISPLAY set, or SDL cannot open a window) it
# plays a short demo offscreen instead and says where its screenshots and report are
# (scripts/demo.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target wreckoning

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${SDL_VIDEODRIVER:-}" != offscreen ]; then
  echo "wreckoning: no display (DISPLAY and WAYLAND_DISPLAY are unset); playing a short demo offscreen instead, into demo/"
  exec bash scripts/demo.sh demo
fi

errors=$(mktemp)
trap 'rm -rf "$errors"' EXIT
# The game's errors go to the terminal as always, and a copy to $errors.
set +e
{ ./build/wreckoning "$@" 2>&1 1>&3 3>&- | tee "$errors" >&2 3>&-; } 3>&1
status=${PIPESTATUS[0]}
set -e
if [ "$status" -eq 2 ] && grep -q "cannot open a window" "$errors"; then
  echo "wreckoning: SDL cannot open a window here; playing a short demo offscreen instead, into demo/"
  bash scripts/demo.sh demo
  exit $?
fi
exit "$status"
