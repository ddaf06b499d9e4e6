#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, ASan+UBSan) and runs each fuzz_* for SECONDS (default 15)
# from its seed corpus in fuzz/corpus/<name>/ (read only; new inputs go to a scratch folder). A crash, leak,
# sanitizer report or time-out fails the run and leaves the input in build/fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-15}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p build/fuzz/artifacts
for bin in build/fuzz/bin/fuzz_*; do
  name=${bin##*/fuzz_}
  mkdir -p "$scratch/$name" "fuzz/corpus/$name"
  echo "fuzz: $name for ${seconds} s"
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/artifacts/$name-" "$scratch/$name" "fuzz/corpus/$name" >"$scratch/$name.log" 2>&1; then
    tail -n 60 "$scratch/$name.log"
    echo "fuzz: $name failed; the input is in build/fuzz/artifacts/" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$scratch/$name.log" | tr '\n' ' '
  echo
done
