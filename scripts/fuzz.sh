#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a while (seconds, default 20) on a
# corpus seeded from the shipped content, from the seeds kept in fuzz/corpus/<target>/ and from
# generated ones (nesting 1,000 and 200,000 levels deep, a 400-digit number).
# Usage: scripts/fuzz.sh [seconds] [target...]
# With FUZZ_RUNS=N each target runs N inputs from a fixed seed instead, so a run repeats exactly
# (CI uses this).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
seconds=${1:-20}
shift || true
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAIWA_FUZZ=ON \
  -DKAIWA_TESTS=OFF -DKAIWA_BENCH=OFF >/dev/null
targets=("$@")
[ ${#targets[@]} -eq 0 ] &&
  targets=(fuzz_data_file fuzz_data_checker fuzz_text fuzz_web_url fuzz_templates fuzz_settings)
# Nesting N levels deep: "$1" N times, then "$2", then "$3" N times.
nest() { python3 -c 'import sys; o, m, c, n = sys.argv[1:5]; sys.stdout.write(o * int(n) + m + c * int(n))' "$@"; }
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${targets[@]}"
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  if [ -d "fuzz/corpus/$t" ]; then cp fuzz/corpus/"$t"/* "$corpus/"; fi
  case "$t" in
    fuzz_data_file | fuzz_data_checker) cp content/server/Velmar/php/dataJson.txt "$corpus/shipped" ;;
    fuzz_text) printf '\x14%s' "今日は「いい天気」ですね。ちょっと、散歩しよう！" > "$corpus/japanese" ;;
    fuzz_web_url) printf '%s' "https://www.example.org/app?id=1" > "$corpus/link" ;;
    fuzz_templates)
      cp content/Resources/Prefabs/*.json content/Resources/Scenes/Main.json "$corpus/"
      # Just within the JSON parser's depth limit, and far beyond it.
      nest '{"name":"n","children":[' '{}' ']}' 1000 > "$corpus/deep_children"
      nest '[' '' ']' 200000 > "$corpus/deep_arrays" ;;
    fuzz_settings)
      cp content/settings.json "$corpus/shipped_file"
      nest '{"a":' '1' '}' 2000 > "$corpus/deep_objects"
      printf '{"seed":%s}' "$(printf '9%.0s' $(seq 400))" > "$corpus/huge_seed" ;;
  esac
  if [ -n "${FUZZ_RUNS:-}" ]; then
    limit=(-runs="$FUZZ_RUNS" -seed=1)
    echo "fuzz: $t for $FUZZ_RUNS inputs"
  else
    limit=(-max_total_time="$seconds")
    echo "fuzz: $t for ${seconds}s"
  fi
  if ! "$build/$t" "${limit[@]}" -max_len=262144 -artifact_prefix="$build/" "$corpus" >"$build/$t.log" 2>&1; then
    tail -n 30 "$build/$t.log"
    exit 1
  fi
  grep -E '^Done' "$build/$t.log" || true
done
