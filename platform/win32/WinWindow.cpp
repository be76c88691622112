// Window classes, windows and their procedures: creation and destruction,
// showing, titles, window longs and the default window procedure.
#include "win32/WinUserState.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "win32/WinBase.h"
#include "win32/WinBackend.h"

namespace vemo_platform {

namespace {

// Lower-cases the name so that class lookup ignores case: "MainWnd" and "MAINWND" share one key. A
// null name gives an empty key, and the cast to unsigned char keeps bytes above 127 in the range
// std::tolower accepts.
std::string class_key(LPCSTR name) {
    std::string key;
    for (const char* p = name; p && *p; ++p) key += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return key;
}

}  // namespace

using namespace user32;

// Files a class under its lower-cased name and returns a non-zero atom, or 0 with the last error
// set. Integer atoms passed as names are refused before class_key could read them as text. The
// first class gets 0xC000 + 1 = 0xC001, because the count is taken after the insertion.
ATOM RegisterClassA(const WNDCLASSA* wc) {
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
    // The entry must point at its own copy of the name, as the caller's buffer may be gone when a
    // window is created later. Map nodes do not move, so the pointer holds until the class is
    // erased.
    c.wc.lpszClassName = c.name.c_str();
    c.wc.lpszMenuName = nullptr;
    // Atoms of registered classes lie in 0xC000..0xFFFF.
    return static_cast<ATOM>(0xC000 + (s.classes.size() & 0x3FFF));
}

// Windows already created are not affected: CreateWindowExA copied the procedure, style, cursor
// and brush out of the class.
BOOL UnregisterClassA(LPCSTR class_name, HINSTANCE /*instance*/) {
    State& s = state();
    Lock lock(s.mutex);
    if (!class_name || !s.classes.erase(class_key(class_name))) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    return TRUE;
}

// Enters the window in the table, has the backend make the real one, then runs the creation
// messages and, for WS_VISIBLE, ShowWindow. The window procedure can destroy the window during any
// of these messages, hence the repeated IsWindow checks. A refused window is destroyed again and
// null returned.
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
        // A default x also replaces y, and a default width also replaces the height, so the other
        // value of each pair is ignored.
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) {
            width = 640;
            height = 480;
        }
        width = std::max(width, 0);
        height = std::max(height, 0);
        // Handles are keys into the window table, not pointers. They come from a counter in steps
        // of four: 0x10010 is followed by 0x10014.
        hwnd = reinterpret_cast<HWND>(s.next_handle);
        s.next_handle += 4;
        Window& w = s.windows[hwnd];
        w.title = window_name ? window_name : "";
        w.proc = it->second.wc.lpfnWndProc;
        w.class_style = it->second.wc.style;
        w.class_cursor = it->second.wc.hCursor;
        w.class_brush = it->second.wc.hbrBackground;
        // WS_VISIBLE is held back from the table and the backend, because the window is to appear
        // through ShowWindow after its procedure has seen WM_CREATE. The CREATESTRUCTA below still
        // carries the style as the caller gave it.
        w.style = style & ~WS_VISIBLE;
        // Windows clips every top-level window against its siblings.
        if (!(style & WS_CHILD)) w.style |= WS_CLIPSIBLINGS;
        w.ex_style = ex_style;
        w.rect = RECT{x, y, x + width, y + height};
        w.instance = instance;
        w.id = reinterpret_cast<LONG_PTR>(menu);
        w.thread = std::this_thread::get_id();
        s.z_order.push_back(hwnd);
        cs = CREATESTRUCTA{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style),
                           window_name, it->second.name.c_str(), ex_style};
    }
    // Called without the lock, which must not be held while the backend pumps events. The table
    // entry already exists, so a message that arrives for the window meanwhile can be matched to
    // it.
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
    // Asked of sizable and overlapped windows only, not of plain popups.
    if ((style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD))) {
        SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        if (!IsWindow(hwnd)) return nullptr;
    }
    // The procedure refuses creation with 0 from WM_NCCREATE or -1 from WM_CREATE. If it destroyed
    // the window itself, DestroyWindow finds no entry and merely fails.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) || !IsWindow(hwnd)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !IsWindow(hwnd)) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(x, y));
    if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Works in three steps: mark the entry under the lock, send the two messages without it, then lock
// again and drop the entry. The window stays in the table while its procedure handles them, so
// calls such as GetWindowLongPtrA still work there.
BOOL DestroyWindow(HWND hwnd) {
    State& s = state();
    {
        Lock lock(s.mutex);
        Window* w = find_window(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // A procedure that calls DestroyWindow from its WM_DESTROY handler ends here; without the
        // flag the two would call each other without end.
        if (w->destroying) return TRUE;
        w->destroying = true;
        // Cleared directly and not through activate, so the dying window gets no WM_ACTIVATE or
        // WM_KILLFOCUS from this.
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
        // Taken from the state because current_backend would choose a backend if none were in use
        // yet.
        backend = s.backend.get();
        // Drops what is still queued for the window in each thread's queue, including messages
        // posted while WM_DESTROY was handled, so that none is later taken for a handle that is
        // gone.
        for (auto& q : s.queues) {
            auto& d = q.second;
            d.erase(std::remove_if(d.begin(), d.end(), [&](const MSG& m) { return m.hwnd == hwnd; }), d.end());
        }
        s.z_order.erase(std::remove(s.z_order.begin(), s.z_order.end(), hwnd), s.z_order.end());
        s.windows.erase(hwnd);
    }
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

// Returns whether the window was visible before, not whether the call worked. Each command but
// SW_HIDE counts as showing, SW_MINIMIZE included, and brings the window to the front of the
// z-order. The backend and WM_SHOWWINDOW come in only when visibility changes; activation is
// settled last.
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
        if (show) raise_window(hwnd);
    }
    if (was_visible != show) {
        current_backend()->show_window(native, show);
        SendMessageA(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    }
    if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED) {
        bool minimized_before;
        {
            Lock lock(s.mutex);
            // Looked up again, since the WM_SHOWWINDOW handler may have destroyed the window.
            Window* w = find_window(hwnd);
            minimized_before = w && w->minimized;
            if (w) w->minimized = true;
        }
        if (!minimized_before) SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        if (GetActiveWindow() == hwnd) activate(nullptr);
    } else if (show && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE) {
        // SW_SHOWNA and SW_SHOWNOACTIVATE skip this and leave the active window as it is.
        activate(hwnd);
    } else if (!show && GetActiveWindow() == hwnd) {
        activate(nullptr);
    }
    return was_visible ? TRUE : FALSE;
}

// Sends no WM_PAINT; the result only tells whether the window exists.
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

// Copies at most size - 1 bytes and terminates them: the title "Hello" with size 4 gives "Hel" and
// returns 3.
int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    if (!w || !buffer || size <= 0) return 0;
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
        // The cast through LONG extends the sign as 32-bit Windows values do: a style with
        // WS_POPUP (0x80000000) comes back negative from a 64-bit LONG_PTR. Visibility is merged
        // in from its own field.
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
    // Takes the mutex a second time on this thread, which works because it is recursive.
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    switch (index) {
        // A new style is applied to the real window by SetWindowPos with SWP_FRAMECHANGED.
        case GWL_STYLE:
            // Visibility belongs to ShowWindow, so a WS_VISIBLE bit in the new value neither shows
            // nor hides the window.
            w->style = static_cast<DWORD>(value) & ~WS_VISIBLE;
            // A top-level window cannot lose WS_CLIPSIBLINGS.
            if (!(w->style & WS_CHILD)) w->style |= WS_CLIPSIBLINGS;
            break;
        case GWL_EXSTYLE: w->ex_style = static_cast<DWORD>(value); break;
        case GWLP_WNDPROC:
            // A null procedure is ignored and the old one stays in place, though the call still
            // returns the old value.
            if (value) w->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWLP_USERDATA: w->user_data = value; break;
        case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); break;
        case GWLP_ID: w->id = value; break;
        default: return 0;
    }
    return old;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return proc ? proc(hwnd, message, wparam, lparam) : 0;
}

// Much of the default handling sends further messages to the same window, so a procedure that
// keeps a message to itself also stops what would follow from it.
LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        // CreateWindowExA takes 0 here as a refusal, so a procedure that passes WM_NCCREATE on
        // needs TRUE back.
        case WM_NCCREATE: return TRUE;
        case WM_CLOSE: DestroyWindow(hwnd); return 0;
        case WM_ERASEBKGND: {
            // Erased with the class's brush: nothing to erase without a window or a brush.
            Lock lock(state().mutex);
            const Window* w = find_window(hwnd);
            return w && w->class_brush ? 1 : 0;
        }
        case WM_SETCURSOR:
            if (LOWORD(static_cast<std::uintptr_t>(lparam)) == HTCLIENT) {
                HCURSOR c = nullptr;
                {
                    Lock lock(state().mutex);
                    // The cursor is copied out so that SetCursor runs after the lock is released.
                    if (Window* w = find_window(hwnd)) c = w->class_cursor;
                }
                SetCursor(c ? c : LoadCursorA(nullptr, IDC_ARROW));
                return TRUE;
            }
            return FALSE;
        case WM_WINDOWPOSCHANGED: {
            const WINDOWPOS* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
            if (!pos) return 0;
            // WM_MOVE and WM_SIZE after a change of position are made here, from the flags
            // send_rect_change set. A pure move carries SWP_NOSIZE and so yields WM_MOVE alone.
            if (!(pos->flags & SWP_NOMOVE)) SendMessageA(hwnd, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
            if (!(pos->flags & SWP_NOSIZE)) SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(pos->cx, pos->cy));
            return 0;
        }
        case WM_SYSCOMMAND:
            // The low four bits of the command are masked off before comparing, so 0xF063 still
            // counts as SC_CLOSE (0xF060).
            if ((wparam & 0xFFF0) == SC_CLOSE) SendMessageA(hwnd, WM_CLOSE, 0, 0);
            else if ((wparam & 0xFFF0) == SC_MINIMIZE) ShowWindow(hwnd, SW_MINIMIZE);
            else if ((wparam & 0xFFF0) == SC_KEYMENU && (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_SYSMENU)) {
                // The system menu opens and, with no user here to choose, closes unused.
                SendMessageA(hwnd, WM_ENTERMENULOOP, FALSE, 0);
                SendMessageA(hwnd, WM_INITMENU, 0, 0);
                SendMessageA(hwnd, WM_EXITMENULOOP, FALSE, 0);
            }
            return 0;
        case WM_SYSKEYDOWN:
            // Windows posts the close command: it arrives at the next pump.
            if (wparam == static_cast<WPARAM>(VK_F4) && (lparam & KF_ALTDOWN_BIT)) {
                PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSKEYUP:
            // Releasing Alt or F10 asks for the system menu with no character; WM_SYSCHAR below
            // passes the character along in lparam.
            if (wparam == static_cast<WPARAM>(VK_MENU) || wparam == static_cast<WPARAM>(VK_F10)) {
                SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
            }
            return 0;
        case WM_SYSCHAR: SendMessageA(hwnd, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wparam)); return 0;
        default: return 0;
    }
}

}  // namespace vemo_platform
