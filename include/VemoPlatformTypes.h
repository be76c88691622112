#pragma once

// The platform types the public headers name, declared for the platform the
// game is compiled for: on Windows the SDK's own types, elsewhere the engine's
// platform layer. Either way they are reached as vemo_platform::Name.
#if defined(_WIN32)
#  include "VemoPlatformTypesWindows.h"
#else
#  include "VemoPlatformTypesLinux.h"
#endif
