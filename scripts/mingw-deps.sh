#!/usr/bin/env bash
# Builds vemo's third-party libraries for Windows x86-64 with mingw-w64, from
# Debian's own source packages (with Debian's patches applied).
# Everything lives in ${VEMO_MINGW_CACHE:-$HOME/.cache/vemo-mingw}; the static
# libraries go to $CACHE/prefix, which cmake/mingw-w64.cmake reads.
# A stamp per library holds its Debian version, so later runs skip it.
set -euo pipefail
shopt -s inherit_errexit

CACHE=${VEMO_MINGW_CACHE:-$HOME/.cache/vemo-mingw}
PREFIX=$CACHE/prefix
SRC=$CACHE/src
BUILD=$CACHE/build
STAMPS=$CACHE/stamps
TOOLCHAIN=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/cmake/mingw-w64.cmake

HOST=x86_64-w64-mingw32
# The posix-thread compilers: std::thread and std::mutex work with them.
export CC=$HOST-gcc-posix CXX=$HOST-g++-posix
export AR=$HOST-ar RANLIB=$HOST-ranlib
export CFLAGS="-O2" CXXFLAGS="-O2"
# Any pkg-config a configure script runs sees only the Windows libraries.
export PKG_CONFIG_LIBDIR=$PREFIX/lib/pkgconfig PKG_CONFIG_PATH=""
JOBS=$(nproc)
NICE=(nice -n 5)

DEPS_NAME=mingw-deps DEPS_SETUP=windows
# Shared steps: packages, source repositories, versions, fetch, quiet.
source "$(dirname "${BASH_SOURCE[0]}")/deps-common.sh"

# --- libogg -----------------------------------------------------------------
build_libogg() {
  local s b=$BUILD/libogg
  s=$(fetch libogg)
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && quiet build.log "$s/configure" --host=$HOST --prefix="$PREFIX" \
      --disable-shared --enable-static)
  quiet "$b/build.log" make -C "$b" -j"$JOBS"
  quiet "$b/build.log" make -C "$b" install
  rm -f "$PREFIX/lib/libogg.la"
}

# --- mpg123 (libmpg123 only) ------------------------------------------------
# Only the library and its header/pkg-config targets are made; the output
# modules stay off (this release has no switch to skip the players).
build_mpg123() {
  local s b=$BUILD/mpg123
  s=$(fetch mpg123)
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && quiet build.log "$s/configure" --host=$HOST --prefix="$PREFIX" \
      --disable-shared --enable-static --with-cpu=x86-64 \
      --disable-modules --with-audio=dummy --with-default-audio=dummy \
      --disable-network)
  quiet "$b/build.log" make -C "$b" -j"$JOBS" src/libmpg123/libmpg123.la libmpg123.pc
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
  (cd "$s" && quiet build.log ./configure --host=$HOST --prefix="$PREFIX" \
      --disable-shared --enable-static)
  quiet "$s/build.log" make -C "$s" -j"$JOBS"
  quiet "$s/build.log" make -C "$s" install
  # xmp.h marks its functions dllimport on Windows unless BUILDING_STATIC.
  sed -i -e 's|^Cflags: \(.*\)|Cflags: \1 -DBUILDING_STATIC|' \
      "$PREFIX/lib/pkgconfig/libxmp.pc"
}

# --- zlib (for libpng) -------------------------------------------------------
# Compiled straight from its sources, as Tremor is: Debian's tarball drops
# zlib's Windows makefiles.
build_zlib() {
  local s b=$BUILD/zlib f
  s=$(fetch zlib)
  rm -rf "$b" && mkdir -p "$b"
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
           inftrees trees uncompr zutil; do
    quiet "$b/build.log" "$CC" $CFLAGS -D_LARGEFILE64_SOURCE=1 -c "$s/$f.c" -o "$b/$f.o"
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
build_libpng1.6() {
  local s b=$BUILD/libpng
  s=$(fetch libpng1.6)
  rm -rf "$b" && mkdir -p "$b"
  (cd "$b" && quiet build.log "$s/configure" --host=$HOST --prefix="$PREFIX" \
      --disable-shared --enable-static --disable-tools \
      CPPFLAGS="-I$PREFIX/include" LDFLAGS="-L$PREFIX/lib")
  quiet "$b/build.log" make -C "$b" -j"$JOBS" libpng16.la
  quiet "$b/build.log" make -C "$b" install-libLTLIBRARIES install-pkgincludeHEADERS \
    install-nodist_pkgincludeHEADERS install-pkgconfigDATA
  rm -f "$PREFIX/lib/libpng16.la"
  # What every consumer includes and links: png.h and libpng.pc, with zlib
  # in Libs (nothing else pulls it in statically).
  install -m 644 "$PREFIX/include/libpng16/png.h" "$PREFIX/include/libpng16/pngconf.h" \
    "$PREFIX/include/libpng16/pnglibconf.h" "$PREFIX/include/"
  sed -e 's|^Libs: \(.*\)|Libs: \1 -lz|' -e '/^Requires.private:/d' \
    "$PREFIX/lib/pkgconfig/libpng16.pc" > "$PREFIX/lib/pkgconfig/libpng.pc"
}

# --- libjpeg-turbo ----------------------------------------------------------
# The libjpeg API only (no TurboJPEG, no programs); its SIMD code needs nasm.
build_libjpeg-turbo() {
  local s b=$BUILD/libjpeg-turbo
  s=$(fetch libjpeg-turbo)
  rm -rf "$b" && mkdir -p "$b"
  quiet "$b/../libjpeg-turbo.log" cmake -S "$s" -B "$b" \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DVEMO_MINGW_PREFIX="$PREFIX" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON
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
  quiet "$b/../googletest.log" cmake -S "$s" -B "$b" \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DVEMO_MINGW_PREFIX="$PREFIX" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  quiet "$b/../googletest.log" cmake --build "$b" -j"$JOBS"
  quiet "$b/../googletest.log" cmake --install "$b"
}

# --- FreeType ---------------------------------------------------------------
# Outlines and rasterising for outline fonts, with the zlib above (its own
# copy would clash with it in one link) and none of its other libraries.
build_freetype() {
  local s b=$BUILD/freetype
  s=$(fetch freetype)
  rm -rf "$b" && mkdir -p "$b"
  quiet "$b/../freetype.log" cmake -S "$s" -B "$b" \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DVEMO_MINGW_PREFIX="$PREFIX" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF \
    -DFT_REQUIRE_ZLIB=ON -DZLIB_ROOT="$PREFIX" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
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
# from the prefix without dragging in Debian's Linux libstb.
cat > "$PREFIX/lib/pkgconfig/stb.pc" <<EOF
includedir=/usr/include/stb

Name: stb
Description: single-file public domain libraries (headers only)
Version: 0.0
Cflags: -I\${includedir}
EOF

echo "$PREFIX"
