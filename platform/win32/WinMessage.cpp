// The message queues: one per thread, posting, sending, peeking, translating
// key messages into characters and dispatching.
#include "win32/WinUserState.h"

#include "win32/WinBackend.h"
#include "win32/WinBase.h"
#include "win32/WinTime.h"

namespace vemo_platform {

namespace user32 {

namespace {

std::deque<MSG>& queue_of(std::thread::id thread) { return state().queues[thread]; }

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
    current_backend()->pump();
    State& s = state();
    Lock lock(s.mutex);
    std::deque<MSG>& q = queue_of(std::this_thread::get_id());
    for (auto it = q.begin(); it != q.end(); ++it) {
        if (hwnd == reinterpret_cast<HWND>(-1)) {
            if (it->hwnd) continue;
        } else if (hwnd && it->hwnd != hwnd) {
            continue;
        }
        if ((filter_min || filter_max) && (it->message < filter_min || it->message > filter_max)) continue;
        if (msg) {
            *msg = *it;
            s.backend->get_cursor_pos(&msg->pt);
        }
        if (remove & PM_REMOVE) {
            const UINT m = it->message;
            if ((m == WM_KEYDOWN || m == WM_SYSKEYDOWN || m == WM_KEYUP || m == WM_SYSKEYUP) && it->wParam < 256) {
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
    bool shift, control, text_elsewhere;
    {
        State& s = state();
        Lock lock(s.mutex);
        shift = s.synchronous[VK_SHIFT];
        control = s.synchronous[VK_CONTROL];
        text_elsewhere = s.backend && s.backend->provides_text();
    }
    const bool system = msg->message == WM_SYSKEYDOWN;
    int ch = control_character(vkey);
    if (!ch && control && vkey >= 'A' && vkey <= 'Z') ch = vkey - 'A' + 1;
    if (!ch && (system || !text_elsewhere || control)) ch = control ? 0 : us_character(vkey, shift);
    if (ch) post(msg->hwnd, system ? WM_SYSCHAR : WM_CHAR, static_cast<WPARAM>(ch), msg->lParam, true);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

}  // namespace vemo_platform
