// A desktop without a display: windows are rectangles, frames are dropped.
// VEMO_HEADLESS_CLOSE_AFTER=n closes the window after n presented frames, as
// a user would, so a game runs unattended (the engine's tests run examples so).
#include <cstdlib>
#include <map>

#include "headless/HeadlessDesktop.h"
#include "win32/WinBackend.h"
#include "win32/WinInput.h"

namespace vemo_platform {

namespace {

struct Headless_Window {
    HWND hwnd;
    bool full_screen = false;
};

class Headless_Video_Backend : public Video_Backend {
public:
    Headless_Video_Backend() : shown(LoadCursorA(nullptr, IDC_ARROW)) {
        if (const char* n = std::getenv("VEMO_HEADLESS_CLOSE_AFTER")) close_after = std::strtol(n, nullptr, 10);
    }
    const char* name() const override { return "headless"; }
    void screen_size(int* width, int* height) override {
        *width = screen_width;
        *height = screen_height;
    }
    void* create_window(HWND hwnd, const char*, const RECT&, DWORD) override {
        return new Headless_Window{hwnd};
    }
    void destroy_window(void* native) override { delete static_cast<Headless_Window*>(native); }
    void move_window(void*, const RECT&) override {}
    void show_window(void*, bool) override {}
    void set_title(void*, const char*) override {}
    void set_style(void*, DWORD) override {}
    void set_full_screen(void* native, bool full_screen) override {
        if (native) static_cast<Headless_Window*>(native)->full_screen = full_screen;
    }
    bool present(void* native, const void*, UINT, UINT, UINT) override {
        if (native && close_after > 0 && ++presented == close_after)
            PostMessageA(static_cast<Headless_Window*>(native)->hwnd, WM_CLOSE, 0, 0);
        return true;
    }
    void pump() override {}
    void poll_input_state() override {}
    void get_cursor_pos(POINT* point) override { *point = pointer; }
    void set_cursor_pos(int x, int y) override {
        pointer = POINT{x, y};
        input::mouse_move(input::window_at(x, y), pointer);
    }
    void show_cursor(HCURSOR cursor) override { shown = cursor; }
    bool provides_text() const override { return false; }

    int screen_width = headless::desktop_width;
    int screen_height = headless::desktop_height;
    POINT pointer{0, 0};
    HCURSOR shown;
    long close_after = 0;  // VEMO_HEADLESS_CLOSE_AFTER
    long presented = 0;
};

Headless_Video_Backend* desktop() {
    if (!backend::in_use("headless")) return nullptr;
    return static_cast<Headless_Video_Backend*>(backend::current());
}

}  // namespace

Video_Backend* create_headless_video_backend() { return new Headless_Video_Backend; }

namespace headless {

bool in_use() {
    backend::current();
    return desktop() != nullptr;
}

void reset_desktop() {
    input::destroy_all_windows_and_state();
    if (Headless_Video_Backend* d = desktop()) {
        d->pointer = POINT{0, 0};
        d->screen_width = desktop_width;
        d->screen_height = desktop_height;
        d->shown = input::current_cursor();
    }
}

void move_pointer(int x, int y) {
    if (Headless_Video_Backend* d = desktop()) d->set_cursor_pos(x, y);
}

void press_button(int button, bool down) {
    Headless_Video_Backend* d = desktop();
    if (!d) return;
    input::mouse_button(input::window_at(d->pointer.x, d->pointer.y), button, down, false, d->pointer);
}

void press_key(int vkey, bool down) {
    if (!desktop()) return;
    input::key(GetActiveWindow(), vkey, down, false);
}

void activate(HWND hwnd) {
    if (!desktop()) return;
    if (hwnd) {
        input::window_focus(hwnd, true);
    } else if (HWND current = GetActiveWindow()) {
        input::window_focus(current, false);
    }
}

void user_set_window_rect(HWND hwnd, int x, int y, int width, int height) {
    if (desktop()) input::window_rect_changed(hwnd, RECT{x, y, x + width, y + height}, false);
}

void minimize(HWND hwnd) {
    if (!desktop()) return;
    RECT r;
    if (!GetWindowRect(hwnd, &r)) return;
    input::window_rect_changed(hwnd, r, true);
    input::window_focus(hwnd, false);
}

void restore(HWND hwnd) {
    if (!desktop()) return;
    RECT r;
    if (!GetWindowRect(hwnd, &r)) return;
    input::window_rect_changed(hwnd, r, false);
    input::window_focus(hwnd, true);
}

void change_resolution(int width, int height) {
    Headless_Video_Backend* d = desktop();
    if (!d) return;
    d->screen_width = width;
    d->screen_height = height;
    input::display_changed(width, height);
}

HCURSOR shown_cursor() {
    Headless_Video_Backend* d = desktop();
    return d ? d->shown : nullptr;
}

}  // namespace headless
}  // namespace vemo_platform
