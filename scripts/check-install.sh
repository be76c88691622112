#!/usr/bin/env bash
# Installs a built tree into a scratch prefix and builds a small game against it,
# once with pkg-config and once with find_package(vemo).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig:$prefix/lib/x86_64-linux-gnu/pkgconfig"
libdir=$(pkg-config --variable=libdir vemo)
g++ tests/install/consumer.cpp $(pkg-config --cflags --libs vemo) -o "$prefix/consumer-pc"
LD_LIBRARY_PATH="$libdir" VEMO_VIDEO=headless VEMO_AUDIO=null "$prefix/consumer-pc"
cmake -S tests/install -B "$prefix/consumer-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$prefix/consumer-build" >/dev/null
LD_LIBRARY_PATH="$libdir" VEMO_VIDEO=headless VEMO_AUDIO=null "$prefix/consumer-build/consumer"
echo "install check: ok"
