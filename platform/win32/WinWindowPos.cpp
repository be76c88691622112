// Where windows are and which is active: the z-order, position and size,
// client and screen coordinates, activation.
#include "win32/WinUserState.h"

#include <algorithm>

#include "win32/WinBase.h"
#include "win32/WinBackend.h"

namespace vemo_platform {

namespace user32 {

// Removes the handle before inserting it, so it stands in the list once; a handle not yet listed
// is simply added at the front.
void raise_window(HWND hwnd) {
    State& s = state();
    auto it = std::find(s.z_order.begin(), s.z_order.end(), hwnd);
    if (it != s.z_order.end()) s.z_order.erase(it);
    s.z_order.insert(s.z_order.begin(), hwnd);
}

// Compares position and size separately. Going from {0, 0, 640, 480} to {10, 0, 650, 480} is a
// move with the size unchanged, so SWP_NOSIZE is set; equal rectangles send nothing. Must be
// called without the lock, as it runs the window procedure.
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

// Switches the active window under the lock, then tells the old window and after it the new one,
// without the lock. As the state changes first, a handler that calls GetActiveWindow already sees
// the new window. Null is allowed and leaves none active; an unknown handle fails and changes
// nothing.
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
        // Activating the window that is already active sends no messages, which also ends a
        // repeated call made from a WM_ACTIVATE handler.
        if (previous == hwnd) return previous;
        s.active = hwnd;
        if (Window* p = find_window(previous)) previous_minimized = p->minimized;
        else previous = nullptr;
        if (Window* w = find_window(hwnd)) minimized = w->minimized;
    }
    if (previous) {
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

}  // namespace user32

using namespace user32;

// Updates the table under the lock, then brings the backend in line, shows or hides, sends the
// change message and activates, all without the lock. The old rectangle is kept so that the
// backend and the window hear only of real changes.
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
        // The size is put back from the old rectangle because right and bottom are rebuilt from
        // the left and top corner. With {100, 100, 740, 580}, SWP_NOMOVE and a size of 800 by 600,
        // the result is {100, 100, 900, 700}.
        if (flags & SWP_NOSIZE) {
            cx = before.right - before.left;
            cy = before.bottom - before.top;
        }
        after.right = after.left + std::max(cx, 0);
        after.bottom = after.top + std::max(cy, 0);
        w->rect = after;
        if (!(flags & SWP_NOZORDER)) {
            // HWND_TOP is the null handle, so a null insert_after without SWP_NOZORDER raises the
            // window.
            if (insert_after == HWND_TOP || insert_after == HWND_TOPMOST) {
                raise_window(hwnd);
            } else if (insert_after == HWND_BOTTOM) {
                s.z_order.erase(std::remove(s.z_order.begin(), s.z_order.end(), hwnd), s.z_order.end());
                s.z_order.push_back(hwnd);
            } else if (insert_after != HWND_NOTOPMOST && find_window(insert_after)) {
                // The window is taken out before the search, so the position found fits the
                // shortened list. Placing A behind C in A, B, C leaves B, C, and then gives B, C,
                // A.
                s.z_order.erase(std::remove(s.z_order.begin(), s.z_order.end(), hwnd), s.z_order.end());
                auto it = std::find(s.z_order.begin(), s.z_order.end(), insert_after);
                s.z_order.insert(it == s.z_order.end() ? it : it + 1, hwnd);
            }
        }
        native = w->native;
        style = w->style;
        // Visibility as it was before the call: moving a hidden window does not activate it, and
        // one shown by SWP_SHOWWINDOW is activated through SW_SHOW instead.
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
        // Windows here have no frame in their rectangle: the client area is the whole of it, moved
        // to the origin.
        return FALSE;
    }
    *rect = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return TRUE;
}

// Subtracts the window's corner: with the window at (100, 50), screen point (130, 70) becomes (30,
// 20). ClientToScreen adds it back.
BOOL ScreenToClient(HWND hwnd, POINT* point) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    if (!w || !point) return FALSE;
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

// Unlike SetActiveWindow, refuses null, which activate would take as a request to have no active
// window.
BOOL SetForegroundWindow(HWND hwnd) {
    if (!IsWindow(hwnd)) return FALSE;
    activate(hwnd);
    return TRUE;
}

HWND GetActiveWindow() {
    Lock lock(state().mutex);
    return state().active;
}

// One active window is kept for all threads, so foreground and active are the same here.
HWND GetForegroundWindow() { return GetActiveWindow(); }

}  // namespace vemo_platform
