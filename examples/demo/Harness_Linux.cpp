// The harness on our own platform layer: its input intake.
#include "Harness.h"

#include <d3d9/D3D9.h>
#include <win32/WinInput.h>
#include <win32/WinUser.h>

namespace demo {
namespace harness {

using namespace vemo_platform;

namespace {
HWND window_of(std::uintptr_t handle) { return reinterpret_cast<HWND>(handle); }
POINT to_screen(std::uintptr_t window, int x, int y) {
    POINT p{static_cast<LONG>(x), static_cast<LONG>(y)};
    ClientToScreen(window_of(window), &p);
    return p;
}
}  // namespace

void park_pointer() { SetCursorPos(0, 0); }

void pointer_moved(std::uintptr_t window, int x, int y) {
    const POINT screen = to_screen(window, x, y);
    SetCursorPos(screen.x, screen.y);
    input::mouse_move(window_of(window), screen);
}

void left_button(std::uintptr_t window, bool down, int x, int y) {
    input::mouse_button(window_of(window), VK_LBUTTON, down, false, to_screen(window, x, y));
}

void key(std::uintptr_t window, int vkey, bool down) { input::key(window_of(window), vkey, down, false); }

long long gpu_draw_calls(void* device) {
    D3D9ExecutorInfo info;
    if (!D3D9_GetExecutorInfo(static_cast<IDirect3DDevice9*>(device), &info) || info.name != "opengl") return -1;
    return static_cast<long long>(info.batches);
}

}  // namespace harness
}  // namespace demo
