// The harness on Windows: input goes through the real Win32 (the pointer is
// moved, key states change as a keyboard would change them, button and key
// messages are posted to the window).
#include "Harness.h"

#include <windows.h>

namespace demo {
namespace harness {

namespace {

HWND window_of(std::uintptr_t handle) {
    return reinterpret_cast<HWND>(static_cast<std::intptr_t>(static_cast<std::int32_t>(handle)));
}

LPARAM client_point(int x, int y) {
    return static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(x)) | (static_cast<DWORD>(static_cast<WORD>(y)) << 16));
}

bool is_arrow(int vkey) { return vkey >= VK_LEFT && vkey <= VK_DOWN; }

}  // namespace

void park_pointer() { SetCursorPos(0, 0); }

void pointer_moved(std::uintptr_t window, int x, int y) {
    POINT screen{x, y};
    ClientToScreen(window_of(window), &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageA(window_of(window), WM_MOUSEMOVE, 0, client_point(x, y));
}

void left_button(std::uintptr_t window, bool down, int x, int y) {
    PostMessageA(window_of(window), down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0, client_point(x, y));
}

void key(std::uintptr_t window, int vkey, bool down) {
    // The game polls the arrows' state (GetAsyncKeyState): a keyboard event
    // changes it. Other keys arrive as messages.
    if (is_arrow(vkey)) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = static_cast<WORD>(vkey);
        in.ki.dwFlags = KEYEVENTF_EXTENDEDKEY | (down ? 0 : KEYEVENTF_KEYUP);
        SendInput(1, &in, sizeof in);
        return;
    }
    const UINT scan = MapVirtualKeyA(static_cast<UINT>(vkey), MAPVK_VK_TO_VSC);
    const LPARAM lparam = static_cast<LPARAM>(1u | (scan << 16) | (down ? 0u : 0xC0000000u));
    PostMessageA(window_of(window), down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vkey), lparam);
}

long long gpu_draw_calls(void*) { return -1; }

}  // namespace harness
}  // namespace demo
