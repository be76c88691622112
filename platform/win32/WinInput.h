// How video backends report what happens on their side: the user32 subset turns
// each report into the messages and states Win32 would produce.
// Internal to the platform layer.
#pragma once

#include "win32/WinUser.h"

namespace vemo_platform {

namespace input {

// The lParam of a key message: repeat count 1, scan code, extended, context
// (Alt down), previous state and transition bits.
LPARAM key_lparam(int vkey, bool down, bool repeat, bool alt);
// A key went down or up (side-specific codes such as VK_LSHIFT also update the
// generic one): updates the key state and posts WM_KEYDOWN / WM_KEYUP, or
// WM_SYSKEYDOWN / WM_SYSKEYUP for Alt, F10 and keys pressed with Alt held.
// A null window only updates the state. The backend's own keyboard: when the
// backend delivers typed text as characters of its own, TranslateMessage makes
// none for these keys.
void key(HWND hwnd, int vkey, bool down, bool repeat);
// The same, with text_apart saying whether the key's text arrives apart; false
// for keys a program scripts, whose characters come from TranslateMessage.
void send_key(HWND hwnd, int vkey, bool down, bool repeat, bool text_apart);
// Posts WM_CHAR with one UTF-16 code unit (text typed on the backend's side).
void character(HWND hwnd, unsigned int code_unit);
// Typed UTF-8 as UTF-16 code units, one call of unit(code_unit) each: a
// broken sequence gives U+FFFD, a stray byte is skipped. Returns how many
// characters it read.
template <class Unit>
int utf16_units(const char* utf8, Unit unit) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8);
    int characters = 0;
    while (*p) {
        unsigned int cp;
        int extra;
        if (*p < 0x80) { cp = *p; extra = 0; }
        else if ((*p & 0xE0) == 0xC0) { cp = *p & 0x1F; extra = 1; }
        else if ((*p & 0xF0) == 0xE0) { cp = *p & 0x0F; extra = 2; }
        else if ((*p & 0xF8) == 0xF0) { cp = *p & 0x07; extra = 3; }
        else { ++p; continue; }
        ++p;
        for (int i = 0; i < extra; ++i) {
            if ((*p & 0xC0) != 0x80) { cp = 0xFFFD; break; }
            cp = (cp << 6) | (*p++ & 0x3F);
        }
        ++characters;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return characters;
}
// Sends WM_SETCURSOR (HTCLIENT) and posts WM_MOUSEMOVE with client coordinates.
void mouse_move(HWND hwnd, POINT screen);
// VK_LBUTTON, VK_RBUTTON or VK_MBUTTON went down or up at a screen point.
// A press activates the window and is preceded by WM_SETCURSOR.
void mouse_button(HWND hwnd, int button, bool down, bool double_click, POINT screen);
// Posts WM_MOUSEWHEEL; delta in multiples of WHEEL_DELTA per notch.
void wheel(HWND hwnd, int delta, POINT screen);
// Updates the key state only (for GetAsyncKeyState).
void key_state(int vkey, bool down);
// The window was moved, resized, minimised or restored by the user or the system.
void window_rect_changed(HWND hwnd, const RECT& rect, bool minimized);
// The window gained (true) or lost (false) activation.
void window_focus(HWND hwnd, bool focused);
// The display's resolution changed: WM_DISPLAYCHANGE to every window.
void display_changed(int width, int height);
// The visible window under a screen point, topmost first; null when none.
HWND window_at(int x, int y);
// The IDC_ number of a system cursor handle, 0 for any other.
int cursor_id(HCURSOR cursor);
// The cursor to show now (null: hidden).
HCURSOR current_cursor();
// Destroys every window and forgets classes, queued messages, key states and
// the cursor: a desktop as at start, for tests.
void destroy_all_windows_and_state();

}  // namespace input
}  // namespace vemo_platform
