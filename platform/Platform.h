// The engine's one door to the platform: the Win32, Direct3D 9, D3DX,
// DirectSound, winmm and FSOUND names its sources call, reached unqualified
// (after `using namespace vemo_platform`) or as vemo_platform::Name.
// Never qualify a name the Windows SDK defines as a macro (FAILED, DSBPLAY_LOOPING,
// D3DTS_WORLD, LoadLibrary ...): on Windows it is not in any namespace.
#pragma once

#if defined(_WIN32)
#  include "PlatformWindows.h"
#else
#  include "PlatformLinux.h"
#endif

#include <cstdint>

namespace vemo_platform {

// Window handles travel through the engine's interface as 32-bit numbers
// (64-bit Windows keeps them within 32 bits); widening sign-extends, as Windows does.
inline HWND window_from_handle(unsigned int handle) {
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(handle)));
}

inline unsigned int handle_from_window(HWND window) {
    return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(window));
}

}  // namespace vemo_platform
