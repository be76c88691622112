#!/bin/sh
# The scripted session drawn by the OpenGL executor in SDL's offscreen window:
# gl_session.sh <demo> <demo_check> <output folder> <golden folder>
set -eu
demo=$1 check=$2 out=$3 golden=$4
rm -rf "$out"
mkdir -p "$out"
status=0
VEMO_RENDERER=gl VEMO_VIDEO=sdl SDL_VIDEODRIVER=offscreen "$demo" --headless --out "$out" >"$out/demo.log" 2>&1 || status=$?
cat "$out/demo.log"
if [ "$status" -ne 0 ]; then
  echo "gl_session: the demo failed ($status)"
  exit 1
fi
if ! grep -q "draw calls on the GPU" "$out/demo.log"; then
  echo "gl_session: the OpenGL executor did not draw the session"
  exit 1
fi
exec "$check" --shots "$out" "$golden"
