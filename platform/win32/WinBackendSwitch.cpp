// The backend switch: which video backend shows the windows (VEMO_VIDEO), and
// the calls that hand a window's frames and OpenGL work over to it (WinPresent.h).
#include "win32/WinPresent.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "win32/WinBackend.h"
#include "win32/WinUserState.h"

namespace vemo_platform {

namespace user32 {

namespace {

// Headless is tested before the platform split, so it can be asked for in a page as well. An unset
// variable becomes an empty string and passes both checks without a warning. An unknown value
// costs only a line on stderr: on the desktop "abc" still goes on to SDL, then to headless if SDL
// gives null.
Video_Backend* choose_backend() {
    const char* env = std::getenv("VEMO_VIDEO");
    std::string wanted = env ? env : "";
    if (wanted == "headless") return create_headless_video_backend();
#if defined(__EMSCRIPTEN__)
    // In a page the canvas is the window.
    if (!wanted.empty() && wanted != "web") {
        std::fprintf(stderr, "vemo: unknown VEMO_VIDEO value \"%s\"; using web\n", wanted.c_str());
    }
    return create_web_video_backend();
#else
    if (!wanted.empty() && wanted != "sdl") {
        std::fprintf(stderr, "vemo: unknown VEMO_VIDEO value \"%s\"; trying sdl\n", wanted.c_str());
    }
    if (Video_Backend* b = create_sdl_video_backend()) return b;
    return create_headless_video_backend();
#endif
}

}  // namespace

// Choosing happens under the state lock, so two threads making the first call cannot create two
// backends. The state owns the object and callers get a plain pointer. The lock ends on return;
// the calls below likewise leave their own locked block first, so the backend's work runs without
// it.
Video_Backend* current_backend() {
    State& s = state();
    Lock lock(s.mutex);
    if (!s.backend) s.backend.reset(choose_backend());
    return s.backend.get();
}

}  // namespace user32

using namespace user32;

namespace backend {

Video_Backend* current() { return current_backend(); }

// Reads the stored pointer instead of calling current(), because asking must not cause a backend
// to be chosen.
bool in_use(const char* name) {
    Lock lock(state().mutex);
    return name && state().backend && std::strcmp(state().backend->name(), name) == 0;
}

// ---- Frames -----------------------------------------------------------------

bool present_frame(HWND hwnd, const void* pixels, UINT width, UINT height, UINT pitch) {
    void* native;
    {
        Lock lock(state().mutex);
        Window* w = find_window(hwnd);
        // The pitch is in bytes and a pixel takes four, so a frame 640 wide needs a pitch of at
        // least 2560; a larger one means padded rows.
        if (!w || !pixels || width == 0 || height == 0 || pitch < width * 4) return false;
        native = w->native;
        // Counted before the backend is called, so a frame it fails to show still counts.
        ++w->presents;
        // The stored picture belongs to an earlier frame. Once it is empty, window_picture asks
        // the backend until a new one is stored.
        w->picture.clear();
    }
    return current_backend()->present(native, pixels, width, height, pitch);
}

bool present_frame_into(HWND hwnd, const void* pixels, UINT width, UINT height, UINT pitch, const RECT& dest) {
    void* native;
    std::uint32_t bar;
    {
        Lock lock(state().mutex);
        Window* w = find_window(hwnd);
        if (!w || !pixels || width == 0 || height == 0 || pitch < width * 4) return false;
        // An empty or inverted target is refused before the count and the stored picture change.
        if (dest.right <= dest.left || dest.bottom <= dest.top) return false;
        native = w->native;
        // Copied under the lock, since the window may not be touched once it is released.
        bar = w->bar_color;
        ++w->presents;
        w->picture.clear();
    }
    return current_backend()->present_into(native, pixels, width, height, pitch, dest, bar);
}

bool set_bar_color(HWND hwnd, std::uint32_t color) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    if (!w) return false;
    // The top byte is forced to opaque: 0x00102030 is kept as 0xFF102030.
    w->bar_color = color | 0xFF000000u;
    return true;
}

std::uint32_t bar_color(HWND hwnd) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    return w ? w->bar_color : 0xFF000000u;
}

bool keep_window_picture(HWND hwnd, bool keep) {
    void* native;
    {
        Lock lock(state().mutex);
        Window* w = find_window(hwnd);
        if (!w) return false;
        w->keep_picture = keep;
        if (!keep) {
            // Assigning a new vector gives up the pixel memory, which clear() would hold on to.
            w->picture = std::vector<std::uint32_t>();
            w->picture_width = w->picture_height = 0;
        }
        native = w->native;
    }
    if (native) current_backend()->keep_picture(native, keep);
    return true;
}

bool keeps_window_picture(HWND hwnd) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    return w && w->keep_picture;
}

bool window_picture(HWND hwnd, std::vector<std::uint32_t>* pixels, int* width, int* height) {
    void* native;
    {
        Lock lock(state().mutex);
        Window* w = find_window(hwnd);
        if (!w || !w->native || !w->keep_picture || !pixels || !width || !height) return false;
        // A stored picture wins over the backend; empty means none was stored since the last
        // present_frame or present_frame_into.
        if (!w->picture.empty()) {
            *pixels = w->picture;
            *width = w->picture_width;
            *height = w->picture_height;
            return true;
        }
        native = w->native;
    }
    return current_backend()->window_picture(native, pixels, width, height);
}

bool store_window_picture(HWND hwnd, std::vector<std::uint32_t>* pixels, int width, int height) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    // Signs are checked before the casts, as a negative size would turn into a huge one. A 640 x
    // 480 picture must hold exactly 307200 pixels.
    if (!w || !w->keep_picture || !pixels || width <= 0 || height <= 0 ||
        pixels->size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return false;
    }
    // Swapping avoids a copy: the caller's vector comes back with the window's former contents.
    w->picture.swap(*pixels);
    w->picture_width = width;
    w->picture_height = height;
    return true;
}

bool set_full_screen(HWND hwnd, bool full_screen) {
    void* native;
    {
        Lock lock(state().mutex);
        Window* w = find_window(hwnd);
        if (!w) return false;
        // Asking for the present state succeeds without reaching the backend.
        if (w->full_screen == full_screen) return true;
        w->full_screen = full_screen;
        native = w->native;
    }
    current_backend()->set_full_screen(native, full_screen);
    return true;
}

bool is_full_screen(HWND hwnd) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    return w && w->full_screen;
}

unsigned long present_count(HWND hwnd) {
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    // Zero means either an unknown window or one that has shown nothing yet.
    return w ? w->presents : 0;
}

// ---- OpenGL -----------------------------------------------------------------

namespace {

// The backend's handle for a window, or null.
void* native_window(HWND hwnd) {
    // Null covers both an unknown window and one without a backend handle, so the OpenGL calls
    // below need a single test.
    Lock lock(state().mutex);
    Window* w = find_window(hwnd);
    return w ? w->native : nullptr;
}

}  // namespace

void* create_gl_context(HWND hwnd, int major, int minor, bool es) {
    void* native = native_window(hwnd);
    return native ? current_backend()->gl_create_context(native, major, minor, es) : nullptr;
}

bool offers_gl(HWND hwnd) {
    void* native = native_window(hwnd);
    return native && current_backend()->gl_window(native);
}

bool make_gl_context_current(HWND hwnd, void* context) {
    void* native = native_window(hwnd);
    // A null context is refused here, so this call cannot be used to release the current one.
    return native && context && current_backend()->gl_make_current(native, context);
}

void delete_gl_context(void* context) {
    if (context) current_backend()->gl_delete_context(context);
}

void* gl_proc_address(const char* name) { return name ? current_backend()->gl_proc_address(name) : nullptr; }

bool drawable_size(HWND hwnd, int* width, int* height) {
    void* native = native_window(hwnd);
    return native && width && height && current_backend()->gl_drawable_size(native, width, height);
}

bool swap_gl(HWND hwnd) {
    void* native;
    {
        Lock lock(state().mutex);
        Window* w = find_window(hwnd);
        // Unlike present_frame, a window without a backend handle is turned away before its count
        // rises.
        if (!w || !w->native) return false;
        native = w->native;
        ++w->presents;
    }
    return current_backend()->gl_swap(native);
}

}  // namespace backend
}  // namespace vemo_platform
