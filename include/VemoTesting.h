#pragma once

// Driving a game from its own automated tests and recorded sessions: input
// delivered to the game's window as the window system would deliver it, the
// desktop changed under the game (resolution, activation, minimising), and the
// frames it presents counted, read back and saved. docs/testing.md has the
// whole story and an example test.
//
// Where each call works:
// - Input (pointer, buttons, keys, text) and the frames: on Linux with either
//   video backend (VEMO_VIDEO=headless or sdl), and on Windows.
// - The desktop (resolution, activation, minimising): only on the headless
//   desktop (Linux, VEMO_VIDEO=headless), which is the one a test controls.
// A call that cannot work where it runs throws vemo::testing_error saying why;
// so does a call given a null or closed window.

#include "VemoExport.h"

#include <cstdint>
#include <string>
#include <vector>

#include "VemoException.h"
#include "VemoGamepadAxis.h"
#include "VemoGamepadButton.h"
#include "VemoKeyCode.h"
#include "VemoMouseButtonID.h"

namespace vemo {

class Render_Window;

// What a call of the testing API throws when it cannot work where it runs.
class VEMO_API testing_error : public base_error {
public:
    testing_error(const std::string& message, int line, const char* file) : base_error(message, line, file) {}
};

namespace testing {

// ---- Input ------------------------------------------------------------------
// Input is queued as the window's messages: the game sees it at its next
// message pump (the frame loop pumps before every frame).

// The pointer moved to client point (x, y) of the window: it is put there, and
// the window is asked for its cursor and gets WM_MOUSEMOVE.
VEMO_API void move_pointer(Render_Window* window, int x, int y);
// The pointer moved to a point of the desktop (screen pixels); the window under
// it, if any, hears of it as the window system tells it.
VEMO_API void move_pointer_on_desktop(int x, int y);
// A mouse button went down or up at client point (x, y) of the window. A press
// activates the window, as a click does.
VEMO_API void press_button(Render_Window* window, Mouse_ButtonID button, bool down, int x, int y);
// A key went down or up, as the keyboard reports it: the window gets WM_KEYDOWN
// / WM_KEYUP (WM_SYSKEYDOWN / WM_SYSKEYUP for Alt and keys held with it) and
// the key's state changes for GetAsyncKeyState.
VEMO_API void press_key(Render_Window* window, Key_Code key, bool down);
// Text typed into the window: WM_CHAR for each UTF-16 code unit of `utf8`.
// Throws testing_error for text that is not UTF-8.
VEMO_API void type_text(Render_Window* window, const std::string& utf8);

// ---- The desktop (headless only) --------------------------------------------

// Whether the game runs on the headless desktop (VEMO_VIDEO=headless, or no
// display could be opened); false on Windows. Opens no window of its own, but
// chooses the video backend when none was chosen yet.
VEMO_API bool headless_desktop();
// The desktop's resolution changed: every window gets WM_DISPLAYCHANGE.
VEMO_API void change_desktop_resolution(int width, int height);
// The user switched to the window (it becomes the active one) ...
VEMO_API void activate(Render_Window* window);
// ... or to another program (no window of the game is active).
VEMO_API void deactivate();
// The user minimised the window (it also loses activation), or restored it.
VEMO_API void minimize(Render_Window* window);
VEMO_API void restore(Render_Window* window);

// ---- Frames -----------------------------------------------------------------

// How many frames have been presented to the window since it was opened.
// Throws testing_error on Windows, whose window system does not count them.
VEMO_API unsigned long presented_frame_count(Render_Window* window);
// The frame last drawn by the render system of the running Root: its back
// buffer, `width` x `height` pixels of 0xAARRGGBB, top row first. Called from
// Frame_Listener::frame_ended, the frame just presented.
VEMO_API std::vector<std::uint32_t> read_frame(unsigned int* width, unsigned int* height);
// The same frame saved as an opaque PNG file; throws testing_error when it
// cannot be read or written.
VEMO_API void save_screenshot(const std::string& path);

// ---- Gamepads ---------------------------------------------------------------
// Scripted pads, on every platform: a pad plugged in here takes its slot (0 to
// 3) over from a real pad until it is unplugged. The input manager sees the
// change at its next update; every press and release counts, even two within
// one frame. A pad number out of range, a pad not plugged in (or plugged in
// twice), a button or axis out of range or a value that is not a number throw
// testing_error.

VEMO_API void plug_gamepad(int pad, const std::string& name);
// Whatever the pad held comes up with it.
VEMO_API void unplug_gamepad(int pad);
VEMO_API void press_gamepad_button(int pad, Gamepad_Button button, bool down);
// Sticks -1 .. 1 (y downwards), triggers 0 .. 1; values beyond are clamped.
VEMO_API void move_gamepad_axis(int pad, Gamepad_Axis axis, float value);
// The motor strengths the game last asked of a scripted pad.
VEMO_API void gamepad_rumble(int pad, float* low, float* high);

}  // namespace testing
}  // namespace vemo
