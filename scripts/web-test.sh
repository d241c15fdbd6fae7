#!/usr/bin/env bash
# The browser build's tests: builds it (scripts/web.sh --build, with the libraries cached by
# version) and runs tests/web/run.js in Debian's chromium, headless. Needs the desktop game in
# build/ for the picture comparison (scripts/test.sh builds it first).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web.sh --build
export NODE_PATH=/usr/share/nodejs
# The stand-ins for what the browser's C++ library lacks, under node.
node build-web/web/stdcompat_tests.js
cd tests/web
# The pinned harness (package-lock.json); it drives the installed chromium and downloads no browser.
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error </dev/null
# Each test has a time of its own (run.js); the whole run has one more, in case the browser or the
# harness itself stops answering. Nothing here reads standard input.
set +e
timeout --kill-after=10 1200 node run.js --game ../../build/wreckoning </dev/null
status=$?
set -e
if [ $status -eq 124 ] || [ $status -eq 137 ]; then
  echo "web-test.sh: the browser tests did not finish in 20 minutes and were stopped" >&2
fi
exit $status
