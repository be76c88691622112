// The user32 subset's shared state (WinUserState.h).
#include "win32/WinUserState.h"

#include "win32/WinBackend.h"

namespace vemo_platform {

namespace user32 {

State& state() {
    static State* s = new State;  // outlives static destruction: windows may be torn down late
    return *s;
}

Window* find_window(HWND hwnd) {
    State& s = state();
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end()) return nullptr;
    return &it->second;
}

}  // namespace user32

}  // namespace vemo_platform
