#pragma once

// VEMO_API marks what the engine library exports. Everything else stays inside
// it (hidden on Linux, not exported from vemo.dll on Windows).
// VEMO_BUILDING_LIBRARY is set while the library itself is compiled;
// VEMO_STATIC when a program links the engine's objects directly.
#if defined(_WIN32)
#  if defined(VEMO_STATIC)
#    define VEMO_API
#  elif defined(VEMO_BUILDING_LIBRARY)
#    define VEMO_API __declspec(dllexport)
#  else
#    define VEMO_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define VEMO_API __attribute__((visibility("default")))
#else
#  define VEMO_API
#endif
