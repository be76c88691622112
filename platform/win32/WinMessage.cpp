// The message queues: one per thread, posting, sending, peeking, translating
// key messages into characters and dispatching.
#include "win32/WinUserState.h"

#include <algorithm>

#include "win32/WinBackend.h"
#include "win32/WinBase.h"
#include "win32/WinTime.h"

namespace vemo_platform {

namespace user32 {

namespace {

// Indexing the map creates an empty queue on a thread's first use, so a thread needs no set-up
// before it posts or peeks. The caller must hold the state lock while it uses the reference.
std::deque<MSG>& queue_of(std::thread::id thread) { return state().queues[thread]; }

// The procedure's address is copied under the lock and called after its release, because the
// procedure may block, send further messages or destroy its own window.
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

}  // namespace

BOOL post(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool front, DWORD mark) {
    State& s = state();
    Lock lock(s.mutex);
    std::thread::id thread = std::this_thread::get_id();
    if (hwnd) {
        Window* w = find_window(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // A window's message goes to the thread that owns the window, whichever thread posts it;
        // only with a null handle does the caller's own queue get it.
        thread = w->thread;
    }
    MSG msg{hwnd, message, wparam, lparam, GetTickCount(), POINT{0, 0}, mark};
    if (front) {
        queue_of(thread).push_front(msg);
    } else {
        queue_of(thread).push_back(msg);
    }
    return TRUE;
}

}  // namespace user32

using namespace user32;

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    return post(hwnd, message, wparam, lparam, false);
}

void PostQuitMessage(int exit_code) { post(nullptr, WM_QUIT, static_cast<WPARAM>(exit_code), 0, false); }

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return call_proc(hwnd, message, wparam, lparam);
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filter_min, UINT filter_max, UINT remove) {
    // Pumping comes before the lock is taken, since it can run window procedures, and before the
    // search, so that input arriving now can be returned by this call.
    current_backend()->pump();
    State& s = state();
    Lock lock(s.mutex);
    std::deque<MSG>& q = queue_of(std::this_thread::get_id());
    auto matches = [&](const MSG& m) {
        if (hwnd == reinterpret_cast<HWND>(-1)) {
            if (m.hwnd) return false;
        } else if (hwnd && m.hwnd != hwnd) {
            return false;
        }
        return !(filter_min || filter_max) || (m.message >= filter_min && m.message <= filter_max);
    };
    // As on Windows, PostQuitMessage's WM_QUIT waits until no other posted
    // message matches and then comes whatever range was asked for.
    auto quit = [](const MSG& m) { return m.message == WM_QUIT && !m.hwnd; };
    auto it = std::find_if(q.begin(), q.end(), [&](const MSG& m) { return !quit(m) && matches(m); });
    // A peek for one particular window never yields the quit message; only a null handle or -1
    // goes on to the second search.
    if (it == q.end() && hwnd != nullptr && hwnd != reinterpret_cast<HWND>(-1)) return FALSE;
    if (it == q.end()) it = std::find_if(q.begin(), q.end(), quit);
    if (it != q.end()) {
        if (msg) {
            *msg = *it;
            s.backend->get_cursor_pos(&msg->pt);
        }
        if (remove & PM_REMOVE) {
            const UINT m = it->message;
            if ((m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_KEYUP || m == WM_SYSKEYUP) && it->wParam < 256) {
                // The table follows removed messages only, so a peek without PM_REMOVE leaves the
                // key state as it was. The test for values below 256 keeps a posted message from
                // indexing past the table.
                s.synchronous[it->wParam] = m == WM_KEYDOWN || m == WM_SYSKEYDOWN;
            }
            q.erase(it);
        }
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg) return FALSE;
    if (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) return TRUE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    const int vkey = static_cast<int>(msg->wParam);
    // Only a key the backend's keyboard typed has its text delivered apart; one
    // posted by the program is translated, as Windows translates it.
    const bool text_elsewhere = (msg->lPrivate & text_follows) != 0;
    bool shift, control;
    {
        State& s = state();
        Lock lock(s.mutex);
        shift = s.synchronous[VK_SHIFT];
        control = s.synchronous[VK_CONTROL];
    }
    const bool system = msg->message == WM_SYSKEYDOWN;
    int ch = control_character(vkey);
    // Control with a letter gives its position in the alphabet: for C, 67 - 65 + 1 = 3.
    if (!ch && control && vkey >= 'A' && vkey <= 'Z') ch = vkey - 'A' + 1;
    if (!ch && (system || !text_elsewhere || control)) ch = control ? 0 : us_character(vkey, shift);
    // The character goes to the front so that it is fetched before any keys already queued behind
    // this one.
    if (ch) post(msg->hwnd, system ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch), msg->lParam, true);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    // Messages without a window, WM_QUIT among them, have no procedure to run and give 0.
    if (!msg || !msg->hwnd) return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

}  // namespace vemo_platform
