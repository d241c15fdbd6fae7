#!/usr/bin/env bash
# Installs what is missing, builds the game with warnings as errors and runs every test.
#   scripts/test.sh             the normal build in build/
#   scripts/test.sh --sanitize  an AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/
# The normal run then builds the browser build and runs its tests in headless chromium
# (scripts/web-test.sh); WRECKONING_NO_WEB=1 leaves them out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
dir=build
flags=(-DCMAKE_BUILD_TYPE=Release -DWRECKONING_WERROR=ON -DWRECKONING_BENCH=OFF)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-asan
  # -g1: line tables for the sanitizers' stack traces, without the cost of full debug info.
  flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1" -DWRECKONING_WERROR=ON -DWRECKONING_SANITIZE=ON
         -DWRECKONING_BENCH=OFF)
  # intercept_tls_get_addr=0: the sanitizer runtime can misread a thread-local block of a library
  # loaded at run time (the GL driver) as an old glibc layout, depending only on where the heap
  # put it, and its leak check at exit then crashes reporting nothing.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}"
cmake --build "$dir"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
if [ "$dir" = build ] && [ -z "${WRECKONING_NO_WEB:-}" ]; then
  bash scripts/web-test.sh
fi
