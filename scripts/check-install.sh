#!/usr/bin/env bash
# Installs a built tree into a scratch prefix and uses it as a game developer
# would: builds a small game with pkg-config and with find_package(vemo), runs
# the installed asset tools, and builds and runs the installed examples.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig:$prefix/lib/x86_64-linux-gnu/pkgconfig"
libdir=$(pkg-config --variable=libdir vemo)
export VEMO_VIDEO=headless VEMO_AUDIO=null
# The game chooses its own standard: the package files force none.
if pkg-config --cflags vemo | grep -q -- '-std='; then
  echo "install check: pkg-config forces a -std flag" >&2
  exit 1
fi
g++ tests/install/consumer.cpp $(pkg-config --cflags --libs vemo) -o "$prefix/consumer-pc"
LD_LIBRARY_PATH="$libdir" "$prefix/consumer-pc"
# An older standard is refused with vemo's own message, not a cascade of errors.
if g++ -std=c++14 -fsyntax-only -x c++ - $(pkg-config --cflags vemo) <<<'#include <Vemo.h>' 2>"$prefix/std.log"; then
  echo "install check: a C++14 game compiled" >&2
  exit 1
fi
grep -q "vemo needs C++17" "$prefix/std.log"
cmake -S tests/install -B "$prefix/consumer-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$prefix/consumer-build" >/dev/null
LD_LIBRARY_PATH="$libdir" "$prefix/consumer-build/consumer"
# The asset tools run from bin/ as they are, and make what a game loads.
"$prefix/bin/vemo-fontbake" --size 16 --text "0123456789" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "$prefix/baked" >/dev/null
"$prefix/bin/vemo-atlas" --figure hero "$prefix/share/vemo/examples/tour/art/hero" "$prefix/packed" >/dev/null
test -f "$prefix/baked/DejaVuSans.font" && test -f "$prefix/packed/hero.figure"
# The guide is installed beside the README.
test -f "$prefix/share/doc/vemo/README.md" && test -f "$prefix/share/doc/vemo/docs/file-formats.md"
# The installed examples build against the installed vemo and run from their folders.
for example in hello tour; do
  cp -r "$prefix/share/vemo/examples/$example" "$prefix/$example"
  cmake -S "$prefix/$example" -B "$prefix/$example-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
  cmake --build "$prefix/$example-build" >/dev/null
done
(cd "$prefix/hello" && LD_LIBRARY_PATH="$libdir" VEMO_HEADLESS_CLOSE_AFTER=30 "$prefix/hello-build/hello")
(cd "$prefix/tour" && LD_LIBRARY_PATH="$libdir" VEMO_HEADLESS_CLOSE_AFTER=1000 "$prefix/tour-build/tour" --autoplay >/dev/null)
echo "install check: ok"
