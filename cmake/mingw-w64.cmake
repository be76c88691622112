# Cross-compiles for Windows x86-64 with Debian's mingw-w64 (posix-thread
# compilers, so std::thread and std::mutex work).
#   cmake -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The third-party libraries come from scripts/mingw-deps.sh, installed into
# VEMO_MINGW_PREFIX (default $VEMO_MINGW_CACHE/prefix or
# $HOME/.cache/vemo-mingw/prefix).

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_vemo_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_vemo_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_vemo_host}-g++-posix)
set(CMAKE_RC_COMPILER ${_vemo_host}-windres)

if(DEFINED ENV{VEMO_MINGW_PREFIX})
  set(_vemo_prefix "$ENV{VEMO_MINGW_PREFIX}")
elseif(DEFINED ENV{VEMO_MINGW_CACHE})
  set(_vemo_prefix "$ENV{VEMO_MINGW_CACHE}/prefix")
else()
  set(_vemo_prefix "$ENV{HOME}/.cache/vemo-mingw/prefix")
endif()
set(VEMO_MINGW_PREFIX "${_vemo_prefix}" CACHE PATH
  "Install prefix of the mingw-w64 third-party libraries (scripts/mingw-deps.sh)")
# try_compile projects read this file again; hand them the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VEMO_MINGW_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${_vemo_host} "${VEMO_MINGW_PREFIX}")
# Host programs (windres, wine, pkg-config), target libraries and packages only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Headers may also come from the host: stb is header-only in /usr/include/stb.
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)

# pkg-config sees only the mingw libraries; their .pc files hold absolute paths.
set(ENV{PKG_CONFIG_LIBDIR} "${VEMO_MINGW_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Executables and DLLs carry the GCC, libstdc++ and winpthread runtimes inside,
# so they run without libgcc_s_seh-1.dll, libstdc++-6.dll, libwinpthread-1.dll.
# A DLL that exports all its symbols must not export those runtimes' too.
set(_vemo_runtimes libgcc.a:libgcc_eh.a:libstdc++.a:libpthread.a:libwinpthread.a)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,${_vemo_runtimes}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -Wl,--exclude-libs,${_vemo_runtimes}")

# Lets try_run and gtest_discover_tests run the built programs.
find_program(VEMO_WINE wine)
if(VEMO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VEMO_WINE}")
endif()
