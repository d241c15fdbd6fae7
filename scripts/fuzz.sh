#!/usr/bin/env bash
# Builds the fuzz targets (clang-14, libFuzzer + AddressSanitizer + UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each for SECONDS (default 30), several at once.
#   scripts/fuzz.sh [SECONDS] [TARGET...]     targets: model_asset model_sections template database
#                                             settings_xml save_stored save_record csv text_numbers scenario
#                                             resource_files
# Each target keeps its corpus in build-fuzz/corpus/TARGET (grown across runs) and starts from seeds
# made afresh from the repository's own files in build-fuzz/seeds/TARGET. A crashing, leaking or
# hanging input is kept in build-fuzz/crashes/TARGET/ and fails the script; the target's output is
# in build-fuzz/logs/TARGET.log. FUZZ_JOBS sets how many targets run at once (default: all).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=30
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
all=(model_asset model_sections template database settings_xml save_stored save_record csv text_numbers scenario resource_files)
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=("${all[@]}"); fi
for t in "${targets[@]}"; do
  if [[ ! " ${all[*]} " =~ " $t " ]]; then
    echo "fuzz.sh: unknown target '$t' (known: ${all[*]})" >&2
    exit 2
  fi
done
jobs=${FUZZ_JOBS:-${#targets[@]}}

bash scripts/install-deps.sh --fuzz
dir=build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" \
  -DWRECKONING_FUZZ=ON -DWRECKONING_WERROR=ON -DWRECKONING_TESTS=OFF -DWRECKONING_BENCH=OFF > /dev/null
cmake --build "$dir" --target "${targets[@]/#/fuzz_}"

# ----- seeds: copied or made from the repository's files -----
seed_files() { # TARGET FILE...: copies the files into the target's seed folder
  local target=$1
  shift
  for f in "$@"; do cp "$f" "$dir/seeds/$target/$(echo "${f#"$root"/}" | tr '/ ' '__')"; done
}
json_dict() { # TARGET FILE...: every quoted key of the files, as a libFuzzer dictionary
  local target=$1
  shift
  grep -ohE '"[A-Za-z_][A-Za-z0-9_.]*"' "$@" | sort -u | sed 's/"/\\"/g; s/.*/"&"/' > "$dir/dict/$target.dict"
}
make_seeds() {
  local t=$1
  rm -rf "$dir/seeds/$t"
  mkdir -p "$dir/seeds/$t" "$dir/dict"
  case $t in
    model_asset)
      seed_files "$t" $(find assets/Resources/Models tests/data/fracture -name '*.frac.bytes' -size -64k | sort) ;;
    model_sections | save_stored | save_record | resource_files)
      WRECKONING_FUZZ_WRITE_SEEDS="$dir/seeds/$t" "$dir/fuzz/fuzz_$t" > /dev/null 2>&1
      if [ "$t" = save_record ]; then json_dict "$t" "$dir/seeds/$t"/*; fi ;;
    template)
      mapfile -d '' files < <(find assets/Resources tests/data -name '*.json' -not -name '*.controller.json' \
        -not -path '*/Database/*' -not -path '*/database/*' -not -path '*/Settings/*' -print0 | sort -z)
      seed_files "$t" "${files[@]}"
      json_dict "$t" "${files[@]}" ;;
    database)
      seed_files "$t" assets/Resources/Database/GameDatabase.json tests/data/database/*.json
      json_dict "$t" "$dir/seeds/$t"/* ;;
    settings_xml)
      seed_files "$t" $(find assets tests/data -name '*.xml' | sort) ;;
    csv)
      # The game's tables as comma-separated text, one file per table, and a few quoting cases.
      python3 - "$dir/seeds/$t" assets/Resources/Database/GameDatabase.json <<'EOF'
import json, sys
out, db = sys.argv[1], json.load(open(sys.argv[2]))
def cell(v):
    v = str(v).lower() if isinstance(v, bool) else str(v)
    return '"' + v.replace('"', '""') + '"' if any(c in v for c in ',"\r\n') else v
for table in db["tables"]:
    names = [c["name"] for c in table["columns"]]
    lines = [",".join(names)] + [",".join(cell(r["values"][n]) for n in names) for r in table["rows"]]
    open(f"{out}/{table['name']}.csv", "w", newline="").write("\r\n".join(lines) + "\r\n")
open(f"{out}/quoting.csv", "w", newline="").write('a,"b,c","d""e"\r\n"line\r\nbreak",,\r\nlast,"x"')
EOF
      ;;
    text_numbers)
      # Every value of the settings documents and every number of the database, plus file URLs.
      local n=0
      for v in $(grep -ohE '>[^<]+<' assets/Resources/MXMLProperty/*.xml | tr -d '<>') \
               $(grep -ohE -- '-?[0-9]+(\.[0-9]+)?([eE][-+]?[0-9]+)?' assets/Resources/Database/GameDatabase.json | sort -u | head -40) \
               "  +12  " "-0" "3.4028235e38" "TRUE" "file:///usr/share/x" "C:/Games/x.bytes" "jar:file:///a!/b" \
               "https://example.invalid/p?id=3&a.b=x#top"; do
        n=$((n + 1))
        printf '%s' "$v" > "$dir/seeds/$t/value-$n"
      done ;;
    scenario)
      seed_files "$t" $(find tests/scenarios -name '*.scn' | sort) ;;
  esac
}

# ----- runs -----
run_target() {
  local t=$1
  local corpus="$dir/corpus/$t" crashes="$dir/crashes/$t" log="$dir/logs/$t.log"
  mkdir -p "$corpus" "$crashes" "$dir/logs"
  local options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1
                 -artifact_prefix="$crashes/")
  if [ -f "$dir/dict/$t.dict" ]; then options+=(-dict="$dir/dict/$t.dict"); fi
  # Inputs long enough to nest a record, a document or a template 100000 levels deep: the size
  # where unbounded readers once crashed. The other targets keep libFuzzer's own choice.
  case $t in
    save_record | save_stored | settings_xml | template | database | scenario) options+=(-max_len=262144) ;;
  esac
  local status=0
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$dir/fuzz/fuzz_$t" "${options[@]}" "$corpus" "$dir/seeds/$t" > "$log" 2>&1 || status=$?
  local runs
  runs=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | tail -1 | grep -oE '[0-9]+$' || true)
  local kept
  kept=$(grep -oE "Test unit written to [^ ]+" "$log" | tail -1 | sed 's/Test unit written to //' || true)
  if [ "$status" -eq 0 ]; then
    printf '%-15s %10s runs in %ss, no crash\n' "$t" "${runs:-?}" "$seconds"
  else
    printf '%-15s %10s runs, CRASHED (exit %s): input kept in %s, output in %s\n' "$t" "${runs:-?}" "$status" \
      "${kept:-$crashes}" "$log"
  fi
  echo "$status" > "$dir/logs/$t.status"
}

for t in "${targets[@]}"; do make_seeds "$t"; done
echo "fuzzing ${#targets[@]} target(s) for ${seconds}s each, $jobs at a time"
for t in "${targets[@]}"; do
  rm -f "$dir/logs/$t.status"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$t" &
done
wait
failed=0
for t in "${targets[@]}"; do
  if [ "$(cat "$dir/logs/$t.status" 2>/dev/null || echo 1)" != 0 ]; then failed=$((failed + 1)); fi
done
if [ "$failed" -ne 0 ]; then
  echo "fuzz.sh: $failed target(s) crashed" >&2
  exit 1
fi
