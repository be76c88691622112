# The part scripts/mingw-deps.sh and scripts/web-deps.sh share: host packages,
# Debian's source repositories, each library's Debian version, fetching its
# sources with Debian's patches, quiet build steps, and the libraries built
# the same way for every compiler (TinyXML, Tremor and HarfBuzz: their own
# objects from the sources, no configure). Sourced, not run: the
# caller sets DEPS_NAME (its name in messages), DEPS_SETUP (its setup.sh mode),
# CACHE, PREFIX, SRC, BUILD and STAMPS.

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

log() { echo "$DEPS_NAME: $*"; }

# --- host packages ----------------------------------------------------------
# The one list of packages lives in scripts/setup.sh.
"$(dirname "${BASH_SOURCE[0]}")/setup.sh" "$DEPS_SETUP"
updated=0

# --- Debian source repositories ---------------------------------------------
# The same archives as the binary entries, in a file of our own so that
# debian.sources stays untouched.
SRC_LIST=/etc/apt/sources.list.d/vemo-deb-src.sources
if ! grep -qsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list \
     /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; then
  log "enabling Debian source repositories in $SRC_LIST"
  sed -E 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
    $SUDO tee "$SRC_LIST" > /dev/null
  $SUDO apt-get update -q
  updated=1
fi

# Newest version of a source package the archive offers.
src_version() {
  apt-cache showsrc --only-source "$1" 2>/dev/null |
    sed -n 's/^Version: //p' | sort -V | tail -n 1
}
# ogg before Tremor, zlib before libpng and FreeType
LIBS=(tinyxml libogg libvorbisidec mpg123 libxmp zlib libpng1.6 libjpeg-turbo googletest freetype harfbuzz)
declare -A VERSION
for pkg in "${LIBS[@]}"; do
  VERSION[$pkg]=$(src_version "$pkg")
  if [ -z "${VERSION[$pkg]}" ] && [ $updated -eq 0 ]; then
    # deb-src entries exist but their lists were never fetched.
    $SUDO apt-get update -q
    updated=1
    VERSION[$pkg]=$(src_version "$pkg")
  fi
  if [ -z "${VERSION[$pkg]}" ]; then
    echo "$DEPS_NAME: no source package $pkg in the apt sources" >&2
    exit 1
  fi
done

mkdir -p "$PREFIX/include" "$PREFIX/lib/pkgconfig" "$SRC" "$BUILD" "$STAMPS"

# Packages whose Debian changes do not touch this build, so their orig
# tarball alone will do if the mirror lacks the Debian tarball.
declare -A ORIG_ONLY_OK=(
  [libvorbisidec]="its one Debian patch only limits ARM assembly to armel"
)

# Unpacks source package $1 with Debian's patches applied into $SRC/$1/tree and
# prints that path. Does what `apt-get source` does, but copes with a mirror
# that lacks some file of the package (apt checks each file it does fetch
# against the archive's index): the newest version first, then older ones the
# archive still lists (a security update whose files the mirror lacks).
fetch() {
  local pkg=$1 dir=$SRC/$1 version dsc f absent
  for version in $(apt-cache showsrc --only-source "$pkg" 2>/dev/null |
                   sed -n 's/^Version: //p' | sort -V -r -u); do
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && apt-get source -q --download-only --only-source \
        "$pkg=$version" > apt-source.log 2>&1) || true
    absent=()
    dsc=$(find "$dir" -maxdepth 1 -name '*.dsc' | head -n 1)
    if [ -z "$dsc" ]; then
      log "  ($pkg $version: no .dsc from the mirror)" >&2
      continue
    fi
    for f in $(awk '/^Files:/ {on = 1; next} on && /^ / {print $3} on && !/^ / {on = 0}' "$dsc"); do
      [ -e "$dir/$f" ] || absent+=("$f")
    done
    if [ ${#absent[@]} -eq 0 ]; then
      dpkg-source -x "$dsc" "$dir/tree" > "$dir/unpack.log" 2>&1
    elif ! printf '%s\n' "${absent[@]}" | grep -qv '\.asc$'; then
      # Only upstream signatures are missing; --no-check skips the file checks.
      log "  (mirror lacks ${absent[*]}; unpacking without it)" >&2
      dpkg-source --no-check -x "$dsc" "$dir/tree" > "$dir/unpack.log" 2>&1
    elif [ -n "${ORIG_ONLY_OK[$pkg]:-}" ] && [ ${#absent[@]} -eq 1 ] &&
         [[ ${absent[0]} == *.debian.tar.* ]]; then
      log "  (mirror lacks ${absent[0]}; ${ORIG_ONLY_OK[$pkg]}: using the orig tarball)" >&2
      mkdir -p "$dir/tree"
      tar -xf "$(find "$dir" -maxdepth 1 -name '*.orig.tar.*' ! -name '*.asc' | head -n 1)" \
        -C "$dir/tree" --strip-components=1
    else
      log "  ($pkg $version: mirror lacks ${absent[*]})" >&2
      continue
    fi
    [ "$version" = "${VERSION[$pkg]}" ] || log "  (built from $pkg $version)" >&2
    echo "$dir/tree"
    return 0
  done
  cat "$dir/apt-source.log" >&2
  echo "$DEPS_NAME: cannot get the sources of $pkg" >&2
  return 1
}

# Runs a build step quietly, showing its log only if it fails.
quiet() {
  local logfile=$1; shift
  if ! "${NICE[@]}" "$@" >> "$logfile" 2>&1; then
    tail -n 40 "$logfile" >&2
    echo "$DEPS_NAME: failed: $* (log: $logfile)" >&2
    return 1
  fi
}

# --- tinyxml ----------------------------------------------------------------
# As debian/rules builds it: the same three objects, -DTIXML_USE_STL, and only
# tinyxml.h installed (Debian's patch defines TIXML_USE_STL in it too, so a
# consumer gets the same class layout without any flag).
build_tinyxml() {
  local s b=$BUILD/tinyxml f
  s=$(fetch tinyxml)
  rm -rf "$b" && mkdir -p "$b"
  for f in tinyxml tinyxmlparser tinyxmlerror; do
    quiet "$b/build.log" "$CXX" $CXXFLAGS -DTIXML_USE_STL -c "$s/$f.cpp" -o "$b/$f.o"
  done
  rm -f "$PREFIX/lib/libtinyxml.a"
  "$AR" rcs "$PREFIX/lib/libtinyxml.a" "$b"/*.o
  install -m 644 "$s/tinyxml.h" "$PREFIX/include/"
  sed -e "s|^prefix=.*|prefix=$PREFIX|" -e 's|/lib/${DEB_HOST_MULTIARCH}|/lib|' \
      -e "s|\${DEB_VERSION_UPSTREAM}|${VERSION[tinyxml]%%-*}|" \
      "$s/debian/tinyxml.pc.in" > "$PREFIX/lib/pkgconfig/tinyxml.pc"
}

# --- Tremor (libvorbisidec) -------------------------------------------------
# Compiled straight from its sources with the flags its configure picks for
# x86 gcc: the package ships only configure.in, no generated configure.
build_libvorbisidec() {
  local s b=$BUILD/libvorbisidec f
  s=$(fetch libvorbisidec)
  rm -rf "$b" && mkdir -p "$b"
  for f in mdct block window synthesis info floor1 floor0 vorbisfile \
           res012 mapping0 registry codebook sharedbook; do
    quiet "$b/build.log" "$CC" $CFLAGS -Wall -fsigned-char -D_REENTRANT -DUSE_MEMORY_H \
      -I"$s" -I"$PREFIX/include" -c "$s/$f.c" -o "$b/$f.o"
  done
  rm -f "$PREFIX/lib/libvorbisidec.a"
  "$AR" rcs "$PREFIX/lib/libvorbisidec.a" "$b"/*.o
  mkdir -p "$PREFIX/include/tremor"
  install -m 644 "$s/ivorbiscodec.h" "$s/ivorbisfile.h" "$s/config_types.h" \
    "$PREFIX/include/tremor/"
  # Requires instead of Requires.private: with static libraries only, every
  # consumer has to link libogg as well.
  sed -e "s|@prefix@|$PREFIX|" -e 's|@exec_prefix@|${prefix}|' \
      -e 's|@libdir@|${exec_prefix}/lib|' -e 's|@includedir@|${prefix}/include|' \
      -e "s|@VERSION@|${VERSION[libvorbisidec]%%+*}|" -e 's|^Requires.private:|Requires:|' \
      "$s/vorbisidec.pc.in" > "$PREFIX/lib/pkgconfig/vorbisidec.pc"
}

# --- HarfBuzz ---------------------------------------------------------------
# Shaping with its own OpenType functions (the engine hands FreeType's glyphs
# over by index): the one-file build of its sources, no optional libraries.
build_harfbuzz() {
  local s b=$BUILD/harfbuzz
  s=$(fetch harfbuzz)
  rm -rf "$b" && mkdir -p "$b"
  quiet "$b/build.log" "$CXX" $CXXFLAGS -std=c++11 -fno-exceptions -fno-rtti -fno-threadsafe-statics \
    -I"$s/src" -c "$s/src/harfbuzz.cc" -o "$b/harfbuzz.o"
  rm -f "$PREFIX/lib/libharfbuzz.a"
  "$AR" rcs "$PREFIX/lib/libharfbuzz.a" "$b/harfbuzz.o"
  mkdir -p "$PREFIX/include/harfbuzz"
  install -m 644 "$s"/src/hb.h "$s"/src/hb-*.h "$PREFIX/include/harfbuzz/"
  cat > "$PREFIX/lib/pkgconfig/harfbuzz.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include

Name: harfbuzz
Description: HarfBuzz text shaping library
Version: ${VERSION[harfbuzz]%%+*}
Libs: -L\${libdir} -lharfbuzz
Cflags: -I\${includedir}/harfbuzz
EOF
}
