#!/bin/sh
# The demo started from another working folder, as a shortcut or a launcher
# does: it finds vemo.cfg and its assets by itself, writes nothing where it was
# started, and plays to the session's first screenshot.
# elsewhere.sh <demo> <demo_check> <output folder> <golden folder>
set -eu
demo=$1 check=$2 out=$3 golden=$4
rm -rf "$out"
mkdir -p "$out/started-here"
status=0
(cd "$out/started-here" && "$demo" --headless --frames 20 --out "$out/shots") >"$out/demo.log" 2>&1 || status=$?
cat "$out/demo.log"
if [ "$status" -ne 0 ]; then
  echo "elsewhere: the demo failed ($status)"
  exit 1
fi
if [ -n "$(ls -A "$out/started-here")" ]; then
  echo "elsewhere: the demo wrote into the folder it was started from: $(ls -A "$out/started-here")"
  exit 1
fi
exec "$check" --shots "$out/shots" "$golden" loading_half
