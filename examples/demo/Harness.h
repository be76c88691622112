// What the session harness needs below the engine: input delivered as the
// window system would deliver it. One implementation per platform: our
// platform layer on Linux, the real Win32 on Windows.
#pragma once

#include <cstdint>

namespace demo {
namespace harness {

// Puts the pointer at the desktop's top-left corner, where a fresh headless
// desktop has it, so every run starts from the same place.
void park_pointer();
// The pointer moved to a client point of the window.
void pointer_moved(std::uintptr_t window, int x, int y);
// The left button went down or up at a client point.
void left_button(std::uintptr_t window, bool down, int x, int y);
// A key (virtual-key code) went down or up.
void key(std::uintptr_t window, int vkey, bool down);
// The draw calls a GPU executor has been handed by the device so far; -1 when
// the device does not say (the software device, or the real Direct3D).
long long gpu_draw_calls(void* device);

}  // namespace harness
}  // namespace demo
