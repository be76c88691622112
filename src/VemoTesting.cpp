/*
 * Lets a test drive a running game from outside: it injects pointer, key, text and gamepad input,
 * changes the desktop, and reads back what was drawn. Calls check their arguments and the state
 * they need first, and report a failure by throwing a testing_error that names the call. Input
 * goes through posted messages or SendInput on Windows and through the platform layer's input
 * functions elsewhere. Changing the desktop needs the headless backend, so on Windows those calls
 * always throw.
 */
#include "VemoTesting.h"

#include <string>

#include "VemoRenderSystem.h"
#include "VemoRenderWindow.h"
#include "VemoRoot.h"
#include "Platform.h"
#include "d3d9/D3D9Readback.h"
#include "gamepad/Gamepad.h"

#if !defined(_WIN32)
#include "headless/HeadlessDesktop.h"
#include "win32/WinInput.h"
#include "win32/WinPresent.h"
#endif

namespace vemo {
namespace testing {

using namespace vemo_platform;

namespace {

const char* const source_file = "src/VemoTesting";

// Never returns, which lets callers such as vkey_of end on it without a return value. The line is
// passed in, so that the error points at the public call and not at a shared helper.
[[noreturn]] void fail(const std::string& message, int line) {
    throw testing_error("vemo::testing::" + message, line, source_file);
}

// Resolves a window to its handle and throws for null or for a window that has been closed, so the
// callers can use the handle without further tests.
HWND open_window(Render_Window* window, const char* call, int line) {
    if (!window) fail(std::string(call) + ": no window (null)", line);
    HWND hwnd = window_from_handle(window->window_handle());
    if (!IsWindow(hwnd)) fail(std::string(call) + ": the window is not open", line);
    return hwnd;
}

// Each link may be missing: no Root yet, no render system, or no device before Root::initialise.
// All three end in the same error.
IDirect3DDevice9* running_device(const char* call, int line) {
    Root* root = Root::singleton();
    Render_System* rs = root ? root->render_system() : nullptr;
    IDirect3DDevice9* device = rs ? rs->device() : nullptr;
    if (!device) fail(std::string(call) + ": no Root with an initialised render system", line);
    return device;
}

int vkey_of(Mouse_ButtonID button, const char* call, int line) {
    switch (button) {
        case MB_Left: return VK_LBUTTON;
        case MB_Right: return VK_RBUTTON;
        case MB_Middle: return VK_MBUTTON;
        default: break;
    }
    fail(std::string(call) + ": no such mouse button " + std::to_string(static_cast<int>(button)), line);
}

// UTF-8 into UTF-16 code units; empty with *ok false for malformed text.
std::u16string utf16_of(const std::string& utf8, bool* ok) {
    std::u16string out;
    *ok = false;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells how many bytes follow. A stray continuation byte (0x80 to 0xBF) or a
        // lead of 0xF8 and above gives -1 and is refused below, as is a sequence cut off by the
        // end of the text.
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        if (extra < 0 || utf8.size() - i <= static_cast<size_t>(extra)) return {};
        // The mask keeps the payload bits of the lead, and each following byte adds six more. For
        // E2 82 AC the lead leaves 0x2, then come 0x82 and 0x20AC.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const unsigned char c = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
            if ((c & 0xC0) != 0x80) return {};
            cp = (cp << 6) | (c & 0x3F);
        }
        // Smallest code point allowed for each length. It refuses overlong forms: C0 80 decodes to
        // 0, which is below 0x80. Surrogates and values above 0x10FFFF are refused as well.
        static const char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
        if (cp >= 0x10000) {
            // Above 0xFFFF a pair of units is needed: 0x1F600 less 0x10000 is 0xF600, which gives
            // 0xD83D and 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += static_cast<size_t>(extra) + 1;
    }
    *ok = true;
    return out;
}

#if defined(_WIN32)

// Packs x into the low and y into the high 16 bits, as mouse messages carry them: (10, 20) becomes
// 0x0014000A. The WORD casts keep a negative x from spilling into y.
LPARAM client_point(int x, int y) {
    return static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(x)) | (static_cast<DWORD>(static_cast<WORD>(y)) << 16));
}

[[noreturn]] void needs_headless(const char* call, int line) {
    fail(std::string(call) + ": needs the headless desktop, which exists only on Linux (VEMO_VIDEO=headless)", line);
}

#else

void require_headless(const char* call, int line) {
    if (!headless::in_use()) {
        fail(std::string(call) + ": needs the headless desktop (VEMO_VIDEO=headless); the video backend in use is "
                                 "another",
             line);
    }
}

#endif

}  // namespace

// ---- Input ------------------------------------------------------------------

void move_pointer(Render_Window* window, int x, int y) {
    // The point is given in client coordinates. The cursor needs it in screen coordinates, while
    // the message posted on Windows carries it as it came.
    HWND hwnd = open_window(window, "move_pointer", __LINE__);
    POINT screen{x, y};
    ClientToScreen(hwnd, &screen);
    SetCursorPos(screen.x, screen.y);
#if defined(_WIN32)
    PostMessageA(hwnd, WM_MOUSEMOVE, 0, client_point(x, y));
#else
    input::mouse_move(hwnd, screen);
#endif
}

// Moves only the cursor; unlike move_pointer it sends nothing to a window itself.
void move_pointer_on_desktop(int x, int y) { SetCursorPos(x, y); }

void press_button(Render_Window* window, Mouse_ButtonID button, bool down, int x, int y) {
    HWND hwnd = open_window(window, "press_button", __LINE__);
    const int vkey = vkey_of(button, "press_button", __LINE__);
#if defined(_WIN32)
    const UINT base = vkey == VK_LBUTTON ? WM_LBUTTONDOWN : vkey == VK_RBUTTON ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    const WPARAM held = vkey == VK_LBUTTON ? MK_LBUTTON : vkey == VK_RBUTTON ? MK_RBUTTON : MK_MBUTTON;
    // Each button's up message is numbered one above its down message. The held flag is sent only
    // on a press, because by the time of the release the button is no longer down. The cursor is
    // not moved; the point travels in the message alone.
    PostMessageA(hwnd, down ? base : base + 1, down ? held : 0, client_point(x, y));
#else
    POINT screen{x, y};
    ClientToScreen(hwnd, &screen);
    input::mouse_button(hwnd, vkey, down, false, screen);
#endif
}

void press_key(Render_Window* window, Key_Code key, bool down) {
    HWND hwnd = open_window(window, "press_key", __LINE__);
    const int vkey = static_cast<int>(key);
    if (vkey <= 0 || vkey > 0xFE) fail("press_key: no such key " + std::to_string(vkey), __LINE__);
#if defined(_WIN32)
    // Games poll the arrows' state (GetAsyncKeyState): only a keyboard event
    // changes it. Other keys arrive as messages.
    if (vkey >= VK_LEFT && vkey <= VK_DOWN) {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = static_cast<WORD>(vkey);
        in.ki.dwFlags = KEYEVENTF_EXTENDEDKEY | (down ? 0 : KEYEVENTF_KEYUP);
        // SendInput goes to the window that has the keyboard focus, which need not be the one
        // passed in.
        SendInput(1, &in, sizeof in);
        return;
    }
    // Alt and the keys pressed while it is held are system keys, as Windows
    // sends them: Alt+Enter and Alt+F4 reach the window procedure so.
    static bool alt_held = false;
    // Read before alt_held is updated, and Alt itself always counts, so both its press and its
    // release are system keys. The flag outlives the call and is shared by all windows: a test
    // that presses Alt must release it, or later keys stay system keys.
    const bool system_key = alt_held || vkey == VK_MENU;
    if (vkey == VK_MENU) alt_held = down;
    const UINT scan = MapVirtualKeyA(static_cast<UINT>(vkey), MAPVK_VK_TO_VSC);
    // Repeat count 1 in the low bits, scan code from bit 16, bit 29 for Alt, and the two top bits
    // on a release. With scan code 0x1C a press gives 0x001C0001, and 0x201C0001 while Alt is
    // held.
    const LPARAM lparam = static_cast<LPARAM>(1u | (scan << 16) | (system_key ? 0x20000000u : 0u) |
                                              (down ? 0u : 0xC0000000u));
    const UINT message = system_key ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    PostMessageA(hwnd, message, static_cast<WPARAM>(vkey), lparam);
#else
    // As a program posts it: its characters come from TranslateMessage on every backend.
    input::send_key(hwnd, vkey, down, false, false);
#endif
}

void type_text(Render_Window* window, const std::string& utf8) {
    HWND hwnd = open_window(window, "type_text", __LINE__);
    bool ok;
    const std::u16string units = utf16_of(utf8, &ok);
    // The whole text is converted before the first character is sent, so malformed text throws
    // with nothing typed.
    if (!ok) fail("type_text: the text is not UTF-8", __LINE__);
    // One event per UTF-16 unit: a character above 0xFFFF arrives as two, high surrogate first.
    for (char16_t unit : units) {
#if defined(_WIN32)
        PostMessageA(hwnd, WM_CHAR, static_cast<WPARAM>(unit), 1);  // the engine's window is an ANSI one
#else
        input::character(hwnd, unit);
#endif
    }
}

// ---- The desktop ------------------------------------------------------------

#if defined(_WIN32)

bool headless_desktop() { return false; }
// The arguments are not looked at: without a headless desktop there is nothing to act on, so each
// of these throws at once.
void change_desktop_resolution(int, int) { needs_headless("change_desktop_resolution", __LINE__); }
void activate(Render_Window*) { needs_headless("activate", __LINE__); }
void deactivate() { needs_headless("deactivate", __LINE__); }
void minimize(Render_Window*) { needs_headless("minimize", __LINE__); }
void restore(Render_Window*) { needs_headless("restore", __LINE__); }

#else

bool headless_desktop() { return headless::in_use(); }

void change_desktop_resolution(int width, int height) {
    require_headless("change_desktop_resolution", __LINE__);
    // Both sides must lie between 1 and 32767; anything else is refused before the desktop is
    // touched.
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) {
        fail("change_desktop_resolution: " + std::to_string(width) + " x " + std::to_string(height) +
                 " is no resolution",
             __LINE__);
    }
    headless::change_resolution(width, height);
}

void activate(Render_Window* window) {
    require_headless("activate", __LINE__);
    // The backend is checked first, so a test on the wrong one hears about that and not about its
    // window.
    headless::activate(open_window(window, "activate", __LINE__));
}

void deactivate() {
    require_headless("deactivate", __LINE__);
    // Activating null leaves no window active.
    headless::activate(nullptr);
}

void minimize(Render_Window* window) {
    require_headless("minimize", __LINE__);
    headless::minimize(open_window(window, "minimize", __LINE__));
}

void restore(Render_Window* window) {
    require_headless("restore", __LINE__);
    headless::restore(open_window(window, "restore", __LINE__));
}

#endif

// ---- Frames -----------------------------------------------------------------

unsigned long presented_frame_count(Render_Window* window) {
    HWND hwnd = open_window(window, "presented_frame_count", __LINE__);
#if defined(_WIN32)
    (void)hwnd;
    // The window is still checked first, so a closed one gives the same error on every platform.
    // As fail does not return, this branch needs no return value.
    fail("presented_frame_count: Windows does not count the frames presented to a window", __LINE__);
#else
    return backend::present_count(hwnd);
#endif
}

std::vector<std::uint32_t> read_frame(unsigned int* width, unsigned int* height) {
    if (!width || !height) fail("read_frame: null width or height", __LINE__);
    IDirect3DDevice9* device = running_device("read_frame", __LINE__);
    std::vector<std::uint32_t> pixels;
    UINT w = 0, h = 0;
    // The sizes go into locals and reach the caller only after a successful read, so a failure
    // leaves width and height unchanged.
    if (!D3D9_ReadBackBuffer(device, &pixels, &w, &h)) fail("read_frame: the back buffer cannot be read", __LINE__);
    *width = w;
    *height = h;
    return pixels;
}

void save_screenshot(const std::string& path) {
    IDirect3DDevice9* device = running_device("save_screenshot", __LINE__);
    // Saves at once, even in the middle of a frame, where Root::save_screenshot would wait for the
    // frame to be finished. It also throws where that one logs a warning and returns false.
    if (!D3D9_SaveBackBufferPng(device, path)) fail("save_screenshot: cannot save the screenshot " + path, __LINE__);
}

// ---- Gamepads ---------------------------------------------------------------

namespace {

void check_pad(int pad, const char* call, int line) {
    if (pad < 0 || pad >= gamepad::max_pads)
        fail(std::string(call) + ": no gamepad " + std::to_string(pad) + " (pads are 0 to 3)", line);
}

void check_plugged(int pad, const char* call, int line) {
    check_pad(pad, call, line);
    float low, high;
    // The rumble query serves as a test for presence, since it fails for a pad that is not plugged
    // in; the two values are thrown away. The number is checked before it, so the query sees only
    // pads in range.
    if (!gamepad::scripted_rumble(pad, &low, &high))
        fail(std::string(call) + ": gamepad " + std::to_string(pad) + " is not plugged in", line);
}

}  // namespace

void plug_gamepad(int pad, const std::string& name) {
    check_pad(pad, "plug_gamepad", __LINE__);
    // A pad in use is not replaced; unplug it first to give it another name.
    if (!gamepad::plug(pad, name.c_str()))
        fail("plug_gamepad: gamepad " + std::to_string(pad) + " is plugged in already", __LINE__);
}

void unplug_gamepad(int pad) {
    check_plugged(pad, "unplug_gamepad", __LINE__);
    gamepad::unplug(pad);
}

void press_gamepad_button(int pad, Gamepad_Button button, bool down) {
    check_plugged(pad, "press_gamepad_button", __LINE__);
    // The enum is cast by value, so Gamepad_Button and gamepad::Button must keep the same
    // numbering; the same goes for the axes below.
    if (!gamepad::press(pad, static_cast<gamepad::Button>(button), down))
        fail("press_gamepad_button: no gamepad button " + std::to_string(static_cast<int>(button)), __LINE__);
}

void move_gamepad_axis(int pad, Gamepad_Axis axis, float value) {
    check_plugged(pad, "move_gamepad_axis", __LINE__);
    // A false result covers both an unknown axis and a value that move_axis does not accept, so
    // the message names the two together.
    if (!gamepad::move_axis(pad, static_cast<gamepad::Axis>(axis), value))
        fail("move_gamepad_axis: no gamepad axis " + std::to_string(static_cast<int>(axis)) + " or no value " +
                 std::to_string(value),
             __LINE__);
}

void gamepad_rumble(int pad, float* low, float* high) {
    if (!low || !high) fail("gamepad_rumble: null low or high", __LINE__);
    // After this check the query below cannot fail for want of a pad, so its result is not tested.
    check_plugged(pad, "gamepad_rumble", __LINE__);
    gamepad::scripted_rumble(pad, low, high);
}

}  // namespace testing
}  // namespace vemo
