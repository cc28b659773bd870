#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for a
# bounded time (seconds, default 60) over the checked-in seeds and the inputs
# kept from earlier failures. Inputs a run finds new go to build-fuzz/corpus/,
# never into the checked-in folders. A failing input is left in
# build-fuzz/artifacts/: once fixed, keep it under fuzz/regressions/<target>/.
# Inputs run up to 1 MiB, and any one taking over 10 s fails the run: a
# reading whose cost grows with the square of a line's length only shows on
# lines that long (the large seeds from make_seeds.sh start there).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
cmake -S fuzz -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --parallel "$(nproc)"

export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p build-fuzz/artifacts
for target in fuzz_lyrics fuzz_time_tags fuzz_audio fuzz_srt fuzz_webvtt; do
  name="${target#fuzz_}"
  scratch="build-fuzz/corpus/$name"
  mkdir -p "$scratch"
  seeds=("fuzz/corpus/$name")
  [[ -d "fuzz/regressions/$name" ]] && seeds+=("fuzz/regressions/$name")
  echo "== $target: ${seconds} s"
  if ! "build-fuzz/$target" -max_total_time="$seconds" -max_len=1048576 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/artifacts/$target-" "$scratch" "${seeds[@]}" \
      >"build-fuzz/$target.log" 2>&1; then
    tail -n 60 "build-fuzz/$target.log"
    echo "$target failed; the input is in build-fuzz/artifacts/" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "build-fuzz/$target.log" | sed 's/^/   /'
done
