// What a window's video backend does for the Direct3D device of the platform
// layer: show finished frames, switch full screen, and host OpenGL.
//
// Win32 has no such calls (on Windows the device draws into the window itself),
// so they live in a namespace of their own. Here the device renders into memory
// and hands each presented back buffer to the window's video backend, and tells
// the backend when the device owns the screen.
#pragma once

#include <cstdint>
#include <vector>

#include "win32/WinTypes.h"

namespace vemo_platform {
namespace backend {

// Shows one frame in `hwnd`: `width` x `height` A8R8G8B8 pixels (0xAARRGGBB per
// 32-bit word, alpha ignored), rows `pitch` bytes apart, top row first. The pixels
// are copied before the call returns. The SDL backend scales the frame to the
// window (letter-boxed in full screen); the headless backend shows nothing.
// False when the window does not exist or the arguments are unusable.
bool present_frame(HWND hwnd, const void* pixels, UINT width, UINT height, UINT pitch);

// Shows one frame scaled into `dest`, a rectangle of the window's client area
// (it may reach past the area's edges); the rest of the area shows the
// window's bar colour. Each pixel of `dest` shows the frame's pixel under its
// centre (nearest, no blending), so a pointer position maps back exactly.
bool present_frame_into(HWND hwnd, const void* pixels, UINT width, UINT height, UINT pitch, const RECT& dest);
// The colour (0xAARRGGBB, alpha ignored) of what a scaled frame leaves
// uncovered; black until set.
bool set_bar_color(HWND hwnd, std::uint32_t color);
std::uint32_t bar_color(HWND hwnd);
// Whether the window keeps what it shows, for window_picture. Off by default:
// keeping costs a copy of every frame (a read-back from the GPU with OpenGL),
// which only tests and diagnostics want to pay.
bool keep_window_picture(HWND hwnd, bool keep);
bool keeps_window_picture(HWND hwnd);
// What the window shows of its last frame, client-area sized, 0xAARRGGBB top
// row first (in the drawable's pixels on a high-DPI display); false when the
// window does not keep its picture or nothing can be read: a window never
// presented since, on SDL a frame not shown through present_frame_into.
bool window_picture(HWND hwnd, std::vector<std::uint32_t>* pixels, int* width, int* height);
// For a device that draws into the window itself (OpenGL): what this frame
// put there, as window_picture gives it. Ignored unless the window keeps its
// picture; the vector is taken.
bool store_window_picture(HWND hwnd, std::vector<std::uint32_t>* pixels, int width, int height);

// Puts the window in full screen (the SDL backend uses desktop full screen: the
// display mode is left alone and frames are scaled) or back to its window.
// For a device created or reset with Windowed = FALSE, and back.
bool set_full_screen(HWND hwnd, bool full_screen);

bool is_full_screen(HWND hwnd);

// How many frames were presented to the window so far (by present_frame or swap_gl).
unsigned long present_count(HWND hwnd);

// OpenGL in a window, for a device that draws on the GPU. The context is the
// caller's: made current on the calling thread, null when the window's backend
// has no OpenGL (headless, a driver without it) or the version is refused.
// `es` asks for OpenGL ES instead of a core profile.
void* create_gl_context(HWND hwnd, int major, int minor, bool es);
// Whether the window was made for OpenGL at all (a context may still be refused).
bool offers_gl(HWND hwnd);
bool make_gl_context_current(HWND hwnd, void* context);
void delete_gl_context(void* context);
// The address of an OpenGL function of the current context's driver.
void* gl_proc_address(const char* name);
// The window's drawable in pixels (its client area, scaled as the display is).
bool drawable_size(HWND hwnd, int* width, int* height);
// Shows what was drawn into the window's default framebuffer; counts as a
// presented frame.
bool swap_gl(HWND hwnd);

}  // namespace backend
}  // namespace vemo_platform
