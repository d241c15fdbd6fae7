#!/usr/bin/env bash
# Builds Wreckoning for the browser (WebAssembly) and serves it.
#   scripts/web.sh            install what is missing, build the libraries and the game, serve on :8080
#   scripts/web.sh --build    the same without serving (tests and CI)
#   scripts/web.sh --deps     only the libraries
# The libraries are Debian 12's own source packages, built with the emscripten toolchain into a cache
# outside the checkout, one folder per package and version:
#   ${WRECKONING_WEB_CACHE:-~/.cache/wreckoning-web}/<package>-<version>/{include,lib}
# The game goes to build-web/ (build-web/dist holds the page as it is served).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cache="${WRECKONING_WEB_CACHE:-$HOME/.cache/wreckoning-web}"
jobs="${WRECKONING_WEB_JOBS:-6}"
mode="${1:-serve}"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# --- toolchain -----------------------------------------------------------------------------------
tools=(emscripten chromium nodejs npm dpkg-dev tcl gzip python3
  nlohmann-json3-dev libglm-dev libstb-dev cmake ninja-build)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# nodejs from another archive may already provide npm.
if [ ${#missing[@]} -gt 0 ] && command -v npm >/dev/null; then
  missing=("${missing[@]/npm}")
fi
missing=($(printf '%s\n' "${missing[@]}" | grep -v '^$' || true))
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Debian's emscripten runs its JavaScript tools with Debian's node modules (acorn).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
mkdir -p "$cache/src"

# --- source packages -----------------------------------------------------------------------------
src_list=/etc/apt/sources.list.d/wreckoning-src.sources
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ /etc/apt/sources.list; then
  $SUDO tee "$src_list" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $SUDO apt-get update -qq
fi

# src_version PKG: the version of the source package Debian ships now.
src_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1
}

# unpack PKG VERSION: the upstream tree of a Debian source package, fresh under $cache/src/PKG-VERSION.
unpack() {
  local pkg="$1" ver="$2" up="${2%%-*}" dir="$cache/src/$1-$2"
  up="${up#*:}"
  if ! ls "$cache/src/${pkg}_${up}".orig.tar.* >/dev/null 2>&1; then
    (cd "$cache/src" && apt-get source -qq --download-only "$pkg=$ver")
  fi
  rm -rf "$dir" && mkdir -p "$dir"
  tar -xf "$(ls "$cache/src/${pkg}_${up}".orig.tar.* | grep -v '\.asc$' | grep -v 'orig-' | head -1)" \
    -C "$dir" --strip-components=1
  echo "$dir"
}

# Each library lands in $cache/<pkg>-<version>; a finished one has a .done stamp. They build side by
# side (each with $jobs jobs of its own compiler runs are short, the configure steps are serial).
declare -A prefix
build_one() {
  local pkg="$1" ver="$2" out="$3" dir log="$3/build.log"
  rm -rf "$out" && mkdir -p "$out"
  dir="$(unpack "$pkg" "$ver")"
  set +e
  ( set -e; cd "$dir"; "build_$pkg" "$out" ) >"$log" 2>&1
  local rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    tail -40 "$log" >&2
    echo "web.sh: building $pkg $ver failed (log: $log)" >&2
    return 1
  fi
  rm -rf "$dir"
  touch "$out/.done"
  echo "web.sh: built $pkg $ver"
}

build_libsdl2() {
  # SDL's own browser back end: WebGL 2 through the canvas, touch and mouse events, WebAudio.
  emcmake cmake -S . -B b -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$1" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
  cmake --build b -j "$jobs"
  cmake --install b
}

build_bullet() {
  emcmake cmake -S . -B b -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$1" \
    -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
    -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DBULLET2_MULTITHREADING=OFF
  cmake --build b -j "$jobs"
  cmake --install b
}

build_sqlite3() {
  # The single-file form of the library is generated on the host (tclsh), then compiled for the browser.
  mkdir -p b && cd b
  ../configure --disable-tcl --disable-readline >/dev/null
  make -j "$jobs" sqlite3.c
  emcc -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
    -DSQLITE_DEFAULT_MEMSTATUS=0
  mkdir -p "$1/lib" "$1/include"
  emar rcs "$1/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$1/include/"
}

build_pugixml() {
  emcmake cmake -S . -B b -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$1" \
    -DBUILD_SHARED_LIBS=OFF -DPUGIXML_BUILD_TESTS=OFF
  cmake --build b -j "$jobs"
  cmake --install b
}

build_openssl() {
  # Only libcrypto (AES-256-GCM, SHA-256, random numbers), in portable C.
  emconfigure ./Configure linux-generic32 no-asm no-threads no-shared no-dso no-engine no-tests \
    no-sock no-ui-console no-afalgeng no-async no-secure-memory -static \
    --prefix="$1" --libdir=lib CC=emcc AR=emar RANLIB=emranlib
  # emconfigure sets CROSS_COMPILE-free tools; keep the Makefile's names plain.
  sed -i 's|^CROSS_COMPILE=.*|CROSS_COMPILE=|' Makefile
  emmake make -j "$jobs" build_generated
  emmake make -j "$jobs" libcrypto.a
  mkdir -p "$1/lib" "$1/include"
  cp libcrypto.a "$1/lib/"
  cp -r include/openssl "$1/include/"
}

# Header-only libraries are the same files the desktop build uses, copied into one folder so the
# browser build does not search the host's system headers.
headers="$cache/headers"
if [ ! -f "$headers/.done" ]; then
  rm -rf "$headers" && mkdir -p "$headers"
  cp -r /usr/include/nlohmann /usr/include/glm /usr/include/stb "$headers/"
  cp -r /usr/share/pkgconfig/glm.pc "$headers/" 2>/dev/null || true
  touch "$headers/.done"
fi

packages=(libsdl2 bullet sqlite3 pugixml openssl)
if [ "$mode" = "--deps" ] && [ $# -gt 1 ]; then packages=("${@:2}"); fi
pids=()
for pkg in "${packages[@]}"; do
  ver="$(src_version "$pkg")"
  [ -n "$ver" ] || { echo "web.sh: no source package '$pkg' (is deb-src enabled?)" >&2; exit 1; }
  prefix[$pkg]="$cache/$pkg-$ver"
  if [ ! -f "${prefix[$pkg]}/.done" ]; then
    echo "web.sh: building $pkg $ver for the browser"
    build_one "$pkg" "$ver" "${prefix[$pkg]}" &
    pids+=($!)
  fi
done
for pid in "${pids[@]}"; do
  wait "$pid" || { echo "web.sh: a library did not build" >&2; exit 1; }
done
[ "$mode" = "--deps" ] && exit 0

# --- the game ------------------------------------------------------------------------------------
emcmake cmake -S "$here" -B "$here/build-web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DWRECKONING_WERROR=ON -DWRECKONING_TESTS=OFF -DWRECKONING_BENCH=OFF \
  -DWRECKONING_WEB_HEADERS="$headers" \
  -DWRECKONING_WEB_SDL2="${prefix[libsdl2]}" -DWRECKONING_WEB_BULLET="${prefix[bullet]}" \
  -DWRECKONING_WEB_SQLITE3="${prefix[sqlite3]}" -DWRECKONING_WEB_PUGIXML="${prefix[pugixml]}" \
  -DWRECKONING_WEB_OPENSSL="${prefix[openssl]}" >/dev/null
cmake --build "$here/build-web" -j "$jobs"

[ "$mode" = "--build" ] && exit 0
echo "Wreckoning for the browser: http://127.0.0.1:8080/"
exec python3 "$here/tests/web/serve.py" "$here/build-web/dist" 8080
