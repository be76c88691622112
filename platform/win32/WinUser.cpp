/*
 * Emulates the Win32 windowing calls on top of a Video_Backend, with classes, windows, z-order,
 * message queues, cursor and key tables kept in one State behind a recursive mutex. The backend
 * reports input through the functions of the input namespace, which update the tables and then
 * post messages to a queue or send them straight to a window procedure. PeekMessageA pumps the
 * backend and takes messages from the calling thread's queue, TranslateMessage may add a
 * character, and DispatchMessageA runs the procedure through SendMessageA. Code that sends a
 * message first copies what it needs under the lock and releases it, and must look the window up
 * again afterwards, since the procedure may have destroyed it.
 */
#include "win32/WinUser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "win32/WinBase.h"
#include "win32/WinBackend.h"
#include "win32/WinInput.h"
#include "win32/WinPresent.h"
#include "win32/WinTime.h"

namespace vemo_platform {

namespace {

// The name is stored beside the class because wc.lpszClassName is made to point into it. Map nodes
// do not move, so that pointer holds until the class is erased.
struct Window_Class {
    std::string name;
    WNDCLASSA wc;
};

// One window's record, living in the windows map from CreateWindowExA until DestroyWindow erases
// it. A pointer to it must not be kept across a sent message.
struct Window {
    std::string title;
    WNDPROC proc = nullptr;
    // Procedure, style and cursor are copied from the class at creation, so a window goes on
    // working after its class is unregistered.
    UINT class_style = 0;
    HCURSOR class_cursor = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    // Position in screen coordinates, with right and bottom exclusive. No frame is modelled, so
    // the client area has the same origin and size.
    RECT rect{0, 0, 0, 0};
    HINSTANCE instance = nullptr;
    LONG_PTR user_data = 0;
    LONG_PTR id = 0;
    // The creating thread, whose queue receives whatever is posted to this window.
    std::thread::id thread;
    // The backend's own handle; it stays null while the backend is still creating the window.
    void* native = nullptr;
    bool visible = false;
    // While this is set, rect keeps the last position reported before minimizing.
    bool minimized = false;
    bool full_screen = false;
    // Set once DestroyWindow has begun, to stop a second teardown from inside the window's own
    // procedure.
    bool destroying = false;
    unsigned long presents = 0;
};

// All state of the windowing system. The mutex guards the tables; it is never
// held while a window procedure or the backend's event pump runs.
struct State {
    // Recursive because some functions call others that lock again, as SetWindowLongPtrA does with
    // GetWindowLongPtrA.
    std::recursive_mutex mutex;
    std::map<std::string, Window_Class> classes;
    std::map<HWND, Window> windows;
    std::vector<HWND> z_order;  // front first
    std::map<std::thread::id, std::deque<MSG>> queues;
    HWND active = nullptr;
    HCURSOR cursor = nullptr;
    // Tells a cursor that was never set, reported as the arrow, from one deliberately set to null.
    bool cursor_set = false;
    // The cursor is hidden while this is below zero, so it starts out shown.
    int show_count = 0;
    std::unique_ptr<Video_Backend> backend;
    // Handles run 0x10010, 0x10014 and so on. The counter is not rewound by reset, so a stale
    // handle does not come to name a newer window.
    std::uintptr_t next_handle = 0x10010;
    // The live state as the backend last reported it, ahead of any key messages still waiting in a
    // queue.
    std::array<bool, 256> keys{};
    // Marks keys that went down since GetAsyncKeyState last asked about them.
    std::array<bool, 256> pressed{};
    // The key state as of the last key message taken from the queue (GetKeyState).
    std::array<bool, 256> synchronous{};
};

State& state() {
    static State* s = new State;  // outlives static destruction: windows may be torn down late
    return *s;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// Lower-cases the name so that lookups ignore case: "Main" and "MAIN" share one key. A null name
// gives the empty key.
std::string class_key(LPCSTR name) {
    std::string key;
    for (const char* p = name; p && *p; ++p) key += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return key;
}

// The caller must hold the state lock, and the pointer is good only until the window is erased. An
// unknown or null handle gives null.
Window* find_window(HWND hwnd) {
    State& s = state();
    auto it = s.windows.find(hwnd);
    if (it == s.windows.end()) return nullptr;
    return &it->second;
}

// Distinct addresses serve as the handles of system cursors, icons and stock objects.
constexpr WORD system_cursor_ids[] = {32512, 32513, 32514, 32515, 32646, 32648, 32649};
// Only the addresses of these tags matter; nothing reads or writes their contents. The index
// matches system_cursor_ids, which lets cursor_id turn a handle back into its number.
char cursor_tags[sizeof(system_cursor_ids) / sizeof(system_cursor_ids[0])];
char application_icon_tag;
char stock_object_tags[20];

// Hands the backend a null cursor while the show count is negative. Without a backend it does
// nothing, so callers make sure one exists by calling current_backend first.
void apply_cursor() {
    State& s = state();
    HCURSOR shown;
    Video_Backend* b;
    {
        Lock lock(s.mutex);
        shown = s.show_count < 0 ? nullptr : s.cursor;
        b = s.backend.get();
    }
    if (b) b->show_cursor(shown);
}

// Creates the thread's queue on first use. The caller must hold the lock for as long as it uses
// the reference.
std::deque<MSG>& queue_of(std::thread::id thread) { return state().queues[thread]; }

// Puts a message in the queue of the window's owner, or of the calling thread when hwnd is null.
// The time is stamped here, while the pointer position is filled in only when PeekMessageA returns
// the message. A window that no longer exists makes it fail and queues nothing.
BOOL post(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool front) {
    State& s = state();
    Lock lock(s.mutex);
    std::thread::id thread = std::this_thread::get_id();
    if (hwnd) {
        Window* w = find_window(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        thread = w->thread;
    }
    MSG msg{hwnd, message, wparam, lparam, GetTickCount(), POINT{0, 0}};
    if (front) {
        queue_of(thread).push_front(msg);
    } else {
        queue_of(thread).push_back(msg);
    }
    return TRUE;
}

// Builds the MK_ flags from the live key table. It takes no lock itself, so callers hold it, and
// they update the button's state first so that the flags include the current event.
WPARAM mouse_key_flags() {
    State& s = state();
    WPARAM flags = 0;
    if (s.keys[VK_LBUTTON]) flags |= MK_LBUTTON;
    if (s.keys[VK_RBUTTON]) flags |= MK_RBUTTON;
    if (s.keys[VK_MBUTTON]) flags |= MK_MBUTTON;
    if (s.keys[VK_SHIFT]) flags |= MK_SHIFT;
    if (s.keys[VK_CONTROL]) flags |= MK_CONTROL;
    return flags;
}

void set_key(int vkey, bool down) {
    State& s = state();
    if (vkey <= 0 || vkey > 255) return;
    // Only a change from up to down counts as a press, so auto-repeat does not set the flag again
    // after it has been read.
    if (down && !s.keys[vkey]) s.pressed[vkey] = true;
    s.keys[vkey] = down;
}

// Side-specific modifier codes also drive the generic one.
void update_key_state(int vkey, bool down) {
    State& s = state();
    Lock lock(s.mutex);
    set_key(vkey, down);
    auto pair = [&](int generic, int left, int right) {
        // A bare generic code is credited to the left key. The generic state is then worked out
        // from both sides, so releasing left Shift while right Shift is held leaves VK_SHIFT down.
        if (vkey == generic) set_key(left, down);
        if (vkey == generic || vkey == left || vkey == right) set_key(generic, s.keys[left] || s.keys[right]);
    };
    pair(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    pair(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    pair(VK_MENU, VK_LMENU, VK_RMENU);
}

// Key messages carry the generic modifier code; the side survives only in the scan code and the
// extended bit made by key_lparam.
int generic_key(int vkey) {
    switch (vkey) {
        case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
        case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
        case VK_LMENU: case VK_RMENU: return VK_MENU;
        default: return vkey;
    }
}

// Set-1 scan codes of a PC keyboard; `extended` for the keys of the grey block.
int scan_code(int vkey, bool* extended) {
    *extended = false;
    // The letters of a keyboard row have consecutive scan codes, so a letter's index in its row is
    // added to the row's first code. R is at index 3 of the top row, giving 0x10 + 3 = 0x13.
    static const char* const row_q = "QWERTYUIOP";
    static const char* const row_a = "ASDFGHJKL";
    static const char* const row_z = "ZXCVBNM";
    if (vkey >= 'A' && vkey <= 'Z') {
        if (const char* p = std::strchr(row_q, vkey)) return 0x10 + static_cast<int>(p - row_q);
        if (const char* p = std::strchr(row_a, vkey)) return 0x1E + static_cast<int>(p - row_a);
        if (const char* p = std::strchr(row_z, vkey)) return 0x2C + static_cast<int>(p - row_z);
    }
    // The digit row starts at 0x02 for 1, so 3 gives 0x04. Zero sits after 9 on the keyboard and
    // needs its own case.
    if (vkey >= '1' && vkey <= '9') return 0x02 + (vkey - '1');
    if (vkey == '0') return 0x0B;
    // F1 to F10 are consecutive, 0x3B to 0x44; F11 and F12 lie elsewhere and are handled in the
    // switch below.
    if (vkey >= VK_F1 && vkey <= VK_F1 + 9) return 0x3B + (vkey - VK_F1);
    switch (vkey) {
        case VK_ESCAPE: return 0x01;
        case VK_BACK: return 0x0E;
        case VK_TAB: return 0x0F;
        case VK_RETURN: return 0x1C;
        case VK_CONTROL: case VK_LCONTROL: return 0x1D;
        case VK_RCONTROL: *extended = true; return 0x1D;
        case VK_SHIFT: case VK_LSHIFT: return 0x2A;
        case VK_RSHIFT: return 0x36;
        case VK_MENU: case VK_LMENU: return 0x38;
        case VK_RMENU: *extended = true; return 0x38;
        case VK_SPACE: return 0x39;
        case VK_CAPITAL: return 0x3A;
        case VK_F1 + 10: return 0x57;
        case VK_F12: return 0x58;
        case VK_OEM_MINUS: return 0x0C;
        case VK_OEM_PLUS: return 0x0D;
        case VK_OEM_4: return 0x1A;
        case VK_OEM_6: return 0x1B;
        case VK_OEM_1: return 0x27;
        case VK_OEM_7: return 0x28;
        case VK_OEM_3: return 0x29;
        case VK_OEM_5: return 0x2B;
        case VK_OEM_COMMA: return 0x33;
        case VK_OEM_PERIOD: return 0x34;
        case VK_OEM_2: return 0x35;
        default: break;
    }
    *extended = true;
    switch (vkey) {
        case VK_HOME: return 0x47;
        case VK_UP: return 0x48;
        case VK_PRIOR: return 0x49;
        case VK_LEFT: return 0x4B;
        case VK_RIGHT: return 0x4D;
        case VK_END: return 0x4F;
        case VK_DOWN: return 0x50;
        case VK_NEXT: return 0x51;
        case VK_INSERT: return 0x52;
        case VK_DELETE: return 0x53;
        case VK_DIVIDE: return 0x35;
        case VK_LWIN: return 0x5B;
        case VK_RWIN: return 0x5C;
        case VK_APPS: return 0x5D;
        default: break;
    }
    *extended = false;
    // An unknown key gets scan code 0 and must not keep the extended flag set for the switch
    // above.
    return 0;
}

// The character a key makes on a US layout; 0 when none.
int us_character(int vkey, bool shift) {
    if (vkey >= 'A' && vkey <= 'Z') return shift ? vkey : vkey - 'A' + 'a';
    // The digit indexes the string of shifted symbols, which starts with the one for 0: Shift with
    // 2 picks index 2, the @ sign.
    if (vkey >= '0' && vkey <= '9') return shift ? ")!@#$%^&*("[vkey - '0'] : vkey;
    if (vkey >= VK_NUMPAD0 && vkey <= VK_NUMPAD0 + 9) return '0' + (vkey - VK_NUMPAD0);
    switch (vkey) {
        case VK_SPACE: return ' ';
        case VK_MULTIPLY: return '*';
        case VK_ADD: return '+';
        case VK_SUBTRACT: return '-';
        case VK_DECIMAL: return '.';
        case VK_DIVIDE: return '/';
        case VK_OEM_1: return shift ? ':' : ';';
        case VK_OEM_PLUS: return shift ? '+' : '=';
        case VK_OEM_COMMA: return shift ? '<' : ',';
        case VK_OEM_MINUS: return shift ? '_' : '-';
        case VK_OEM_PERIOD: return shift ? '>' : '.';
        case VK_OEM_2: return shift ? '?' : '/';
        case VK_OEM_3: return shift ? '~' : '`';
        case VK_OEM_4: return shift ? '{' : '[';
        case VK_OEM_5: return shift ? '|' : '\\';
        case VK_OEM_6: return shift ? '}' : ']';
        case VK_OEM_7: return shift ? '"' : '\'';
        default: return 0;
    }
}

// These keys give the same character whatever Shift or Control says. TranslateMessage asks here
// first, so they are translated even when the backend supplies ordinary text itself.
int control_character(int vkey) {
    switch (vkey) {
        case VK_BACK: return 0x08;
        case VK_TAB: return 0x09;
        case VK_RETURN: return 0x0D;
        case VK_ESCAPE: return 0x1B;
        default: return 0;
    }
}

// An unset or empty variable means SDL, and an unknown value only prints a warning before SDL is
// tried. If SDL yields no backend the headless one is used, so a machine without a display still
// gets one.
Video_Backend* choose_backend() {
    const char* env = std::getenv("VEMO_VIDEO");
    std::string wanted = env ? env : "";
    if (wanted == "headless") return create_headless_video_backend();
    if (!wanted.empty() && wanted != "sdl") {
        std::fprintf(stderr, "vemo: unknown VEMO_VIDEO value \"%s\"; trying sdl\n", wanted.c_str());
    }
    if (Video_Backend* b = create_sdl_video_backend()) return b;
    return create_headless_video_backend();
}

// Creates the backend on first need, under the lock so that two threads cannot each make one. It
// then stays for the life of the process; reset leaves it in place.
Video_Backend* current_backend() {
    State& s = state();
    Lock lock(s.mutex);
    if (!s.backend) s.backend.reset(choose_backend());
    return s.backend.get();
}

// Copies the procedure under the lock and calls it after release, so that other threads can still
// reach the tables while it runs. A window that has vanished gives 0.
LRESULT call_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    WNDPROC proc;
    {
        Lock lock(state().mutex);
        Window* w = find_window(hwnd);
        if (!w || !w->proc) return 0;
        proc = w->proc;
    }
    return proc(hwnd, message, wparam, lparam);
}

// Moves the window to the front of the z-order, adding it if it was absent. The caller must hold
// the lock.
void raise_window(HWND hwnd) {
    State& s = state();
    auto it = std::find(s.z_order.begin(), s.z_order.end(), hwnd);
    if (it != s.z_order.end()) s.z_order.erase(it);
    s.z_order.insert(s.z_order.begin(), hwnd);
}

// Tells the window about a new rectangle through WM_WINDOWPOSCHANGED, from which DefWindowProcA
// derives WM_MOVE and WM_SIZE. Going from 0,0,640,480 to 10,0,650,480 is a move only, so
// SWP_NOSIZE is added and no WM_SIZE follows. Equal rectangles send nothing.
void send_rect_change(HWND hwnd, const RECT& before, const RECT& after) {
    const bool moved = before.left != after.left || before.top != after.top;
    const bool sized = (before.right - before.left) != (after.right - after.left) ||
                       (before.bottom - before.top) != (after.bottom - after.top);
    if (!moved && !sized) return;
    WINDOWPOS pos{hwnd, nullptr, after.left, after.top, after.right - after.left, after.bottom - after.top,
                  SWP_NOZORDER | SWP_NOACTIVATE};
    if (!moved) pos.flags |= SWP_NOMOVE;
    if (!sized) pos.flags |= SWP_NOSIZE;
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

// Makes hwnd the active window, or none when it is null, and returns the one before. The old
// window hears WM_ACTIVATE and WM_KILLFOCUS before the new one hears WM_ACTIVATE and WM_SETFOCUS.
HWND activate(HWND hwnd) {
    HWND previous;
    bool previous_minimized = false, minimized = false;
    {
        State& s = state();
        Lock lock(s.mutex);
        if (hwnd && !find_window(hwnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        previous = s.active;
        if (previous == hwnd) return previous;
        // Recorded before any message goes out, so procedures already see the new active window,
        // and a nested call for the same window returns at the test above instead of looping.
        s.active = hwnd;
        if (Window* p = find_window(previous)) previous_minimized = p->minimized;
        else previous = nullptr;
        if (Window* w = find_window(hwnd)) minimized = w->minimized;
    }
    if (previous) {
        // The low word says whether the window gains or loses activation and the high word whether
        // it is minimized.
        SendMessageA(previous, WM_ACTIVATE, MAKELONG(WA_INACTIVE, previous_minimized ? 1 : 0),
                     reinterpret_cast<LPARAM>(hwnd));
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    }
    if (hwnd) {
        SendMessageA(hwnd, WM_ACTIVATE, MAKELONG(WA_ACTIVE, minimized ? 1 : 0), reinterpret_cast<LPARAM>(previous));
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    }
    return previous;
}

}  // namespace

// ---- Classes and windows ----------------------------------------------------

ATOM RegisterClassA(const WNDCLASSA* wc) {
    // An integer in place of the name is refused because class_key would read it as a text
    // pointer.
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return 0;
    }
    State& s = state();
    Lock lock(s.mutex);
    const std::string key = class_key(wc->lpszClassName);
    if (s.classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    Window_Class& c = s.classes[key];
    c.name = wc->lpszClassName;
    c.wc = *wc;
    // The structure was copied from the caller and still points at the caller's string, which may
    // not outlive this call, so it is redirected to the stored copy.
    c.wc.lpszClassName = c.name.c_str();
    c.wc.lpszMenuName = nullptr;
    // Atoms of registered classes lie in 0xC000..0xFFFF.
    return static_cast<ATOM>(0xC000 + (s.classes.size() & 0x3FFF));
}

// Windows already created from the class are unaffected, as each holds its own copy of the
// procedure, style and cursor. The instance plays no part in the lookup.
BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE /*instance*/) {
    State& s = state();
    Lock lock(s.mutex);
    if (!class_name || !s.classes.erase(class_key(class_name))) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    return TRUE;
}

// Enters the window in the tables, has the backend create the real one, then sends
// WM_GETMINMAXINFO, WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE in that order before showing it.
// The procedure can veto creation or destroy the window at several of these steps, in which case
// the result is null.
HWND CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR window_name, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    Video_Backend* backend = current_backend();
    State& s = state();
    HWND hwnd;
    CREATESTRUCTA cs{};
    {
        Lock lock(s.mutex);
        auto it = s.classes.find(class_key(class_name));
        if (!class_name || it == s.classes.end()) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        // A default x replaces y as well, and a default width replaces the height, so y or height
        // is ignored when its partner has the default.
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) {
            width = 640;
            height = 480;
        }
        width = std::max(width, 0);
        height = std::max(height, 0);
        hwnd = reinterpret_cast<HWND>(s.next_handle);
        s.next_handle += 4;
        Window& w = s.windows[hwnd];
        w.title = window_name ? window_name : "";
        w.proc = it->second.wc.lpfnWndProc;
        w.class_style = it->second.wc.style;
        w.class_cursor = it->second.wc.hCursor;
        // WS_VISIBLE is held back from both the record and the backend; ShowWindow adds it at the
        // end, once the creation messages are through.
        w.style = style & ~WS_VISIBLE;
        w.ex_style = ex_style;
        w.rect = RECT{x, y, x + width, y + height};
        w.instance = instance;
        w.id = reinterpret_cast<LONG_PTR>(menu);
        w.thread = std::this_thread::get_id();
        // A new window starts at the back of the z-order; showing it brings it to the front.
        s.z_order.push_back(hwnd);
        // The procedure sees the style as requested, WS_VISIBLE included, and the position and
        // size after defaults and clamping.
        cs = CREATESTRUCTA{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                           window_name, it->second.name.c_str(), ex_style};
    }
    // Called without the lock, as the backend may report events at once. The native handle
    // therefore has to be stored in a second locked step.
    void* native = backend->create_window(hwnd, window_name ? window_name : "", RECT{x, y, x + width, y + height},
                                          style & ~WS_VISIBLE);
    {
        Lock lock(s.mutex);
        find_window(hwnd)->native = native;
    }

    MINMAXINFO info{};
    int screen_w = 0, screen_h = 0;
    backend->screen_size(&screen_w, &screen_h);
    info.ptMaxSize = POINT{screen_w, screen_h};
    info.ptMaxTrackSize = POINT{screen_w, screen_h};
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    if (!IsWindow(hwnd)) return nullptr;
    // A zero reply to WM_NCCREATE refuses the window, which is why DefWindowProcA answers TRUE. If
    // the procedure already destroyed it, the DestroyWindow call finds nothing and just fails.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) || !IsWindow(hwnd)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // Here only -1 refuses creation; zero is the normal reply.
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !IsWindow(hwnd)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Tears a window down in two locked steps with WM_DESTROY and WM_NCDESTROY sent between them,
// while the handle still works for the procedure.
BOOL DestroyWindow(HWND hwnd) {
    State& s = state();
    {
        Lock lock(s.mutex);
        Window* w = find_window(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // A procedure that calls DestroyWindow again while handling these messages gets TRUE at
        // once. This also guarantees that the record still exists for the lookup after the
        // messages.
        if (w->destroying) return TRUE;
        w->destroying = true;
        if (s.active == hwnd) s.active = nullptr;
    }
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    void* native = nullptr;
    Video_Backend* backend;
    {
        Lock lock(s.mutex);
        Window* w = find_window(hwnd);
        native = w->native;
        backend = s.backend.get();
        // Messages still queued for the window are dropped from every thread's queue. A WM_QUIT
        // posted while handling WM_DESTROY survives because its handle is null.
        for (auto& q : s.queues) {
            auto& d = q.second;
            d.erase(std::remove_if(d.begin(), d.end(), [&](const MSG& m) { return m.hwnd == hwnd; }), d.end());
        }
        s.z_order.erase(std::remove(s.z_order.begin(), s.z_order.end(), hwnd), s.z_order.end());
        s.windows.erase(hwnd);
    }
    // The real window goes last, when the tables no longer know the handle, so a late report about
    // it finds no window.
    if (backend && native) backend->destroy_window(native);
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    Lock lock(state().mutex);
    return find_window(hwnd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    return w && w->visible ? TRUE : FALSE;
}

// Changes visibility, z-order and activation, and returns whether the window was visible before,
// not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int cmd) {
    State& s = state();
    bool was_visible, show = cmd != SW_HIDE;
    void* native;
    {
        Lock lock(s.mutex);
        Window* w = find_window(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        was_visible = w->visible;
        w->visible = show;
        if (show) {
            w->style |= WS_VISIBLE;
        } else {
            w->style &= ~WS_VISIBLE;
        }
        native = w->native;
        // Any showing command raises the window, even when it was visible already.
        if (show) raise_window(hwnd);
    }
    // The backend and the procedure hear only of real changes; showing a visible window again
    // sends no second WM_SHOWWINDOW.
    if (was_visible != show) {
        current_backend()->show_window(native, show);
        SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    }
    if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED) {
        bool minimized_before;
        {
            Lock lock(s.mutex);
            Window* w = find_window(hwnd);
            minimized_before = w && w->minimized;
            if (w) w->minimized = true;
        }
        // Sent only on the change to minimized, so repeating the command does not repeat the
        // message.
        if (!minimized_before) SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        if (GetActiveWindow() == hwnd) activate(nullptr);
    } else if (show && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE) {
        activate(hwnd);
    } else if (!show && GetActiveWindow() == hwnd) {
        activate(nullptr);
    }
    return was_visible ? TRUE : FALSE;
}

// Sends no paint message; the result only says whether the window exists.
BOOL UpdateWindow(HWND hwnd) { return IsWindow(hwnd); }

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    void* native;
    {
        Lock lock(state().mutex);
        Window* w = find_window(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        w->title = text ? text : "";
        native = w->native;
    }
    current_backend()->set_title(native, text ? text : "");
    return TRUE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    if (!w || !buffer || size <= 0) return 0;
    // One byte is kept for the terminator: with a buffer of 5 the title "Window" becomes "Wind"
    // and 4 is returned.
    const int n = std::min(static_cast<int>(w->title.size()), size - 1);
    std::memcpy(buffer, w->title.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
        // Visibility is taken from the flag as well as the stored style, because SetWindowLongPtrA
        // strips WS_VISIBLE when it stores a new one.
        case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0)));
        case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->ex_style));
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_USERDATA: return w->user_data;
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_ID: return w->id;
        default: return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Read before the switch overwrites it, since the previous value is the result. The inner call
    // locks again, which the recursive mutex allows.
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    switch (index) {
        // A new style is applied to the real window by SetWindowPos with SWP_FRAMECHANGED.
        case GWL_STYLE: w->style = static_cast<DWORD>(value) & ~WS_VISIBLE; break;
        case GWL_EXSTYLE: w->ex_style = static_cast<DWORD>(value); break;
        case GWLP_WNDPROC:
            // A null procedure is ignored, so the window keeps the one it has.
            if (value) w->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWLP_USERDATA: w->user_data = value; break;
        case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
        case GWLP_ID: w->id = value; break;
        default: return 0;
    }
    return old;
}

// Lets a replacement procedure pass messages on to the one it got back from SetWindowLongPtrA. It
// neither locks nor checks the handle.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return proc ? proc(hwnd, message, wparam, lparam) : 0;
}

// Supplies the behaviour a window gets for messages its own procedure passes on. Many cases send
// further messages to the window, so the window's procedure can step in at each stage.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_NCCREATE: return TRUE;
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_SETCURSOR:
            // Over the client area the class cursor is set, or the arrow if the class has none.
            // The answer TRUE says the cursor was dealt with; elsewhere it is left alone.
            if (LOWORD(static_cast<std::uintptr_t>(lparam)) == HTCLIENT) {
                HCURSOR c = nullptr;
                {
                    Lock lock(state().mutex);
                    if (Window* w = find_window(hwnd)) c = w->class_cursor;
                }
                SetCursor(c ? c : LoadCursorA(nullptr, IDC_ARROW));
                return TRUE;
            }
            return FALSE;
        case WM_WINDOWPOSCHANGED: {
            const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
            if (!pos) return 0;
            // WM_MOVE and WM_SIZE arise here, so a procedure that keeps WM_WINDOWPOSCHANGED to
            // itself does not get them for that change.
            if (!(pos->flags & SWP_NOMOVE)) SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
            if (!(pos->flags & SWP_NOSIZE)) SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(pos->cx, pos->cy));
            return 0;
        }
        case WM_SYSCOMMAND:
            // The low four bits of a system command are reserved by Windows and must be masked
            // off: 0xF061 still means SC_CLOSE, 0xF060.
            if ((wparam & 0xFFF0) == SC_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
            else if ((wparam & 0xFFF0) == SC_MINIMIZE) ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 travels as WM_SYSCOMMAND, then WM_CLOSE, then DestroyWindow, and a program
            // can stop it at any of these messages.
            if (wparam == static_cast<WPARAM>(VK_F4) && (lparam & KF_ALTDOWN_BIT)) {
                SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSKEYUP:
            // Releasing Alt or F10 asks for the menu. There is none here, so the request has no
            // effect unless the window's procedure handles it.
            if (wparam == static_cast<WPARAM>(VK_MENU) || wparam == static_cast<WPARAM>(VK_F10)) {
                SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
            }
            return 0;
        case WM_SYSCHAR: SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wparam)); return 0;
        default: return 0;
    }
}

// ---- Messages -------------------------------------------------------------

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return post(hwnd, message, wparam, lparam, false);
}

void PostQuitMessage(int exit_code) { post(nullptr, WM_QUIT, static_cast<WPARAM>(exit_code), 0, false); }

// Runs the procedure directly on the calling thread, past all queues, even if another thread owns
// the window. The existence test is there for the error code; call_proc looks the window up again
// in case it went in between.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return call_proc(hwnd, message, wparam, lparam);
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
    // Must happen before locking, since pumping can send messages to procedures, and before the
    // scan, so that fresh input is seen by this call.
    current_backend()->pump();
    State& s = state();
    Lock lock(s.mutex);
    std::deque<MSG>& q = queue_of(std::this_thread::get_id());
    for (auto it = q.begin(); it != q.end(); ++it) {
        // The handle -1 selects only messages without a window, null accepts everything in this
        // thread's queue, and any other handle selects that window alone.
        if (hwnd == reinterpret_cast<HWND>(-1)) {
            if (it->hwnd) continue;
        } else if (hwnd && it->hwnd != hwnd) {
            continue;
        }
        // Two zeros mean no filter; otherwise both bounds are inclusive.
        if ((filter_min || filter_max) && (it->message < filter_min || it->message > filter_max)) continue;
        if (msg) {
            *msg = *it;
            s.backend->get_cursor_pos(&msg->pt);
        }
        if (remove & PM_REMOVE) {
            const UINT m = it->message;
            // The key state advances as messages are removed, not as keys move, so GetKeyState
            // agrees with the message being handled. Values from 256 up would index past the
            // table.
            if ((m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_KEYUP || m == WM_SYSKEYUP) && it->wParam < 256) {
                s.synchronous[it->wParam] = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
            }
            // Erasing invalidates the iterator, so the key details are read first and the function
            // returns straight afterwards.
            q.erase(it);
        }
        return TRUE;
    }
    return FALSE;
}

// Turns a key press into a character message and leaves the key message itself untouched. Key
// releases return TRUE though they make no character; messages other than keys return FALSE.
BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    if (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) return TRUE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    const int vkey = static_cast<int>(msg->wParam);
    bool shift, control, text_elsewhere;
    {
        State& s = state();
        Lock lock(s.mutex);
        // The synchronous table is used rather than the live one, so a key typed with Shift stays
        // a capital even if Shift has been released by the time the message is read.
        shift = s.synchronous[VK_SHIFT];
        control = s.synchronous[VK_CONTROL];
        text_elsewhere = s.backend && s.backend->provides_text();
    }
    const bool system = msg->message == WM_SYSKEYDOWN;
    int ch = control_character(vkey);
    // Control with a letter gives 1 to 26: for C, 67 - 65 + 1 = 3.
    if (!ch && control && vkey >= 'A' && vkey <= 'Z') ch = vkey - 'A' + 1;
    // When the backend supplies text itself, a plain key is left to it to avoid doubled
    // characters. Keys with Alt are still translated here, and with Control no further character
    // is made, so Control with 1 gives none.
    if (!ch && (system || !text_elsewhere || control)) ch = control ? 0 : us_character(vkey, shift);
    // Placed in front so that the character is fetched before later keys that are already waiting.
    if (ch) post(msg->hwnd, system ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch), msg->lParam, true);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    // A message without a window, such as WM_QUIT, has no procedure to run.
    if (!msg || !msg->hwnd) return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// ---- Position and activation ---------------------------------------------

BOOL SetWindowPos(HWND hwnd, HWND insert_after, int x, int y, int cx, int cy, UINT flags) {
    State& s = state();
    RECT before, after;
    void* native;
    DWORD style;
    bool visible;
    {
        Lock lock(s.mutex);
        Window* w = find_window(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        before = w->rect;
        after = before;
        if (!(flags & SWP_NOMOVE)) {
            after.left = x;
            after.top = y;
        }
        // Keeping the size means carrying it to the new corner. For 10,10,110,60 moved to 50,20,
        // cx is 100 and cy is 50, giving 50,20,150,70.
        if (flags & SWP_NOSIZE) {
            cx = before.right - before.left;
            cy = before.bottom - before.top;
        }
        after.right = after.left + std::max(cx, 0);
        after.bottom = after.top + std::max(cy, 0);
        // Stored before the backend moves the real window, so if the backend reports the same
        // rectangle back, window_rect_changed finds no difference and sends no second message.
        w->rect = after;
        if (!(flags & SWP_NOZORDER)) {
            if (insert_after == HWND_TOP || insert_after == HWND_TOPMOST) {
                raise_window(hwnd);
            } else if (insert_after == HWND_BOTTOM) {
                s.z_order.erase(std::remove(s.z_order.begin(), s.z_order.end(), hwnd), s.z_order.end());
                s.z_order.push_back(hwnd);
            } else if (insert_after != HWND_NOTOPMOST && find_window(insert_after)) {
                // The window is taken out before the target is searched for, so the position found
                // is right. With A, B, C in order, putting C after A gives A, B and then A, C, B.
                s.z_order.erase(std::remove(s.z_order.begin(), s.z_order.end(), hwnd), s.z_order.end());
                auto it = std::find(s.z_order.begin(), s.z_order.end(), insert_after);
                s.z_order.insert(it == s.z_order.end() ? it : it + 1, hwnd);
            }
        }
        native = w->native;
        style = w->style;
        visible = w->visible;
    }
    Video_Backend* backend = current_backend();
    if (flags & SWP_FRAMECHANGED) backend->set_style(native, style);
    if (before.left != after.left || before.top != after.top || before.right != after.right ||
        before.bottom != after.bottom) {
        backend->move_window(native, after);
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
    send_rect_change(hwnd, before, after);
    if (!(flags & SWP_NOACTIVATE) && visible && IsWindow(hwnd)) activate(hwnd);
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL /*repaint*/) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = w->rect;
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    if (!w || !rect) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    if (!w || !point) return FALSE;
    // The client area starts at the window's own corner, so converting is a plain offset by left
    // and top.
    point->x -= w->rect.left;
    point->y -= w->rect.top;
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    if (!w || !point) return FALSE;
    point->x += w->rect.left;
    point->y += w->rect.top;
    return TRUE;
}

HWND SetActiveWindow(HWND hwnd) { return activate(hwnd); }

BOOL SetForegroundWindow(HWND hwnd) {
    // Null fails here, whereas SetActiveWindow accepts null and leaves no window active.
    if (!IsWindow(hwnd)) return FALSE;
    activate(hwnd);
    return TRUE;
}

HWND GetActiveWindow() {
    Lock lock(state().mutex);
    return state().active;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

// ---- Pointer and cursor ----------------------------------------------------

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    current_backend()->get_cursor_pos(point);
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    current_backend()->set_cursor_pos(x, y);
    return TRUE;
}

// Returns the previous cursor, which is the arrow before the first call, and tells the backend
// only when something changed.
HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR previous;
    bool changed;
    {
        State& s = state();
        Lock lock(s.mutex);
        previous = s.cursor_set ? s.cursor : LoadCursorA(nullptr, IDC_ARROW);
        // The first call counts as a change even if it sets null, since nothing was set before.
        changed = !s.cursor_set || s.cursor != cursor;
        s.cursor = cursor;
        s.cursor_set = true;
    }
    // Called for its side effect: apply_cursor does nothing until a backend exists.
    current_backend();
    if (changed) apply_cursor();
    return previous;
}

HCURSOR GetCursor() {
    State& s = state();
    Lock lock(s.mutex);
    return s.cursor_set ? s.cursor : LoadCursorA(nullptr, IDC_ARROW);
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance == nullptr && IS_INTRESOURCE(name)) {
        const WORD id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        for (size_t i = 0; i < sizeof(system_cursor_ids) / sizeof(system_cursor_ids[0]); ++i) {
            // The tag's address is the handle, so loading the same id again gives an equal handle
            // and nothing has to be freed.
            if (system_cursor_ids[i] == id) return reinterpret_cast<HCURSOR>(&cursor_tags[i]);
        }
    }
    SetLastError(1813);  // ERROR_RESOURCE_TYPE_NOT_FOUND: there are no resources
    return nullptr;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    if (instance == nullptr && name == IDI_APPLICATION) return reinterpret_cast<HICON>(&application_icon_tag);
    SetLastError(1813);
    return nullptr;
}

int ShowCursor(BOOL show) {
    int count;
    {
        State& s = state();
        Lock lock(s.mutex);
        // Calls add up as in Win32: after two hides the count is -2, and it takes two shows before
        // the cursor appears again.
        s.show_count += show ? 1 : -1;
        count = s.show_count;
    }
    current_backend();
    apply_cursor();
    return count;
}

int GetSystemMetrics(int index) {
    int w = 0, h = 0;
    switch (index) {
        case SM_CXSCREEN:
        // One monitor is reported, so the virtual screen has the size of the screen itself.
        case SM_CXVIRTUALSCREEN: current_backend()->screen_size(&w, &h); return w;
        case SM_CYSCREEN:
        case SM_CYVIRTUALSCREEN: current_backend()->screen_size(&w, &h); return h;
        case SM_CMONITORS: return 1;
        default: return 0;
    }
}

HGDIOBJ GetStockObject(int index) {
    if (index < 0 || index >= static_cast<int>(sizeof(stock_object_tags))) return nullptr;
    return reinterpret_cast<HGDIOBJ>(&stock_object_tags[index]);
}

// Reports the live state, with the high bit for a key that is down now and the low bit for a press
// since the last call. A key tapped between two calls gives 1 the first time and 0 the next,
// because reading clears the mark.
SHORT GetAsyncKeyState(int vkey) {
    if (vkey <= 0 || vkey > 255) return 0;
    // Polled before locking, so that a program that reads keys without fetching messages still
    // sees current input.
    current_backend()->poll_input_state();
    State& s = state();
    Lock lock(s.mutex);
    SHORT result = s.keys[vkey] ? static_cast<SHORT>(0x8000) : 0;
    if (s.pressed[vkey]) result |= 1;
    s.pressed[vkey] = false;
    return result;
}

SHORT GetKeyState(int vkey) {
    if (vkey <= 0 || vkey > 255) return 0;
    State& s = state();
    Lock lock(s.mutex);
    // Reads what the removed key messages have established, so the answer does not change while a
    // message is being handled unless more are fetched.
    return s.synchronous[vkey] ? static_cast<SHORT>(0x8000) : 0;
}

// ---- Frames -----------------------------------------------------------------

BOOL PresentWindowFrame(HWND hwnd, const void* pixels, UINT width, UINT height, UINT pitch) {
    void* native;
    {
        Lock lock(state().mutex);
        Window* w = find_window(hwnd);
        // Each pixel takes four bytes, so a row of 640 needs a pitch of at least 2560; a larger
        // pitch means padding at the end of the row.
        if (!w || !pixels || width == 0 || height == 0 || pitch < width * 4) return FALSE;
        native = w->native;
        ++w->presents;
    }
    return current_backend()->present(native, pixels, width, height, pitch) ? TRUE : FALSE;
}

BOOL SetWindowFullScreen(HWND hwnd, BOOL full_screen) {
    void* native;
    {
        Lock lock(state().mutex);
        Window* w = find_window(hwnd);
        if (!w) return FALSE;
        // Asking for the mode already in force succeeds without troubling the backend.
        if (w->full_screen == (full_screen != FALSE)) return TRUE;
        w->full_screen = full_screen != FALSE;
        native = w->native;
    }
    current_backend()->set_full_screen(native, full_screen != FALSE);
    return TRUE;
}

BOOL IsWindowFullScreen(HWND hwnd) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    return w && w->full_screen ? TRUE : FALSE;
}

namespace {

// The backend's handle for a window, or null.
void* native_window(HWND hwnd) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    return w ? w->native : nullptr;
}

}  // namespace

// The context belongs to the caller and goes back through DeleteWindowGLContext; DestroyWindow
// does not delete it. Null is returned for an unknown window or when the backend gives no context.
void* CreateWindowGLContext(HWND hwnd, int major, int minor, BOOL es) {
    void* native = native_window(hwnd);
    return native ? current_backend()->gl_create_context(native, major, minor, es != FALSE) : nullptr;
}

BOOL WindowOffersGL(HWND hwnd) {
    void* native = native_window(hwnd);
    return native && current_backend()->gl_window(native) ? TRUE : FALSE;
}

BOOL MakeWindowGLContextCurrent(HWND hwnd, void* context) {
    void* native = native_window(hwnd);
    return native && context && current_backend()->gl_make_current(native, context) ? TRUE : FALSE;
}

void DeleteWindowGLContext(void* context) {
    if (context) current_backend()->gl_delete_context(context);
}

void* GetGLProcAddress(const char* name) { return name ? current_backend()->gl_proc_address(name) : nullptr; }

BOOL GetWindowDrawableSize(HWND hwnd, int* width, int* height) {
    void* native = native_window(hwnd);
    return native && width && height && current_backend()->gl_drawable_size(native, width, height) ? TRUE : FALSE;
}

BOOL SwapWindowGL(HWND hwnd) {
    void* native;
    {
        Lock lock(state().mutex);
        Window* w = find_window(hwnd);
        // A window without a native handle fails here, before the frame is counted.
        if (!w || !w->native) return FALSE;
        native = w->native;
        ++w->presents;
    }
    return current_backend()->gl_swap(native) ? TRUE : FALSE;
}

unsigned long GetWindowPresentCount(HWND hwnd) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    return w ? w->presents : 0;
}

// ---- Input, as the backends report it -------------------------------------

namespace input {

LPARAM key_lparam(int vkey, bool down, bool repeat, bool alt) {
    bool extended = false;
    const int scan = scan_code(vkey, &extended);
    // The low word is a repeat count of 1 and the scan code fills bits 16 to 23. Pressing A, scan
    // code 0x1E, gives 0x1E0001.
    LPARAM lp = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
    if (extended) lp |= KF_EXTENDED_BIT;
    if (alt) lp |= KF_ALTDOWN_BIT;
    // This bit says the key was down before the event, which holds for a repeat and for every
    // release.
    if (!down || repeat) lp |= KF_REPEAT_BIT;
    if (!down) lp |= KF_UP_BIT;
    return lp;
}

// Updates the key tables, then posts the matching key message to the window. With no window the
// tables still change, so GetAsyncKeyState keeps working.
void key(HWND hwnd, int vkey, bool down, bool repeat) {
    bool alt_before;
    {
        Lock lock(state().mutex);
        alt_before = state().keys[VK_MENU];
    }
    update_key_state(vkey, down);
    const int generic = generic_key(vkey);
    bool alt_now;
    {
        Lock lock(state().mutex);
        alt_now = state().keys[VK_MENU];
    }
    // Letting go of Alt clears its state before the message is built, so a release uses the state
    // from before; otherwise Alt's own release would lose its Alt bit.
    const bool alt = down ? alt_now : alt_before;
    // Alt itself, F10 and any key struck with Alt become the SYS variants, which DefWindowProcA
    // uses for Alt+F4 and the menu.
    const bool system = generic == VK_MENU || vkey == VK_F10 || alt;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    if (hwnd) post(hwnd, message, static_cast<WPARAM>(generic), key_lparam(vkey, down, repeat, alt), false);
}

void character(HWND hwnd, unsigned int code_unit) {
    // The code unit is posted as it comes, with a repeat count of 1 as its lParam and no scan
    // code.
    if (hwnd) post(hwnd, WM_CHAR, static_cast<WPARAM>(code_unit), 1, false);
}

void mouse_move(HWND hwnd, POINT screen) {
    if (!hwnd) return;
    // Sent rather than posted, so the cursor changes at once instead of waiting for the program to
    // reach the move in its queue.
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
    // Done before the window test, so a release outside any window is still recorded, and before
    // the flags are read, so a press includes its own button.
    update_key_state(button, down);
    if (!hwnd) return;
    UINT base;
    switch (button) {
        case VK_LBUTTON: base = WM_LBUTTONDOWN; break;
        case VK_RBUTTON: base = WM_RBUTTONDOWN; break;
        case VK_MBUTTON: base = WM_MBUTTONDOWN; break;
        default: return;
    }
    // For each button Win32 numbers down, up and double click consecutively: for the left one
    // 0x201, 0x202 and 0x203.
    UINT message = down ? base : base + 1;
    WPARAM flags;
    UINT class_style_bits = 0;
    {
        Lock lock(state().mutex);
        flags = mouse_key_flags();
        if (Window* w = find_window(hwnd)) class_style_bits = w->class_style;
    }
    // Without CS_DBLCLKS the second press arrives as an ordinary button-down.
    if (down && double_click && (class_style_bits & CS_DBLCLKS)) message = base + 2;
    if (down) {
        SendMessageA(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, message));
        if (GetActiveWindow() != hwnd) activate(hwnd);
    }
    POINT client = screen;
    // Converted after the cursor and activation messages, so a procedure that moves the window in
    // answer to them still gets the right client position.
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
    // The signed delta sits in the high word, so -120 is stored as 0xFF88. Unlike the other mouse
    // messages this one carries screen coordinates.
    post(hwnd, WM_MOUSEWHEEL, MAKELONG(static_cast<WORD>(flags), static_cast<WORD>(delta)),
         MAKELPARAM(screen.x, screen.y), false);
}

// Changes the key tables without posting a message, for a backend that only polls the keys.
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
        // A minimized window keeps its old rectangle, to compare with when it is restored.
        if (!minimized) w->rect = rect;
    }
    if (minimized) {
        if (!was_minimized) SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        return;
    }
    // Restoring sends WM_SIZE even at the old size; send_rect_change then adds its message only if
    // the rectangle differs from the remembered one.
    if (was_minimized) {
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(rect.right - rect.left, rect.bottom - rect.top));
    }
    send_rect_change(hwnd, before, rect);
}

void window_focus(HWND hwnd, bool focused) {
    if (focused) {
        activate(hwnd);
    } else if (GetActiveWindow() == hwnd) {
        activate(nullptr);
    }
}

void display_changed(int width, int height) {
    // The handles are copied because procedures may create or destroy windows while the message
    // goes round; SendMessageA skips those that have gone.
    std::vector<HWND> all;
    {
        Lock lock(state().mutex);
        for (auto& entry : state().windows) all.push_back(entry.first);
    }
    for (HWND hwnd : all) SendMessageA(hwnd, WM_DISPLAYCHANGE, 32, MAKELPARAM(width, height));
}

// Searches from front to back, so the topmost visible window under the point wins. Right and
// bottom are exclusive: a window from 0 to 640 covers x up to 639.
HWND window_at(int x, int y) {
    State& s = state();
    Lock lock(s.mutex);
    for (HWND hwnd : s.z_order) {
        Window* w = find_window(hwnd);
        if (w && w->visible && !w->minimized && x >= w->rect.left && x < w->rect.right && y >= w->rect.top &&
            y < w->rect.bottom) {
            return hwnd;
        }
    }
    return nullptr;
}

// The reverse of LoadCursorA: finds which tag the handle points at. Null and foreign handles give
// 0.
int cursor_id(HCURSOR cursor) {
    for (size_t i = 0; i < sizeof(system_cursor_ids) / sizeof(system_cursor_ids[0]); ++i) {
        if (cursor == reinterpret_cast<HCURSOR>(&cursor_tags[i])) return system_cursor_ids[i];
    }
    return 0;
}

HCURSOR current_cursor() {
    State& s = state();
    Lock lock(s.mutex);
    if (s.show_count < 0) return nullptr;
    return s.cursor_set ? s.cursor : LoadCursorA(nullptr, IDC_ARROW);
}

Video_Backend* backend() { return current_backend(); }

// Only looks and never creates a backend, so the answer is false until something has needed one.
bool using_backend(const char* name) {
    Lock lock(state().mutex);
    return state().backend && std::strcmp(state().backend->name(), name) == 0;
}

// Returns the windowing state to its beginning but keeps the backend and the handle counter.
// Windows are destroyed first, from a copy of the list and without the lock, because DestroyWindow
// edits the list and runs procedures.
void reset() {
    std::vector<HWND> all;
    {
        Lock lock(state().mutex);
        all = state().z_order;
    }
    for (HWND hwnd : all) DestroyWindow(hwnd);
    State& s = state();
    Lock lock(s.mutex);
    s.classes.clear();
    // Cleared after the windows are gone, which also discards whatever their procedures posted on
    // the way out, a WM_QUIT for instance.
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
