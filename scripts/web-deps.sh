#!/usr/bin/env bash
# Builds vemo's third-party libraries for the web (WebAssembly) with Debian's
# Emscripten, from Debian's own source packages (with Debian's patches
# applied), as scripts/mingw-deps.sh does for Windows.
# Everything lives in ${VEMO_WEB_CACHE:-$HOME/.cache/vemo-web}; the static
# libraries go to $CACHE/prefix, which cmake/emscripten.cmake reads.
# A stamp per library holds its Debian version, so later runs skip it.
set -euo pipefail
shopt -s inherit_errexit

CACHE=${VEMO_WEB_CACHE:-$HOME/.cache/vemo-web}
PREFIX=$CACHE/prefix
SRC=$CACHE/src
BUILD=$CACHE/build
STAMPS=$CACHE/stamps

# Debian's Emscripten finds its acorn module only through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# configure runs its test programs under Node, whose fetch cannot read a
# .wasm from a path; without it Emscripten's loader reads the file.
export NODE_OPTIONS="${NODE_OPTIONS:-} --no-experimental-fetch"
export CC=emcc CXX=em++ AR=emar RANLIB=emranlib
export CFLAGS="-O2" CXXFLAGS="-O2"
# Any pkg-config a configure script runs sees only the WebAssembly libraries.
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig PKG_CONFIG_PATH=""
JOBS=$(nproc)
NICE=(nice -n 5)

DEPS_NAME=web-deps DEPS_SETUP=web
# Shared steps: packages, source repositories, versions, fetch, quiet.
source "$(dirname "${BASH_SOURCE[0]}")/deps-common.sh"

# --- libogg -----------------------------------------------------------------
build_libogg() {
  local s b=$BUILD/libogg
  s=$(fetch libogg)
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && quiet build.log emconfigure "$s/configure" --prefix="$PREFIX" \
      --disable-shared --enable-static)
  quiet "$b/build.log" emmake make -C "$b" -j"$JOBS"
  quiet "$b/build.log" emmake make -C "$b" install
  rm -f "$PREFIX/lib/libogg.la"
}

# --- mpg123 (libmpg123 only) ------------------------------------------------
# Only the library and its header/pkg-config targets are made; the output
# modules stay off (this release has no switch to skip the players).
build_mpg123() {
  local s b=$BUILD/mpg123
  s=$(fetch mpg123)
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && quiet build.log emconfigure "$s/configure" --prefix="$PREFIX" \
      --disable-shared --enable-static --with-cpu=generic_fpu \
      --disable-modules --with-audio=dummy --with-default-audio=dummy \
      --disable-network)
  quiet "$b/build.log" emmake make -C "$b" -j"$JOBS" src/libmpg123/libmpg123.la libmpg123.pc
  install -m 644 "$b/src/libmpg123/.libs/libmpg123.a" "$PREFIX/lib/"
  install -m 644 "$b/src/libmpg123/mpg123.h" "$s/src/libmpg123/fmt123.h" "$PREFIX/include/"
  # Private libraries moved into Libs: nothing else pulls them in statically.
  sed -e 's|^Libs: \(.*\)|Libs: \1 @PRIVATE@|' "$b/libmpg123.pc" |
    sed -e "s|@PRIVATE@|$(sed -n 's/^Libs.private: //p' "$b/libmpg123.pc")|" \
        -e '/^Libs.private:/d' > "$PREFIX/lib/pkgconfig/libmpg123.pc"
}

# --- libxmp -----------------------------------------------------------------
# Its hand-written Makefile builds only in the source tree.
build_libxmp() {
  local s
  s=$(fetch libxmp)
  (cd "$s" && quiet build.log emconfigure ./configure --prefix="$PREFIX" \
      --disable-shared --enable-static)
  quiet "$s/build.log" emmake make -C "$s" -j"$JOBS"
  quiet "$s/build.log" emmake make -C "$s" install
  # Under Emscripten xmp.h includes <emscripten.h> inside extern "C", which
  # C++ cannot take; the visibility branch before it needs no header.
  sed -i -e 's|^Cflags: \(.*\)|Cflags: \1 -DXMP_SYM_VISIBILITY|' "$PREFIX/lib/pkgconfig/libxmp.pc"
}

# --- zlib (for libpng) -------------------------------------------------------
# Compiled straight from its sources, as Tremor is.
build_zlib() {
  local s b=$BUILD/zlib f
  s=$(fetch zlib)
  rm -rf "$b" && mkdir -p "$b"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
           inftrees trees uncompr zutil; do
    quiet "$b/build.log" "$CC" $CFLAGS -D_LARGEFILE64_SOURCE=1 -DHAVE_UNISTD_H -c "$s/$f.c" -o "$b/$f.o"
  done
  rm -f "$PREFIX/lib/libz.a"
  "$AR" rcs "$PREFIX/lib/libz.a" "$b"/*.o
  install -m 644 "$s/zlib.h" "$s/zconf.h" "$PREFIX/include/"
  cat > "$PREFIX/lib/pkgconfig/zlib.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: zlib
Description: zlib compression library
Version: ${VERSION[zlib]%%-*}
Libs: -L\${libdir} -lz
Cflags: -I\${includedir}
EOF
}

# --- libpng -----------------------------------------------------------------
# Compiled straight from its sources with its stock configuration
# (pnglibconf.h.prebuilt): its configure script costs minutes under emcc.
build_libpng1.6() {
  local s b=$BUILD/libpng f
  s=$(fetch libpng1.6)
  rm -rf "$b" && mkdir -p "$b"
  cp "$s/scripts/pnglibconf.h.prebuilt" "$b/pnglibconf.h"
  for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans \
           pngwio pngwrite pngwtran pngwutil; do
    quiet "$b/build.log" "$CC" $CFLAGS -I"$b" -I"$s" -I"$PREFIX/include" -c "$s/$f.c" -o "$b/$f.o"
  done
  rm -f "$PREFIX/lib/libpng16.a"
  "$AR" rcs "$PREFIX/lib/libpng16.a" "$b"/*.o
  install -m 644 "$s/png.h" "$s/pngconf.h" "$b/pnglibconf.h" "$PREFIX/include/"
  cat > "$PREFIX/lib/pkgconfig/libpng.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libpng
Description: Loads and saves PNG files
Version: ${VERSION[libpng1.6]%%-*}
Libs: -L\${libdir} -lpng16 -lz
Cflags: -I\${includedir}
EOF
}

# --- libjpeg-turbo ----------------------------------------------------------
# The libjpeg API only (no TurboJPEG, no programs), in portable C. CMake
# cannot read type sizes from a WebAssembly object: wasm32's are given.
build_libjpeg-turbo() {
  local s b=$BUILD/libjpeg-turbo
  s=$(fetch libjpeg-turbo)
  rm -rf "$b" && mkdir -p "$b"
  quiet "$b/../libjpeg-turbo.log" emcmake cmake -S "$s" -B "$b" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
    -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4
  quiet "$b/../libjpeg-turbo.log" cmake --build "$b" -j"$JOBS" --target jpeg-static
  install -m 644 "$b/libjpeg.a" "$PREFIX/lib/"
  install -m 644 "$s/jpeglib.h" "$s/jmorecfg.h" "$s/jerror.h" "$b/jconfig.h" "$PREFIX/include/"
  cat > "$PREFIX/lib/pkgconfig/libjpeg.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: libjpeg
Description: libjpeg-turbo's libjpeg API
Version: ${VERSION[libjpeg-turbo]%%-*}
Libs: -L\${libdir} -ljpeg
Cflags: -I\${includedir}
EOF
}

# --- GoogleTest + GoogleMock ------------------------------------------------
build_googletest() {
  local s b=$BUILD/googletest
  s=$(fetch googletest)
  rm -rf "$b" && mkdir -p "$b"
  quiet "$b/../googletest.log" emcmake cmake -S "$s" -B "$b" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON \
    -DCMAKE_CXX_FLAGS=-fexceptions
  quiet "$b/../googletest.log" cmake --build "$b" -j"$JOBS"
  quiet "$b/../googletest.log" cmake --install "$b"
}

# --- FreeType ---------------------------------------------------------------
# Outlines and rasterising for outline fonts, with the zlib above and none of
# its other libraries.
build_freetype() {
  local s b=$BUILD/freetype
  s=$(fetch freetype)
  rm -rf "$b" && mkdir -p "$b"
  quiet "$b/../freetype.log" emcmake cmake -S "$s" -B "$b" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$PREFIX" -DZLIB_INCLUDE_DIR="$PREFIX/include" \
    -DZLIB_LIBRARY="$PREFIX/lib/libz.a" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  quiet "$b/../freetype.log" cmake --build "$b" -j"$JOBS"
  quiet "$b/../freetype.log" cmake --install "$b"
  # zlib in Libs: nothing else pulls it in after FreeType statically.
  sed -i -e 's|^Libs: \(.*\)|Libs: \1 -lz|' -e '/^Requires.private:/d' "$PREFIX/lib/pkgconfig/freetype2.pc"
}

for pkg in "${LIBS[@]}"; do
  if [ "$(cat "$STAMPS/$pkg" 2>/dev/null)" = "${VERSION[$pkg]}" ]; then
    log "$pkg ${VERSION[$pkg]} up to date"
    continue
  fi
  log "building $pkg ${VERSION[$pkg]} ..."
  "build_$pkg"
  echo "${VERSION[$pkg]}" > "$STAMPS/$pkg"
done

# stb is header-only (libstb-dev): this lets pkg_check_modules(stb) resolve
# from the prefix.
cat > "$PREFIX/lib/pkgconfig/stb.pc" <<EOF
includedir=/usr/include/stb

Name: stb
Description: single-file public domain libraries (headers only)
Version: 0.0
Cflags: -I\${includedir}
EOF

echo "$PREFIX"
