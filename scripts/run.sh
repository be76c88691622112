#!/usr/bin/env bash
# Set up, build and run the engine's main job.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
# The demo game: a window when there is a display, otherwise it plays its
# own session and writes screenshots and sound to demo-output/.
if [ -x build/examples/demo/demo ]; then
  exec build/examples/demo/demo "$@"
fi
# Until every engine part the demo uses is in the tree, CMake leaves it out.
echo "run.sh: the demo is not built yet (see the 'demo:' line of the CMake output); running examples/spin" >&2
exec build/examples/spin/spin
