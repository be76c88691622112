// VEMO_PLATFORM_API marks the few platform calls that programs outside the
// engine library may make on Windows (the demo's session harness records the
// mixer). On Linux the exported headers say so with visibility pragmas.
#pragma once

#if defined(_WIN32) && !defined(VEMO_STATIC)
#  if defined(VEMO_BUILDING_LIBRARY)
#    define VEMO_PLATFORM_API __declspec(dllexport)
#  else
#    define VEMO_PLATFORM_API __declspec(dllimport)
#  endif
#else
#  define VEMO_PLATFORM_API
#endif
