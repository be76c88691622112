#!/usr/bin/env bash
# Builds vemo for Windows with mingw-w64 (vemo.dll, the tests, the demo, a
# small game and a program that calls every exported class, both linked to the DLL) and runs them under Wine on a virtual X display.
# Installs what is missing; the third-party libraries are built once into a
# cache (scripts/mingw-deps.sh). The last line reads
#   windows: N tests passed, M failed
# and the exit status is non-zero when anything failed.
set -euo pipefail
cd "$(dirname "$0")/.."
src=$(pwd)
win=$src/build-windows
cache=${VEMO_MINGW_CACHE:-$HOME/.cache/vemo-mingw}

log() { echo "test-windows: $*"; }

# --- packages -----------------------------------------------------------------
scripts/setup.sh windows

# --- builds -------------------------------------------------------------------
scripts/mingw-deps.sh

# The demo's assets are made by a tool that runs on this machine: the Linux
# build's. demo_check compares the Windows screenshots with the goldens.
if [ ! -f build/examples/demo/assets/vemo.cfg ] || [ ! -x build/examples/demo/demo_check ]; then
  log "building the demo's assets on Linux"
  scripts/setup.sh
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j"$(nproc)" --target demo_assets demo_check
fi

log "building for Windows in $win"
cmake -S . -B "$win" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DVEMO_BUILD_BENCH=OFF -DVEMO_DEMO_ASSET_DIR="$src/build/examples/demo/assets" >/dev/null
cmake --build "$win" -j"$(nproc)"
# A game of its own, linked to vemo.dll through its import library.
x86_64-w64-mingw32-g++-posix -std=c++17 -O1 tests/install/consumer.cpp -I include "$win/libvemo.dll.a" -static \
  -o "$win/bin/consumer.exe"
# A plain DirectSound program that times a sound's plays (see its comment).
x86_64-w64-mingw32-g++-posix -std=c++17 -O1 scripts/dsound-replay.cpp -ldsound -static -o "$win/bin/dsound-replay.exe"

# --- Wine, made safe for CI -----------------------------------------------------
# No debugger on a crash, no Mono or Gecko installers, quiet; output goes to
# files, never pipes. A private HOME gives ALSA a null device, so DirectSound
# and the wave output have a device on a machine without a sound card.
export WINEPREFIX=$cache/wineprefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"
export LIBGL_ALWAYS_SOFTWARE=1
wine_home=$cache/wine-home
mkdir -p "$wine_home" "$win/results"
cat > "$wine_home/.asoundrc" <<'EOF'
pcm.!default { type null }
ctl.!default { type hw card 0 }
EOF
results=$win/results
rm -rf "${results:?}"/*

# A display of our own for Wine's windows and its Direct3D (Mesa's software OpenGL).
display=90
while [ -e "/tmp/.X${display}-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$results/xvfb.log" 2>&1 &
xvfb_pid=$!
cleanup() {
  HOME=$wine_home wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" >/dev/null 2>&1 || true
}
trap cleanup EXIT
export DISPLAY=:$display
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display}" ] && break; sleep 0.1; done

run_wine_in() {  # run_wine_in <working folder> <log file> <program> [arguments...]
  local dir=$1 out=$2
  shift 2
  local status=0
  (cd "$dir" && HOME=$wine_home timeout 900 wine "$@" >"$out" 2>&1) || status=$?
  HOME=$wine_home wineserver -w >/dev/null 2>&1 || true
  return $status
}
run_wine() {  # run_wine <log file> <program> [arguments...]: in the programs' folder
  run_wine_in "$win/bin" "$@"
}

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  log "preparing the Wine prefix"
  run_wine "$results/wineboot.log" wineboot --init || true
fi

passed=0
failed=0
pass() { passed=$((passed + 1)); log "ok   $*"; }
fail() { failed=$((failed + 1)); log "FAIL $*"; }

# --- the tests ------------------------------------------------------------------
log "running vemo_tests.exe"
status=0
run_wine "$results/vemo_tests.log" vemo_tests.exe "--gtest_output=xml:Z:$results/vemo_tests.xml" || status=$?
if [ -f "$results/vemo_tests.xml" ]; then
  summary=$(grep -m1 -o '<testsuites [^>]*>' "$results/vemo_tests.xml")
  attr() { echo "$summary" | grep -o " $1=\"[0-9]*\"" | grep -o '[0-9]*'; }
  tests=$(attr tests)
  bad=$(($(attr failures) + $(attr errors)))
  passed=$((passed + tests - bad))
  failed=$((failed + bad))
  log "vemo_tests.exe: $((tests - bad)) passed, $bad failed (log: $results/vemo_tests.log)"
  grep '^\[  FAILED  \]' "$results/vemo_tests.log" | sort -u || true
else
  fail "vemo_tests.exe ended with status $status before writing its results (log: $results/vemo_tests.log)"
fi

# --- a game linked to vemo.dll sees the library's one Root ------------------------
if run_wine "$results/consumer.log" consumer.exe && grep -q "consumer ok" "$results/consumer.log"; then
  pass "a game linked to vemo.dll sees one Root and the engine's singletons"
else
  fail "consumer.exe (log: $results/consumer.log)"
fi

# --- a game's program linked to vemo.dll copies, moves and calls every exported class
if run_wine "$results/vemo_dll_test.log" vemo_dll_test.exe && grep -q "vemo_dll_test ok" "$results/vemo_dll_test.log"; then
  pass "a program linked to vemo.dll copies, moves and calls every exported class"
else
  fail "vemo_dll_test.exe (log: $results/vemo_dll_test.log)"
fi

# --- DirectSound's own timing under this Wine, for the record (not a test) ------
if run_wine "$results/dsound-replay.log" dsound-replay.exe; then
  sed 's/^/test-windows: dsound-replay: /' "$results/dsound-replay.log"
else
  log "dsound-replay.exe did not run (log: $results/dsound-replay.log)"
fi

# --- the demo plays its session and its screenshots match the goldens -------------
shots=$results/demo
if run_wine "$results/demo.log" demo.exe --headless --out "Z:$shots"; then
  pass "the demo plays its scripted session to the end"
else
  fail "the demo's session (log: $results/demo.log)"
fi
build/examples/demo/demo_check --shots "$shots" examples/demo/golden >"$results/shots.log" 2>&1 || true
while read -r verdict rest; do
  case $verdict in
    ok) pass "$rest" ;;
    FAIL) fail "$rest" ;;
  esac
done <"$results/shots.log"

# --- the demo started from another folder, as a shortcut or a launcher does ----------
# It finds vemo.cfg and its assets beside demo.exe (GetModuleFileName); its
# start, to the session's first screenshot, is enough to show it.
elsewhere=$results/elsewhere
mkdir -p "$elsewhere"
started=$SECONDS
if run_wine_in "$elsewhere" "$results/demo-elsewhere.log" "$win/bin/demo.exe" --headless --frames 20 \
  --out "Z:$results/demo-elsewhere"; then
  pass "the demo started from another folder runs"
else
  fail "the demo started from another folder (log: $results/demo-elsewhere.log)"
fi
if [ -z "$(ls -A "$elsewhere")" ]; then
  pass "the demo started from another folder writes nothing there"
else
  fail "the demo wrote into the folder it was started from: $(ls -A "$elsewhere" | tr '\n' ' ')"
fi
build/examples/demo/demo_check --shots "$results/demo-elsewhere" examples/demo/golden loading_half \
  >"$results/shots-elsewhere.log" 2>&1 || true
while read -r verdict rest; do
  case $verdict in
    ok) pass "from another folder: $rest" ;;
    FAIL) fail "from another folder: $rest" ;;
  esac
done <"$results/shots-elsewhere.log"
log "the demo from another folder took $((SECONDS - started)) s"

echo "windows: $passed tests passed, $failed failed"
[ "$failed" -eq 0 ]
