#pragma once

#include "VemoExport.h"

// The engine's version: these macros are the headers' version, version() is
// the library's, so a game can tell when it runs on another build.
#define VEMO_VERSION_MAJOR 0
#define VEMO_VERSION_MINOR 2
#define VEMO_VERSION_PATCH 0
#define VEMO_VERSION_STRING "0.2.0"
// One number that grows with every release: major * 10000 + minor * 100 + patch.
#define VEMO_VERSION (VEMO_VERSION_MAJOR * 10000 + VEMO_VERSION_MINOR * 100 + VEMO_VERSION_PATCH)

// vemo's headers need C++17 or later (MSVC reports it in _MSVC_LANG).
#if defined(_MSVC_LANG)
#if _MSVC_LANG < 201703L
#error "vemo needs C++17 or later (/std:c++17)"
#endif
#elif defined(__cplusplus) && __cplusplus < 201703L
#error "vemo needs C++17 or later (-std=c++17)"
#endif

namespace vemo {

// The version of the library the game runs with, as "major.minor.patch".
VEMO_API const char* version();
// The same as one number, in the layout of VEMO_VERSION.
VEMO_API int version_number();

}  // namespace vemo
