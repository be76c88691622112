// The harness on our own platform layer: its input intake and its device's back buffer.
#include "Harness.h"

#include <Vemo.h>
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

bool save_screenshot(const std::string& path) {
    auto* device = static_cast<IDirect3DDevice9*>(vemo::Root::singleton()->render_system()->device());
    return D3D9_SaveBackBufferPng(device, path);
}

}  // namespace harness
}  // namespace demo
