#include "Input.h"

// The Win32 calls: Windows' own, or the engine's platform layer elsewhere.
#if defined(_WIN32)
#include <windows.h>
#include <windowsx.h>  // GET_X_LPARAM
#else
#include <win32/WinUser.h>
#endif

namespace demo {

using namespace vemo;
#if !defined(_WIN32)
using namespace vemo_platform;
#endif

namespace {

// The one Input whose window is hooked.
Input* hooked = nullptr;
WNDPROC engine_procedure = nullptr;

// The arrow keys are polled with GetAsyncKeyState; their messages are not needed.
const int arrow_keys[4] = {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};

bool is_arrow(WPARAM key) {
    for (int k : arrow_keys)
        if (static_cast<int>(key) == k) return true;
    return false;
}

// Sees every message of the engine's window before the engine does.
LRESULT hook_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_CHAR:
            hooked->take(message, wparam, lparam);
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (!is_arrow(wparam)) hooked->take(message, wparam, lparam);
            break;
        default:
            break;
    }
    return CallWindowProc(engine_procedure, hwnd, message, wparam, lparam);
}

HWND window_of(std::uintptr_t handle) { return reinterpret_cast<HWND>(handle); }

}  // namespace

Input::Input(Render_Window* window)
    : window_(static_cast<std::uintptr_t>(window->window_handle())), previous_procedure_(0) {
    hooked = this;
    engine_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(window_of(window_), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&hook_procedure)));
    previous_procedure_ = reinterpret_cast<std::uintptr_t>(engine_procedure);
    Window_Event_Utilities::add_event_listener(this);
}

Input::~Input() {
    Window_Event_Utilities::remove_event_listener(this);
    if (IsWindow(window_of(window_)))
        SetWindowLongPtr(window_of(window_), GWLP_WNDPROC, static_cast<LONG_PTR>(previous_procedure_));
    hooked = nullptr;
}

void Input::take(unsigned int message, std::uintptr_t wparam, std::intptr_t lparam) {
    queue_.push_back(Message{message, wparam, lparam});
}

void Input::window_closed(Render_Window*) { Root::singleton()->queue_end_rendering(); }

void Input::poll_pointer(Scene* scene) {
    POINT p;
    if (!GetCursorPos(&p) || !ScreenToClient(window_of(window_), &p)) return;
    const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
    if (x == pointer_x_ && y == pointer_y_) return;
    pointer_x_ = x;
    pointer_y_ = y;
    // The drawn cursor keeps itself inside the window.
    Mouse_Cursor::singleton()->set_position(Point(x, y));
    if (scene) scene->handle_mouse_move(x, y);
}

void Input::poll_arrows(Scene* scene) {
    for (int i = 0; i < 4; ++i) {
        const bool down = (GetAsyncKeyState(arrow_keys[i]) & 0x8000) != 0;
        if (down == arrows_down_[i]) continue;
        arrows_down_[i] = down;
        if (!scene) continue;
        if (down)
            scene->handle_key_down(static_cast<Key_Code>(arrow_keys[i]));
        else
            scene->handle_key_up(static_cast<Key_Code>(arrow_keys[i]));
    }
}

bool Input::frame_started(const Frame_Event&) {
    Scene* scene = Director::singleton()->get_run_scene();
    poll_pointer(scene);
    poll_arrows(scene);
    // Handing an event to a scene may switch scenes (at the next frame) or
    // end the game; the rest of this frame's events still go to this scene.
    std::vector<Message> messages;
    messages.swap(queue_);
    for (const Message& m : messages) {
        if (!scene) break;
        const float x = static_cast<float>(GET_X_LPARAM(static_cast<LPARAM>(m.lparam)));
        const float y = static_cast<float>(GET_Y_LPARAM(static_cast<LPARAM>(m.lparam)));
        switch (m.message) {
            case WM_LBUTTONDOWN: scene->handle_mouse_down(x, y, MB_Left); break;
            case WM_LBUTTONUP: scene->handle_mouse_up(x, y, MB_Left); break;
            case WM_RBUTTONDOWN: scene->handle_mouse_down(x, y, MB_Right); break;
            case WM_RBUTTONUP: scene->handle_mouse_up(x, y, MB_Right); break;
            case WM_KEYDOWN: scene->handle_key_down(static_cast<Key_Code>(m.wparam)); break;
            case WM_KEYUP: scene->handle_key_up(static_cast<Key_Code>(m.wparam)); break;
            case WM_CHAR: scene->handle_key_char(static_cast<char>(m.wparam)); break;
            default: break;
        }
    }
    return true;
}

}  // namespace demo
