#!/usr/bin/env bash
# bench_gl_sprites' scene in headless Chromium (WebGL 2 on SwiftShader, then
# the software executor), and the demo page's download size (raw and gzip).
# Builds what is missing (scripts/build-web.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
web=build-web
VEMO_WEB_TARGETS=web_sprites scripts/build-web.sh
if [ ! -d tests/web/node_modules/puppeteer-core ]; then
  (cd tests/web && npm install --no-audit --no-fund --loglevel=error)
fi
page=$web/bench
rm -rf "$page"
mkdir -p "$page"
cp "$web/tests/web/web_sprites.js" "$web/tests/web/web_sprites.wasm" "$page/"
sed -e 's|@TITLE@|web_sprites|' -e 's|@SCRIPT@|web_sprites.js|' -e 's|@KEEP@||' platform/web/index.html > "$page/index.html"
node tests/web/bench.mjs "$page"
echo "bench-web: the demo's page, bytes (gzip -9):"
for f in "$web"/demo/*; do
  printf 'bench-web:   %-12s %9d (%d)\n' "$(basename "$f")" "$(stat -c %s "$f")" "$(gzip -9c "$f" | wc -c)"
done
