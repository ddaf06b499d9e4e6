#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite. With "asan" or "tsan" it uses that
# sanitizer preset instead of the debug build.
set -euo pipefail
cd "$(dirname "$0")"
preset="${1:-dev}"
case "$preset" in dev|release|asan|tsan) ;; *) echo "test.sh: unknown preset '$preset'" >&2; exit 2 ;; esac
./setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
