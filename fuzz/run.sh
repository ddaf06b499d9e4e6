#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, ASan+UBSan) and runs each fuzz_* for SECONDS (default 15)
# from its seed corpus in fuzz/corpus/<name>/ (read only; new inputs go to a scratch folder). A crash, leak,
# sanitizer report or time-out fails the run and leaves the input in build/fuzz/artifacts/.
# GM_JOBS (default: all cores) bounds the build's jobs; up to 8 of them (fewer with GM_JOBS) fuzz side by side,
# each one process on one core, so a run takes SECONDS per batch instead of SECONDS per target.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-15}"
jobs="${GM_JOBS:-$(nproc)}"
side_by_side=$((jobs < 8 ? jobs : 8))
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p build/fuzz/artifacts

fuzz_one() {
  local bin=$1 name=${1##*/fuzz_}
  mkdir -p "$scratch/$name" "fuzz/corpus/$name"
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/artifacts/$name-" "$scratch/$name" "fuzz/corpus/$name" >"$scratch/$name.log" 2>&1; then
    echo "fuzz: $name for ${seconds} s: $(grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$scratch/$name.log" | tr '\n' ' ')"
  else
    tail -n 60 "$scratch/$name.log"
    echo "fuzz: $name failed; the input is in build/fuzz/artifacts/" >&2
    return 1
  fi
}
export -f fuzz_one
export scratch seconds
# Every target runs even when one fails, so one run shows all the failures; the run fails if any did.
printf '%s\0' build/fuzz/bin/fuzz_* | xargs -0 -n1 -P"$side_by_side" bash -c 'fuzz_one "$1"' _
