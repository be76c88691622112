#!/usr/bin/env bash
# Set up, build what the demo needs (the engine, the asset tools, the demo's
# assets and the demo itself; no tests, benchmarks or other examples), and
# run the demo game.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target demo
# The demo game: a window when there is a display, otherwise it plays its
# own session and writes screenshots and sound to demo-output/.
exec build/examples/demo/demo "$@"
