#!/usr/bin/env bash
# Set up, build and run every test. VEMO_SANITIZE=1 builds with ASan + UBSan
# in build-sanitize/ instead of build/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if [ "${VEMO_SANITIZE:-0}" = "1" ]; then
  dir=build-sanitize
  flags=(-DVEMO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DVEMO_BUILD_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  dir=build
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
fi
cmake -S . -B "$dir" "${flags[@]}"
cmake --build "$dir" -j"$(nproc)"
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)"
