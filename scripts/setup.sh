#!/usr/bin/env bash
# Installs the system packages vemo builds and runs with (Debian 12).
# The one list of packages lives here; README commands and CI call this script.
# "setup.sh fuzz" adds what only the fuzz targets need (scripts/fuzz.sh).
set -euo pipefail

# `setup.sh windows` installs what the Windows build and its tests under Wine
# need instead (scripts/mingw-deps.sh, scripts/test-windows.sh).
if [ "${1:-}" = "windows" ]; then
  PACKAGES=(
    mingw-w64 gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
    dpkg-dev xz-utils bzip2 cmake make pkg-config nasm libstb-dev
    wine wine64 xvfb xauth libgl1-mesa-dri libglx-mesa0 libasound2
    fonts-dejavu-core fonts-wqy-zenhei fonts-arabeyes
  )
# `setup.sh web` installs what the WebAssembly build and its tests in Node and
# headless Chromium need (scripts/web-deps.sh, scripts/test-web.sh); nodejs
# and npm may come from elsewhere, so only missing commands are installed.
elif [ "${1:-}" = "web" ]; then
  PACKAGES=(
    emscripten chromium libgl-dev
    dpkg-dev xz-utils bzip2 cmake make pkg-config libstb-dev
  )
  command -v node > /dev/null || PACKAGES+=(nodejs)
  command -v npm > /dev/null || PACKAGES+=(npm)
else
  PACKAGES=(
    build-essential cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libtinyxml-dev
    libvorbisidec-dev libvorbis-dev libogg-dev
    libmpg123-dev libxmp-dev
    libpng-dev libjpeg62-turbo-dev
    vorbis-tools lame
    libsdl2-dev libgl1-mesa-dri libegl1 libegl-mesa0
    libstb-dev fonts-dejavu-core
    libfreetype-dev libharfbuzz-dev fonts-wqy-zenhei fonts-arabeyes
    doxygen
  )
fi
if [ "${1:-}" = "fuzz" ]; then
  PACKAGES+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
