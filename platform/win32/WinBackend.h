// The interface between the user32 subset and a video backend (SDL, headless).
// Internal to the platform layer: the engine never includes it.
#pragma once

#include <cstdint>
#include <vector>

#include "win32/WinUser.h"

namespace vemo_platform {

class Video_Backend {
public:
    virtual ~Video_Backend() = default;
    virtual const char* name() const = 0;

    virtual void screen_size(int* width, int* height) = 0;

    // A new top-level window, hidden; returns the backend's handle for it (may be null).
    virtual void* create_window(HWND hwnd, const char* title, const RECT& rect, DWORD style) = 0;
    virtual void destroy_window(void* native) = 0;
    virtual void move_window(void* native, const RECT& rect) = 0;
    virtual void show_window(void* native, bool shown) = 0;
    virtual void set_title(void* native, const char* title) = 0;
    // Caption and border bits decide whether the real window is decorated.
    virtual void set_style(void* native, DWORD style) = 0;
    virtual void set_full_screen(void* native, bool full_screen) = 0;
    virtual bool present(void* native, const void* pixels, UINT width, UINT height, UINT pitch) = 0;
    // The frame scaled into `dest` of the client area, the rest in `bar`
    // (WinPresent.h); a backend that cannot scale shows the frame as it is.
    virtual bool present_into(void* native, const void* pixels, UINT width, UINT height, UINT pitch,
                              const RECT& /*dest*/, std::uint32_t /*bar*/) {
        return present(native, pixels, width, height, pitch);
    }
    // The client area as last shown; false when the backend cannot tell.
    virtual bool window_picture(void*, std::vector<std::uint32_t>*, int*, int*) { return false; }
    // Whether window_picture will be asked for (a backend that must copy
    // frames to answer it copies only then).
    virtual void keep_picture(void*, bool) {}

    // OpenGL in a window (WinPresent.h); a backend without it keeps these.
    virtual bool gl_window(void*) { return false; }
    virtual void* gl_create_context(void*, int, int, bool) { return nullptr; }
    virtual bool gl_make_current(void*, void*) { return false; }
    virtual void gl_delete_context(void*) {}
    virtual void* gl_proc_address(const char*) { return nullptr; }
    virtual bool gl_drawable_size(void*, int*, int*) { return false; }
    virtual bool gl_swap(void*) { return false; }

    // Turns the events waiting in the backend into messages (WinInput.h).
    virtual void pump() = 0;
    // Brings key and button states up to date without taking events.
    virtual void poll_input_state() = 0;
    virtual void get_cursor_pos(POINT* point) = 0;
    virtual void set_cursor_pos(int x, int y) = 0;
    // Null hides the pointer over the backend's windows.
    virtual void show_cursor(HCURSOR cursor) = 0;
    // True when printable characters arrive as text events of their own, so that
    // TranslateMessage makes characters only for control keys of the keys this
    // backend reports (keys a program posts are translated whole).
    virtual bool provides_text() const = 0;
};

// Null when no display can be opened (after one line on stderr saying why).
Video_Backend* create_sdl_video_backend();
Video_Backend* create_headless_video_backend();
// The page's canvas (Emscripten builds only).
Video_Backend* create_web_video_backend();

namespace backend {

// The backend in use, chosen on first call (VEMO_VIDEO=sdl|headless; SDL when
// unset, headless when no display can be opened).
Video_Backend* current();
// Whether the backend in use is the one named ("sdl", "headless"); false
// before one was chosen.
bool in_use(const char* name);

}  // namespace backend

}  // namespace vemo_platform
