// A desktop without a display: windows are rectangles, frames are dropped
// (kept only for a window asked to keep its picture).
// VEMO_HEADLESS_CLOSE_AFTER=n closes the window after n presented frames, as
// a user would, so a game runs unattended (the engine's tests run examples so).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "headless/HeadlessDesktop.h"
#include "win32/WinBackend.h"
#include "win32/WinInput.h"

namespace vemo_platform {

namespace {

// What the backend keeps for one window: the handle used to ask for its client size, and the last
// presented frame with its placement. create_window allocates it and hands it out as an opaque
// pointer; destroy_window deletes it.
struct Headless_Window {
    HWND hwnd = nullptr;
    bool full_screen = false;
    // The last frame and where it went, so a test can see what the window
    // shows; copied only while one asks (keep_picture), as a full-screen frame
    // costs a few milliseconds to copy.
    bool keep = false;
    std::vector<std::uint32_t> frame;
    int frame_width = 0, frame_height = 0;
    // The client size at the last present. window_picture reports this size even if the window has
    // been resized since.
    int client_width = 0, client_height = 0;
    RECT dest{0, 0, 0, 0};
    std::uint32_t bar = 0xFF000000;
};

// floor(a / b) for b > 0.
long long floor_div(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Every pixel of `dest` shows the frame's pixel under its centre.
void compose(const Headless_Window& w, std::vector<std::uint32_t>* out) {
    // The whole client area starts in the bar colour, so whatever the loops below don't reach
    // stays a bar. An empty destination gives a picture in that colour alone.
    out->assign(static_cast<size_t>(w.client_width) * w.client_height, w.bar);
    const long long dw = w.dest.right - w.dest.left, dh = w.dest.bottom - w.dest.top;
    if (dw <= 0 || dh <= 0 || w.frame.empty()) return;
    // The destination may reach past the client area, so the loops visit only the part inside it,
    // while offsets stay relative to the unclipped edge. With left = -2, a destination 4 wide and
    // a frame 2 wide, x = 0 reads column 5 * 2 / 8 = 1.
    for (int y = std::max<LONG>(0, w.dest.top); y < std::min<LONG>(w.client_height, w.dest.bottom); ++y) {
        // Doubling both sides keeps the half pixel of the centre in whole numbers. The last row
        // gives (2 * dh - 1) * frame_height / (2 * dh), which is below frame_height, so the index
        // stays inside the frame.
        const long long sy = floor_div((2LL * (y - w.dest.top) + 1) * w.frame_height, 2 * dh);
        const std::uint32_t* row = w.frame.data() + sy * w.frame_width;
        std::uint32_t* target = out->data() + static_cast<size_t>(y) * w.client_width;
        for (int x = std::max<LONG>(0, w.dest.left); x < std::min<LONG>(w.client_width, w.dest.right); ++x) {
            target[x] = row[floor_div((2LL * (x - w.dest.left) + 1) * w.frame_width, 2 * dw)];
        }
    }
}

// Pointer, screen size, shown cursor and frame count belong to the desktop as a whole and are
// shared by its windows. The functions in namespace headless change them directly and pass the
// resulting events to the input layer.
class Headless_Video_Backend : public Video_Backend {
public:
    Headless_Video_Backend() : shown(LoadCursorA(nullptr, IDC_ARROW)) {
        // strtol gives 0 for text that is not a number, and present_into takes zero or a negative
        // count as "never close".
        if (const char* n = std::getenv("VEMO_HEADLESS_CLOSE_AFTER")) close_after = std::strtol(n, nullptr, 10);
    }
    const char* name() const override { return "headless"; }
    void screen_size(int* width, int* height) override {
        *width = screen_width;
        *height = screen_height;
    }
    void* create_window(HWND hwnd, const char*, const RECT&, DWORD) override {
        Headless_Window* w = new Headless_Window;
        w->hwnd = hwnd;
        return w;
    }
    void destroy_window(void* native) override { delete static_cast<Headless_Window*>(native); }
    // Moving needs no work: no rectangle is stored here, and present_into asks GetClientRect anew
    // for each frame.
    void move_window(void*, const RECT&) override {}
    void show_window(void*, bool) override {}
    void set_title(void*, const char*) override {}
    void set_style(void*, DWORD) override {}
    void set_full_screen(void* native, bool full_screen) override {
        if (native) static_cast<Headless_Window*>(native)->full_screen = full_screen;
    }
    bool present(void* native, const void* pixels, UINT width, UINT height, UINT pitch) override {
        // As Direct3D 9 does, a frame without a destination fills the client area.
        RECT client{0, 0, 0, 0};
        // Without a native window the rectangle stays empty, and present_into returns before using
        // it.
        if (native) GetClientRect(static_cast<Headless_Window*>(native)->hwnd, &client);
        return present_into(native, pixels, width, height, pitch, client, 0xFF000000u);
    }
    bool present_into(void* native, const void* pixels, UINT width, UINT height, UINT pitch, const RECT& dest,
                      std::uint32_t bar) override {
        Headless_Window* w = static_cast<Headless_Window*>(native);
        // A missing window counts as a successful present, but not towards close_after.
        if (!w) return true;
        RECT client{0, 0, 0, 0};
        GetClientRect(w->hwnd, &client);
        w->client_width = client.right;
        w->client_height = client.bottom;
        // Placement and bar colour are recorded even when the pixels are not kept; only the copy
        // below is costly.
        w->dest = dest;
        w->bar = bar;
        if (w->keep) {
            w->frame_width = static_cast<int>(width);
            w->frame_height = static_cast<int>(height);
            w->frame.resize(static_cast<size_t>(width) * height);
            for (UINT y = 0; y < height; ++y) {
                // Rows are packed on the way in, since pitch may be larger than a row of 4-byte
                // pixels. With width 3 and pitch 16, 12 bytes are copied per row and the 4 of
                // padding skipped.
                std::memcpy(w->frame.data() + static_cast<size_t>(y) * width,
                            static_cast<const unsigned char*>(pixels) + static_cast<size_t>(y) * pitch, width * 4);
            }
        }
        // The test for equality posts WM_CLOSE once: with a limit of 3 the third frame posts it
        // and the fourth does not. The count runs over all windows together, so the window
        // presenting that frame gets the message.
        if (close_after > 0 && ++presented == close_after) PostMessageA(w->hwnd, WM_CLOSE, 0, 0);
        return true;
    }
    bool window_picture(void* native, std::vector<std::uint32_t>* pixels, int* width, int* height) override {
        Headless_Window* w = static_cast<Headless_Window*>(native);
        // False until a frame has been presented after keep_picture(true), as only then is there
        // something to compose.
        if (!w || w->frame.empty()) return false;
        compose(*w, pixels);
        *width = w->client_width;
        *height = w->client_height;
        return true;
    }
    void keep_picture(void* native, bool keep) override {
        Headless_Window* w = static_cast<Headless_Window*>(native);
        if (!w) return;
        w->keep = keep;
        // A frame of before would show as the window's picture.
        w->frame = std::vector<std::uint32_t>();
    }
    void pump() override {}
    void poll_input_state() override {}
    void get_cursor_pos(POINT* point) override { *point = pointer; }
    void set_cursor_pos(int x, int y) override {
        // The pointer is updated before the event goes out, so a handler that asks for the cursor
        // position gets the new one.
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
    // The cast below is valid only for this class, so the backend's name is checked first. Callers
    // must expect null when another backend runs.
    if (!backend::in_use("headless")) return nullptr;
    return static_cast<Headless_Video_Backend*>(backend::current());
}

}  // namespace

Video_Backend* create_headless_video_backend() { return new Headless_Video_Backend; }

namespace headless {

bool in_use() {
    // Asking for the current backend makes the choice happen if it hasn't yet, so the answer
    // doesn't depend on who called first.
    backend::current();
    return desktop() != nullptr;
}

void reset_desktop() {
    input::destroy_all_windows_and_state();
    if (Headless_Video_Backend* d = desktop()) {
        d->pointer = POINT{0, 0};
        d->screen_width = desktop_width;
        d->screen_height = desktop_height;
        // Read after the input state was reset, so the shown cursor matches the one the input
        // layer now holds.
        d->shown = input::current_cursor();
    }
}

void move_pointer(int x, int y) {
    if (Headless_Video_Backend* d = desktop()) d->set_cursor_pos(x, y);
}

void press_button(int button, bool down) {
    Headless_Video_Backend* d = desktop();
    if (!d) return;
    // The button goes to the window under the pointer, which need not be the active one; keys,
    // below, go to the active window.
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
        // Switching to another program is reported as a loss of focus by the active window. With
        // none active, nothing happens.
        input::window_focus(current, false);
    }
}

void user_set_window_rect(HWND hwnd, int x, int y, int width, int height) {
    // RECT holds exclusive right and bottom edges: x = 10 with width 100 gives right = 110.
    if (desktop()) input::window_rect_changed(hwnd, RECT{x, y, x + width, y + height}, false);
}

void minimize(HWND hwnd) {
    if (!desktop()) return;
    RECT r;
    // The window keeps its rectangle; only the minimised flag passed on differs from restore(). A
    // handle without a rectangle is ignored.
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
    // The new size is stored before the change is announced, so a handler that asks for the screen
    // size already gets it.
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
