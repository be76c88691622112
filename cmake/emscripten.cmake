# Compiles for the web (WebAssembly) with Debian's Emscripten.
#   emcmake is not needed: cmake -B build-web -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake
# The third-party libraries come from scripts/web-deps.sh, installed into
# VEMO_WEB_PREFIX (default $VEMO_WEB_CACHE/prefix or $HOME/.cache/vemo-web/prefix).
# Emscripten's tools need NODE_PATH=/usr/share/nodejs (Debian's acorn).

if(NOT DEFINED ENV{NODE_PATH})
  set(ENV{NODE_PATH} /usr/share/nodejs)
endif()

if(DEFINED ENV{VEMO_WEB_PREFIX})
  set(_vemo_prefix "$ENV{VEMO_WEB_PREFIX}")
elseif(DEFINED ENV{VEMO_WEB_CACHE})
  set(_vemo_prefix "$ENV{VEMO_WEB_CACHE}/prefix")
else()
  set(_vemo_prefix "$ENV{HOME}/.cache/vemo-web/prefix")
endif()
set(VEMO_WEB_PREFIX "${_vemo_prefix}" CACHE PATH
  "Install prefix of the WebAssembly third-party libraries (scripts/web-deps.sh)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEMO_WEB_PREFIX)

# Tests and try_run run under Node; this Node's fetch cannot read the .wasm
# from a path, so Emscripten's loader falls back on reading the file.
find_program(VEMO_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${VEMO_NODE};--no-experimental-fetch" CACHE STRING "" FORCE)

find_file(VEMO_EMSCRIPTEN_PLATFORM Modules/Platform/Emscripten.cmake
  PATHS /usr/share/emscripten/cmake $ENV{EMSCRIPTEN}/cmake NO_DEFAULT_PATH REQUIRED)
include(${VEMO_EMSCRIPTEN_PLATFORM})

list(APPEND CMAKE_FIND_ROOT_PATH "${VEMO_WEB_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)

# pkg-config sees only the WebAssembly libraries; their .pc files hold absolute paths.
set(ENV{PKG_CONFIG_LIBDIR} "${VEMO_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
