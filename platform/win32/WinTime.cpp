#include "win32/WinTime.h"

#include <chrono>
#include <thread>

// A page's clock and sleep are its own (web/WebTime.cpp).
#if !defined(__EMSCRIPTEN__)

namespace vemo_platform {

namespace {
using Clock = std::chrono::steady_clock;
// Taken during static initialisation, i.e. at process start for the library.
const Clock::time_point process_start = Clock::now();
}  // namespace

DWORD timeGetTime() {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - process_start);
    return static_cast<DWORD>(elapsed.count());
}

DWORD GetTickCount() { return timeGetTime(); }

void Sleep(DWORD milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace vemo_platform

#endif  // !__EMSCRIPTEN__
