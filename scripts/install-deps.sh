#!/usr/bin/env bash
# Installs every Debian 12 package the game needs to build, run and test. Run as root (or with sudo).
#   scripts/install-deps.sh          the game, its tests and benchmarks
#   scripts/install-deps.sh --fuzz   also the compiler of the fuzz targets (scripts/fuzz.sh)
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libpugixml-dev libsqlite3-dev libssl-dev libglm-dev libstb-dev
  libcurl4-openssl-dev libsdl2-dev libepoxy-dev libbullet-dev libegl-dev libgl1-mesa-dri libegl1-mesa libegl-mesa0
  fonts-dejavu-core glslang-tools xvfb xauth strace
  python3-matplotlib
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
