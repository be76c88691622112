// The headless video backend's virtual desktop (VEMO_VIDEO=headless): a screen of
// 1024 x 768 pixels with a pointer, a keyboard and no picture. Tests drive it as a
// user would: they move the pointer, press keys and buttons, switch activation,
// and read back window rectangles with GetWindowRect. Internal to the engine:
// games reach it through the testing API (include/VemoTesting.h), the engine's
// own tests also directly through the static library.
#pragma once

#include "win32/WinUser.h"

namespace vemo_platform {
namespace headless {

constexpr int desktop_width = 1024;
constexpr int desktop_height = 768;

// True when the headless backend is the one in use (it is chosen on first use).
bool in_use();
// Destroys every window, forgets classes, queued messages, key states and the
// cursor, puts the pointer at (0, 0) and the resolution back to 1024 x 768.
// For tests that need a clean desktop.
void reset_desktop();

// Moves the pointer; the window under it gets WM_SETCURSOR and WM_MOUSEMOVE.
void move_pointer(int x, int y);
// Presses or releases VK_LBUTTON, VK_RBUTTON or VK_MBUTTON where the pointer is.
void press_button(int button, bool down);
// Presses or releases a key; the message goes to the active window.
void press_key(int vkey, bool down);
// The user switched to `hwnd`, or to another program when null.
void activate(HWND hwnd);
// The user (or the window system) moved, resized, minimised or restored a window.
void user_set_window_rect(HWND hwnd, int x, int y, int width, int height);
void minimize(HWND hwnd);
void restore(HWND hwnd);
// The screen's resolution changed (WM_DISPLAYCHANGE).
void change_resolution(int width, int height);
// The cursor shown over the windows: null while hidden.
HCURSOR shown_cursor();

}  // namespace headless
}  // namespace vemo_platform
