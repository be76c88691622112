// The process clock and the millisecond sleep.
#pragma once

#include "win32/WinTypes.h"

// Exported from the engine library: games read input the Win32 way, and test
// harnesses reach the device, the mixer and the desktop.
#pragma GCC visibility push(default)

namespace vemo_platform {

// Milliseconds since the process started, on a monotonic clock: changes of the
// system time never move it. Wraps after 49.7 days like the Win32 tick count.
DWORD timeGetTime();
DWORD GetTickCount();

// Pauses the calling thread for about the given number of milliseconds.
void Sleep(DWORD milliseconds);

}  // namespace vemo_platform

#pragma GCC visibility pop
