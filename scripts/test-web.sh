#!/usr/bin/env bash
# Builds vemo and the demo for the web (scripts/build-web.sh), runs the
# engine's tests that need no window under Node, and plays the demo's page in
# headless Chromium through a local server on 127.0.0.1 (tests/web/drive.mjs):
# the scripted session's screenshots against the goldens (the rule for another
# rasterizer) and its sound as the Linux session checks it, the page drawn
# through WebGL 2 and without it, and a missing data file's error on the page.
# Installs what is missing. The last line reads
#   web: N tests passed, M failed
# and the exit status is non-zero when anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
web=$src/build-web
results=$web/results
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

log() { echo "test-web: $*"; }

# --- packages and builds ----------------------------------------------------------
scripts/setup.sh web
if [ ! -d tests/web/node_modules/puppeteer-core ]; then
  log "installing the test driver's packages (tests/web/package.json)"
  (cd tests/web && npm install --no-audit --no-fund --loglevel=error)
fi
scripts/build-web.sh
# demo_check compares the page's screenshots with the goldens: the Linux build's.
if [ ! -x build/examples/demo/demo_check ]; then
  log "building demo_check on Linux"
  scripts/setup.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
  cmake --build build -j"$(nproc)" --target demo_check
fi
rm -rf "$results"
mkdir -p "$results"

passed=0
failed=0
pass() { passed=$((passed + 1)); log "ok   $*"; }
fail() { failed=$((failed + 1)); log "FAIL $*"; }

# --- the tests under Node ------------------------------------------------------------
# Left out: what needs a window system or a GPU (SDL, OpenGL), worker threads
# (the raster queue's and the stream decoder's threads, timed sleeps), and
# child processes (tests/web/node-filter.txt says which and why).
filter=$(grep -v '^#' tests/web/node-filter.txt | grep -v '^$' | paste -sd: -)
status=0
if ! cmake --build "$web" -j"$(nproc)" --target vemo_tests > "$results/vemo_tests-build.log" 2>&1; then
  fail "vemo_tests.js does not build (log: $results/vemo_tests-build.log)"
  grep -m 5 ' error' "$results/vemo_tests-build.log" | sed 's/^/test-web:   /' || true
  status=1
fi
[ $status -eq 0 ] && log "running vemo_tests.js under Node"
[ $status -eq 0 ] && (cd "$web/tests" && timeout 1800 node --no-experimental-fetch --stack-size=8192 vemo_tests.js \
   "--gtest_filter=-$filter" "--gtest_output=xml:$results/vemo_tests.xml" > "$results/vemo_tests.log" 2>&1) || status=$?
if [ $status -ne 0 ] && [ ! -f "$results/vemo_tests.xml" ]; then
  :
elif [ -f "$results/vemo_tests.xml" ]; then
  summary=$(grep -m1 -o '<testsuites [^>]*>' "$results/vemo_tests.xml")
  attr() { echo "$summary" | grep -o " $1=\"[0-9]*\"" | grep -o '[0-9]*'; }
  tests=$(attr tests)
  bad=$(($(attr failures) + $(attr errors)))
  skipped=$(grep -c '<skipped' "$results/vemo_tests.xml" || true)
  passed=$((passed + tests - bad - skipped))
  failed=$((failed + bad))
  log "vemo_tests.js: $((tests - bad - skipped)) passed, $bad failed, $skipped skipped (log: $results/vemo_tests.log)"
  grep '^\[  FAILED  \]' "$results/vemo_tests.log" | sort -u || true
else
  fail "vemo_tests.js ended with status $status before writing its results (log: $results/vemo_tests.log)"
  tail -n 20 "$results/vemo_tests.log" || true
fi

# --- the page in headless Chromium ---------------------------------------------------
shots=$results/page
node tests/web/drive.mjs "$web/demo" "$shots" > "$results/drive.log" 2>&1 || true
build/examples/demo/demo_check --shots "$shots" examples/demo/golden >> "$results/drive.log" 2>&1 || true
node tests/web/check_sound.mjs "$shots/sound.wav" >> "$results/drive.log" 2>&1 || true
while read -r verdict rest; do
  case $verdict in
    ok) pass "$rest" ;;
    FAIL) fail "$rest" ;;
  esac
done < "$results/drive.log"
grep -v '^\(ok\|FAIL\) ' "$results/drive.log" | sed 's/^/test-web:   /' || true

# --- the web platform's checks in headless Chromium ------------------------------------
checks=$web/checks
if cmake --build "$web" -j"$(nproc)" --target web_checks > "$results/web_checks-build.log" 2>&1; then
  rm -rf "$checks"
  mkdir -p "$checks"
  cp "$web/tests/web/web_checks.js" "$web/tests/web/web_checks.wasm" "$web/tests/web/web_checks.data" "$checks/"
  sed -e 's|@TITLE@|web_checks|' -e 's|@SCRIPT@|web_checks.js|' -e 's|@KEEP@||' platform/web/index.html > "$checks/index.html"
  node tests/web/drive_checks.mjs "$checks" "$results/checks" > "$results/drive_checks.log" 2>&1 || true
  # A driver that stopped half-way has checks missing: that is a failure too.
  grep -q '^drive_checks: ' "$results/drive_checks.log" ||
    echo "FAIL drive_checks.mjs stopped before its end (log: $results/drive_checks.log)" >> "$results/drive_checks.log"
else
  echo "FAIL web_checks.js does not build (log: $results/web_checks-build.log)" > "$results/drive_checks.log"
fi
while read -r verdict rest; do
  case $verdict in
    ok) pass "$rest" ;;
    FAIL) fail "$rest" ;;
  esac
done < "$results/drive_checks.log"
grep -v '^\(ok\|FAIL\) ' "$results/drive_checks.log" | sed 's/^/test-web:   /' || true

echo "web: $passed tests passed, $failed failed"
[ "$failed" -eq 0 ]
