#!/usr/bin/env bash
# Builds the engine and the demo for the web with Emscripten and makes the
# page in build-web/demo/: index.html, demo.js, demo.wasm and demo.data (the
# demo's assets), to be served by any static server, e.g.
#   python3 -m http.server -d build-web/demo 8000
# Installs what is missing; the third-party libraries are built once into a
# cache (scripts/web-deps.sh). VEMO_WEB_TARGETS names more targets to build
# (scripts/test-web.sh adds the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
web=$src/build-web
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

log() { echo "build-web: $*"; }

scripts/setup.sh web
scripts/web-deps.sh > /dev/null

# The demo's assets are made by tools that run on this machine: the Linux build's.
if [ ! -f build/examples/demo/assets/vemo.cfg ]; then
  log "building the demo's assets on Linux"
  scripts/setup.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  cmake --build build -j"$(nproc)" --target demo_assets
fi

log "building for the web in $web"
cmake -S . -B "$web" -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVEMO_BUILD_BENCH=OFF -DVEMO_DEMO_ASSET_DIR="$src/build/examples/demo/assets" > /dev/null
# shellcheck disable=SC2086
cmake --build "$web" -j"$(nproc)" --target demo ${VEMO_WEB_TARGETS:-}

page=$web/demo
rm -rf "$page"
mkdir -p "$page"
cp "$web/examples/demo/demo.js" "$web/examples/demo/demo.wasm" "$web/examples/demo/demo.data" "$page/"
# The player's choices (Root::save_config writes vemo.cfg) are kept across reloads.
sed -e 's|@TITLE@|Comet Catcher|' -e 's|@SCRIPT@|demo.js|' -e "s|@KEEP@|'/demo/assets/vemo.cfg'|" \
  platform/web/index.html > "$page/index.html"
log "the page is in $page ($(du -sh "$page" | cut -f1))"
