#!/usr/bin/env bash
# Counts the translation units of a built tree that include a header, directly or through others,
# from the build's dependency log (the tree must have been built with Ninja).
#   scripts/header-reach.sh [-v] [BUILD_DIR] HEADER...
#   scripts/header-reach.sh build nlohmann/json.hpp pugixml.hpp
# HEADER matches the end of an included file's path. -v also lists the translation units.
set -euo pipefail
cd "$(dirname "$0")/.."
list=0
if [ "${1:-}" = "-v" ]; then
  list=1
  shift
fi
dir=build
if [ $# -gt 0 ] && [ -d "$1" ]; then
  dir=$1
  shift
fi
if [ $# -eq 0 ]; then
  echo "usage: scripts/header-reach.sh [-v] [BUILD_DIR] HEADER..." >&2
  exit 2
fi
if [ ! -f "$dir/.ninja_deps" ]; then
  echo "header-reach.sh: $dir has no dependency log; build it with Ninja first" >&2
  exit 2
fi
deps=$(ninja -C "$dir" -t deps)
for header in "$@"; do
  # A block per object: "<object>: #deps N, ..." and then one indented line per file it read;
  # the first file is the translation unit's source.
  awk -v header="$header" -v list="$list" '
    function finish() {
      if (object != "") { total++; if (hit) { count++; if (list) print "  " source } }
    }
    /: #deps / { finish(); object = $1; source = ""; hit = 0; next }
    /^    / {
      file = $1
      if (source == "") source = file
      if (length(file) >= length(header) && substr(file, length(file) - length(header) + 1) == header &&
          (length(file) == length(header) || substr(file, length(file) - length(header), 1) == "/")) hit = 1
    }
    END { finish(); printf "%s: %d of %d translation units\n", header, count, total }
  ' <<<"$deps"
done
