// Input as the backends report it (WinInput.h): key, character, pointer and
// window events become the key state and the messages Win32 would produce.
#include "win32/WinInput.h"

#include <vector>

#include "win32/WinBackend.h"
#include "win32/WinUserState.h"

namespace vemo_platform {

using namespace user32;

namespace input {

// Example: a first press of 'A' has scan code 0x1E and gives 0x001E0001, repeat count 1 in the low
// word.
LPARAM key_lparam(int vkey, bool down, bool repeat, bool alt) {
    bool extended = false;
    const int scan = scan_code(vkey, &extended);
    LPARAM lp = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
    if (extended) lp |= KF_EXTENDED_BIT;
    if (alt) lp |= KF_ALTDOWN_BIT;
    // A key being released was down before, so a release carries this bit whatever repeat says.
    if (!down || repeat) lp |= KF_REPEAT_BIT;
    if (!down) lp |= KF_UP_BIT;
    return lp;
}

void key(HWND hwnd, int vkey, bool down, bool repeat) {
    const Video_Backend* backend = current_backend();
    send_key(hwnd, vkey, down, repeat, backend && backend->provides_text());
}

void send_key(HWND hwnd, int vkey, bool down, bool repeat, bool text_apart) {
    bool alt_before;
    {
        Lock lock(state().mutex);
        // Sampled before the update, because releasing Alt clears the state that makes its own
        // release a system key.
        alt_before = state().keys[VK_MENU];
    }
    update_key_state(vkey, down);
    const int generic = generic_key(vkey);
    bool alt_now;
    {
        Lock lock(state().mutex);
        alt_now = state().keys[VK_MENU];
    }
    // Example: with Alt held, F4 goes down as WM_SYSKEYDOWN. If Alt is released first, that is
    // WM_SYSKEYUP, and the later release of F4 is a plain WM_KEYUP.
    const bool alt = down ? alt_now : alt_before;
    const bool system = generic == VK_MENU || vkey == VK_F10 || alt;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    if (hwnd) {
        // The wParam has the generic code, while the lParam is built from the original one. The
        // side thus survives in the scan code or the extended bit: VK_RCONTROL arrives as
        // VK_CONTROL with the extended bit.
        post(hwnd, message, static_cast<WPARAM>(generic), key_lparam(vkey, down, repeat, alt), false,
             text_apart ? text_follows : 0);
    }
}

void character(HWND hwnd, unsigned int code_unit) {
    if (hwnd) post(hwnd, WM_CHAR, static_cast<WPARAM>(code_unit), 1, false);
}

void mouse_move(HWND hwnd, POINT screen) {
    if (!hwnd) return;
    // Sent, not posted, so the window can choose its cursor before the move is queued. The
    // position is converted afterwards and so allows for a window moved by its handler.
    SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    POINT client = screen;
    ScreenToClient(hwnd, &client);
    WPARAM flags;
    {
        Lock lock(state().mutex);
        flags = mouse_key_flags();
    }
    post(hwnd, WM_MOUSEMOVE, flags, MAKELPARAM(client.x, client.y), false);
}

void mouse_button(HWND hwnd, int button, bool down, bool double_click, POINT screen) {
    // Comes before the flags are read, so a press includes its own button in them and a release
    // does not. It also comes before the null check, which keeps the state right outside any
    // window.
    update_key_state(button, down);
    if (!hwnd) return;
    UINT base;
    switch (button) {
        case VK_LBUTTON: base = WM_LBUTTONDOWN; break;
        case VK_RBUTTON: base = WM_RBUTTONDOWN; break;
        case VK_MBUTTON: base = WM_MBUTTONDOWN; break;
        default: return;
    }
    // Win32 numbers each button's messages in a row: down, up, double click. For the left button
    // these are 0x0201, 0x0202 and 0x0203.
    UINT message = down ? base : base + 1;
    WPARAM flags;
    UINT class_style_bits = 0;
    {
        Lock lock(state().mutex);
        flags = mouse_key_flags();
        if (Window* w = find_window(hwnd)) class_style_bits = w->class_style;
    }
    // A window whose class lacks CS_DBLCLKS gets the second press as an ordinary one.
    if (down && double_click && (class_style_bits & CS_DBLCLKS)) message = base + 2;
    if (down) {
        SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, message));
        if (GetActiveWindow() != hwnd) activate(hwnd);
    }
    POINT client = screen;
    ScreenToClient(hwnd, &client);
    post(hwnd, message, flags, MAKELPARAM(client.x, client.y), false);
}

void wheel(HWND hwnd, int delta, POINT screen) {
    if (!hwnd) return;
    WPARAM flags;
    {
        Lock lock(state().mutex);
        flags = mouse_key_flags();
    }
    // The delta sits in the high word as a signed 16-bit value, so -120 is stored as 0xFF88.
    // Unlike the other pointer messages, this one keeps screen coordinates.
    post(hwnd, WM_MOUSEWHEEL, MAKELONG(static_cast<WORD>(flags), static_cast<WORD>(delta)),
         MAKELPARAM(screen.x, screen.y), false);
}

void key_state(int vkey, bool down) { update_key_state(vkey, down); }

void window_rect_changed(HWND hwnd, const RECT& rect, bool minimized) {
    RECT before;
    bool was_minimized;
    {
        Lock lock(state().mutex);
        Window* w = find_window(hwnd);
        if (!w) return;
        before = w->rect;
        was_minimized = w->minimized;
        w->minimized = minimized;
        // A minimised window keeps its last normal rectangle, which is then the "before" that the
        // restore is compared with.
        if (!minimized) w->rect = rect;
    }
    if (minimized) {
        // Repeated reports of a minimised window send nothing more.
        if (!was_minimized) SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        return;
    }
    if (was_minimized) {
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(rect.right - rect.left, rect.bottom - rect.top));
    }
    send_rect_change(hwnd, before, rect);
}

void window_focus(HWND hwnd, bool focused) {
    if (focused) {
        // A loss counts only if this window is still the active one. If another window's gain was
        // reported first, the late loss must not deactivate that window.
        activate(hwnd);
    } else if (GetActiveWindow() == hwnd) {
        activate(nullptr);
    }
}

void display_changed(int width, int height) {
    std::vector<HWND> all;
    {
        Lock lock(state().mutex);
        // Handles are copied so that the messages go out without the lock; a handler may create or
        // destroy windows and so change the map.
        for (auto& entry : state().windows) all.push_back(entry.first);
    }
    for (HWND hwnd : all) SendMessageA(hwnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
}

HWND window_at(int x, int y) {
    State& s = state();
    Lock lock(s.mutex);
    for (HWND hwnd : s.z_order) {
        Window* w = find_window(hwnd);
        // Right and bottom edges are exclusive: a window from 0 to 640 covers x = 0 to 639, so two
        // windows side by side never both claim the shared edge.
        if (w && w->visible && !w->minimized && x >= w->rect.left && x < w->rect.right && y >= w->rect.top &&
            y < w->rect.bottom) {
            return hwnd;
        }
    }
    return nullptr;
}

void destroy_all_windows_and_state() {
    std::vector<HWND> all;
    {
        Lock lock(state().mutex);
        all = state().z_order;
    }
    // Works on a copy of the z-order, since destroying windows may alter the original, and runs
    // while the classes and queues still exist.
    for (HWND hwnd : all) DestroyWindow(hwnd);
    State& s = state();
    Lock lock(s.mutex);
    s.classes.clear();
    s.queues.clear();
    s.active = nullptr;
    s.cursor = nullptr;
    s.cursor_set = false;
    s.show_count = 0;
    s.keys.fill(false);
    s.pressed.fill(false);
    s.synchronous.fill(false);
}

}  // namespace input

}  // namespace vemo_platform
