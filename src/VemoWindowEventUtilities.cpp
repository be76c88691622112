/*
 * Pumps window messages for one render window and turns them into calls on that window and on the
 * registered listeners. message_pump takes messages off the queue, rewrites mouse positions to
 * game pixels and dispatches them. The system then calls _WndProc, which shows each message to the
 * input manager before acting on it or passing it to DefWindowProc. The window pointer, the
 * listener list and the drag offset are static, so both steps share one state. Until
 * add_render_window has run, _WndProc leaves everything to DefWindowProc.
 */
#include "VemoWindowEventUtilities.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "VemoInputManager.h"
#include "VemoRect.h"
#include "VemoRenderSystem.h"
#include "VemoRenderWindow.h"
#include "VemoRoot.h"
#include "VemoWindowEventListener.h"
#include "Platform.h"

namespace vemo {

using namespace vemo_platform;

// The procedure is registered as a Win32 window procedure, so its type must be one.
static_assert(std::is_same<decltype(&Window_Event_Utilities::_WndProc), WNDPROC>::value,
              "_WndProc must have the window procedure's type");

Render_Window* Window_Event_Utilities::render_window_ = nullptr;
// Cursor position minus the window's top left corner, in screen pixels, taken when a caption drag
// starts.
Point Window_Event_Utilities::drag_caption_delta_;
// Not owned: removing a listener only drops the pointer, so it must stay alive while it is listed.
std::vector<Window_Event_Listener*> Window_Event_Utilities::event_listeners_;

// There is one slot, so adding a second window replaces the first.
void Window_Event_Utilities::add_render_window(Render_Window* window) { render_window_ = window; }

void Window_Event_Utilities::remove_render_window(Render_Window*) { render_window_ = nullptr; }

// Duplicates are kept: a listener added twice is called twice and needs two removals.
void Window_Event_Utilities::add_event_listener(Window_Event_Listener* listener) {
    event_listeners_.push_back(listener);
}

void Window_Event_Utilities::remove_event_listener(Window_Event_Listener* listener) {
    auto it = std::find(event_listeners_.begin(), event_listeners_.end(), listener);
    if (it != event_listeners_.end()) event_listeners_.erase(it);
}

// Drains the queue without waiting and returns whether there was at least one message, so a frame
// loop can go on when the queue is empty.
bool Window_Event_Utilities::message_pump() {
    bool handled = false;
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MBUTTONDBLCLK && render_window_ &&
            msg.hwnd == window_from_handle(render_window_->window_handle())) {
            // Done before dispatch so that _WndProc and the input manager both get game pixels.
            // The range above ends before the wheel messages, whose positions are in screen
            // coordinates and must not go through a client mapping.
            msg.lParam = game_mouse_lparam(render_window_, msg.lParam);
        }
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        handled = true;
    }
    return handled;
}

// Unpacks x from the low word and y from the next one, maps the point through the window and packs
// it again. The words are signed: 0xFFFF means -1, which occurs when the mouse is captured and
// moves left of the client area. Without a window, or with an unscaled picture, the value comes
// back unchanged.
std::intptr_t Window_Event_Utilities::game_mouse_lparam(Render_Window* window, std::intptr_t lparam) {
    if (!window || !window->scales_picture()) return lparam;
    const auto bits = static_cast<std::uintptr_t>(lparam);
    const Point client(static_cast<float>(static_cast<std::int16_t>(bits & 0xFFFF)),
                       static_cast<float>(static_cast<std::int16_t>((bits >> 16) & 0xFFFF)));
    const Point game = window->client_to_game(client);
    // Goes through a signed 16-bit value because converting a negative float straight to an
    // unsigned type is undefined. A game point of (-1, 5) packs as 0x0005FFFF.
    const auto x = static_cast<std::uint16_t>(static_cast<std::int16_t>(game.x));
    const auto y = static_cast<std::uint16_t>(static_cast<std::int16_t>(game.y));
    return static_cast<std::intptr_t>((static_cast<std::uintptr_t>(y) << 16) | x);
}

void Window_Event_Utilities::fullscreen_changed(Render_Window* window, bool fullscreen) {
    // Walks a copy, so a listener may add or remove listeners during its call. One removed in this
    // round is still called if its turn has not come yet, so it must live until the round ends.
    const std::vector<Window_Event_Listener*> listeners = event_listeners_;
    for (Window_Event_Listener* l : listeners) l->window_fullscreen_changed(window, fullscreen);
}

namespace {

// The renderer's window settings; without a renderer, their initial values.
struct Window_Settings {
    Rect caption_rect;
    bool hide_mouse = false;
    bool deactivated_on_focus_change = false;
};

// Read afresh at each use, so a change in the renderer takes effect with the next message. With no
// root or no renderer yet, the mouse stays visible and losing focus does not deactivate the
// window.
Window_Settings settings() {
    Window_Settings s;
    Root* root = Root::singleton();
    if (Render_System* rs = root ? root->render_system() : nullptr) {
        s.caption_rect = rs->caption_rect();
        s.hide_mouse = rs->hide_mouse();
        s.deactivated_on_focus_change = rs->deactivated_on_focus_change();
    }
    return s;
}

// Listeners may add or remove listeners from inside a call: walk a copy.
template <class Call>
void notify(Call call) {
    const std::vector<Window_Event_Listener*> listeners = Window_Event_Utilities::event_listeners_;
    for (Window_Event_Listener* l : listeners) call(l);
}

HWND handle_of(Render_Window* window) {
    return window_from_handle(window->window_handle());
}

}  // namespace

// Handles messages for the one registered window. A case that returns 0 keeps the message from
// DefWindowProc; a case that breaks lets the default handling follow. Listeners are called
// synchronously, so a slow one holds up the message loop.
LRESULT VEMO_WINAPI Window_Event_Utilities::_WndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Render_Window* w = render_window_;
    if (w == nullptr) return DefWindowProc(hwnd, message, wparam, lparam);

    // The input manager sees every message first; the table below is unchanged.
    if (Input_Manager* input = Input_Manager::singleton()) input->take_message(message, wparam, lparam);

    switch (message) {
        case WM_MOVE:
            notify([](Window_Event_Listener* l) { l->window_moved(nullptr); });
            break;
        case WM_SIZE:
            // A minimized window has no useful client size, so neither the window nor
            // window_client_resized hears of it; window_resized is still reported.
            if (wparam != SIZE_MINIMIZED) w->window_moved_or_resized();
            notify([](Window_Event_Listener* l) { l->window_resized(nullptr); });
            if (wparam != SIZE_MINIMIZED) {
                const auto size = static_cast<std::uintptr_t>(lparam);
                notify([&](Window_Event_Listener* l) {
                    // The low word is the width and the high word the height: 0x02D00500 gives
                    // 1280 by 720.
                    l->window_client_resized(render_window_, LOWORD(size), HIWORD(size));
                });
            }
            break;
        case WM_ACTIVATE:
            if (LOWORD(wparam) != WA_INACTIVE) {
                // Gaining focus activates the window in every case, but losing it deactivates the
                // window only if the renderer asks for that. Otherwise the window stays active in
                // the background. Listeners are told either way.
                w->set_active(true);
            } else if (settings().deactivated_on_focus_change) {
                w->set_active(false);
            }
            notify([](Window_Event_Listener* l) { l->window_activation_changed(nullptr); });
            break;
        case WM_CLOSE:
            // Reported only: the game decides whether the window goes.
            notify([](Window_Event_Listener* l) { l->window_closed(render_window_); });
            // DefWindowProc would answer this message by destroying the window.
            return 0;
        case WM_ERASEBKGND:
            // Keeps DefWindowProc from painting the class background over the picture.
            return 0;
        case WM_SETCURSOR:
            // The low word of lparam is the hit-test code. The cursor is hidden only over the
            // client area of an active window; borders, caption and inactive windows show the
            // arrow.
            if (w->active() && settings().hide_mouse && LOWORD(static_cast<std::uintptr_t>(lparam)) == HTCLIENT) {
                SetCursor(nullptr);
            } else {
                SetCursor(LoadCursor(nullptr, IDC_ARROW));
            }
            return 0;
        case WM_GETMINMAXINFO:
            if (MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lparam)) {
                info->ptMinTrackSize = POINT{100, 100};
                // A game's minimum, for the client area of a window it may resize.
                const ::vemo::Window_Settings& s = w->settings();
                // Starts as the wanted client area and is widened by the frame that the window's
                // current style adds. For a 640 by 480 minimum with borders of 8 and a caption of
                // 31 it becomes (-8, -31, 648, 488), so the tracked minimum is 656 by 519. A
                // minimum of 0 leaves that side at 100.
                RECT frame{0, 0, static_cast<LONG>(s.min_width), static_cast<LONG>(s.min_height)};
#if defined(_WIN32)
                AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)), FALSE, 0);
#endif
                if (s.min_width > 0) info->ptMinTrackSize.x = std::max<LONG>(100, frame.right - frame.left);
                if (s.min_height > 0) info->ptMinTrackSize.y = std::max<LONG>(100, frame.bottom - frame.top);
            }
            break;
        case WM_DISPLAYCHANGE:
            w->window_moved_or_resized();
            notify([](Window_Event_Listener* l) { l->window_resized(nullptr); });
            {
                const auto size = static_cast<std::uintptr_t>(lparam);
                notify([&](Window_Event_Listener* l) {
                    l->window_display_changed(render_window_, LOWORD(size), HIWORD(size));
                });
                // Borderless full screen follows the display's new size.
                if (w->borderless_fullscreen()) {
                    w->set_borderless_fullscreen(false);
                    w->set_borderless_fullscreen(true);
                }
            }
            break;
        case WM_SYSKEYDOWN:
            // Shift, Control and Alt never open the system menu.
            if (wparam >= VK_SHIFT && wparam <= VK_MENU) return 0;
            // Alt+Enter: borderless full screen and back, unless the game opted out.
            if (wparam == VK_RETURN && w->settings().alt_enter_toggles_fullscreen && !w->fullscreen() &&
                !(static_cast<std::uintptr_t>(lparam) & (1u << 30))) {
                // Bit 30 of lparam is set when the key was already down, so holding Alt+Enter
                // toggles once and the auto-repeat does nothing.
                w->toggle_borderless_fullscreen();
                return 0;
            }
            break;
        case WM_SYSKEYUP:
            // DefWindowProc would enter menu mode when Alt or F10 is released.
            if ((wparam >= VK_SHIFT && wparam <= VK_MENU) || wparam == VK_F10) return 0;
            break;
        case WM_SYSCHAR:
            // Alt+Space still asks for the system menu; Alt with other keys is swallowed.
            if (wparam != VK_SPACE) return 0;
            // DefWindowProc turns Alt+Space into a WM_SYSCOMMAND with SC_KEYMENU, which the next
            // case then stops.
            break;
        case WM_SYSCOMMAND:
            // The system menu would run a modal loop of its own and stop the frames.
            if ((wparam & 0xFFF0) == SC_KEYMENU) return 0;
            break;
        case WM_LBUTTONDOWN: {
            // Already in game pixels if message_pump scaled it, so caption_rect is compared in the
            // same units.
            const Point pt(static_cast<float>(LOWORD(static_cast<std::uintptr_t>(lparam))),
                           static_cast<float>(HIWORD(static_cast<std::uintptr_t>(lparam))));
            if (settings().caption_rect.pt_in_rect(pt)) {
                POINT cursor{0, 0};
                RECT rect{0, 0, 0, 0};
                GetCursorPos(&cursor);
                GetWindowRect(handle_of(w), &rect);
                // The offset comes from screen positions, not from the scaled point: a cursor at
                // (500, 300) over a window at (420, 280) gives (80, 20). It is stored before
                // dragging is switched on.
                drag_caption_delta_ = Point(static_cast<float>(cursor.x - rect.left),
                                            static_cast<float>(cursor.y - rect.top));
                w->set_drag_caption(true);
            }
            return 0;
        }
        case WM_LBUTTONUP:
            w->set_drag_caption(false);
            return 0;
        default:
            break;
    }
    return DefWindowProc(hwnd, message, wparam, lparam);
}

}  // namespace vemo
