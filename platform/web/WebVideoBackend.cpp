// The page as the desktop: one canvas is the window, the page's keyboard,
// mouse, wheel and focus events become the messages a Win32 window procedure
// receives, frames go to the canvas (WebGL 2 for the OpenGL executor, a 2D
// context for the software one), and the message pump hands the browser its
// turn: after each shown frame it waits for the next animation frame (the
// whole module is built with Asyncify, so the game's blocking loop stays as it
// is).
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "web/WebTurn.h"
#include "win32/WinBackend.h"
#include "win32/WinInput.h"

namespace vemo_platform {

namespace {

EM_JS(void, vemo_web_canvas_size, (int width, int height), {
    var canvas = Module['canvas'] || document.getElementById('canvas');
    if (!canvas) return;
    if (canvas.width != width) canvas.width = width;
    if (canvas.height != height) canvas.height = height;
});

EM_JS(void, vemo_web_canvas_shown, (int shown), {
    var canvas = Module['canvas'] || document.getElementById('canvas');
    if (canvas) canvas.style.visibility = shown ? 'visible' : 'hidden';
});

EM_JS(void, vemo_web_set_title, (const char* title), { document.title = UTF8ToString(title); });

EM_JS(void, vemo_web_set_cursor, (const char* name), {
    var canvas = Module['canvas'] || document.getElementById('canvas');
    if (canvas) canvas.style.cursor = UTF8ToString(name);
});

// Copies width x height RGBA bytes to the canvas' 2D context; false when the
// canvas has another kind of context.
EM_JS(int, vemo_web_put_pixels, (const std::uint8_t* rgba, int width, int height), {
    var canvas = Module['canvas'] || document.getElementById('canvas');
    if (!canvas) return 0;
    if (!Module['vemoCanvas2d']) Module['vemoCanvas2d'] = canvas.getContext('2d', {alpha: false});
    var context = Module['vemoCanvas2d'];
    if (!context) return 0;
    var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    context.putImageData(image, 0, 0);
    return 1;
});

// Where the canvas' top left corner is in the page's viewport (CSS pixels).
EM_JS(void, vemo_web_canvas_origin, (double* left, double* top), {
    var canvas = Module['canvas'] || document.getElementById('canvas');
    var r = canvas ? canvas.getBoundingClientRect() : {left: 0, top: 0};
    HEAPF64[left >> 3] = r.left;
    HEAPF64[top >> 3] = r.top;
});

struct Web_Window {
    HWND hwnd = nullptr;
    int width = 0;
    int height = 0;
};

// One event of the page, kept until the message pump turns it into messages:
// callbacks run while the game's loop is suspended, not inside it.
struct Page_Event {
    enum Kind { KEY, TEXT, MOVE, BUTTON, WHEEL, FOCUS, VISIBLE } kind;
    int vk = 0;
    bool down = false;
    bool repeat = false;
    bool double_click = false;
    int x = 0, y = 0;
    int delta = 0;
    unsigned int code_unit = 0;
};

// DOM key codes are the Windows virtual-key codes for nearly every key; the
// location tells left from right.
int vk_from_key(const EmscriptenKeyboardEvent& e) {
    const int code = static_cast<int>(e.keyCode);
    const bool right = e.location == DOM_KEY_LOCATION_RIGHT;
    switch (code) {
        case 16: return right ? VK_RSHIFT : VK_LSHIFT;
        case 17: return right ? VK_RCONTROL : VK_LCONTROL;
        case 18: return right ? VK_RMENU : VK_LMENU;
        case 91: return VK_LWIN;
        case 92: case 93:
            return std::strcmp(e.code, "MetaRight") == 0 ? VK_RWIN : VK_APPS;
        case 173: return VK_OEM_MINUS;  // Firefox's minus
        case 59: return VK_OEM_1;       // Firefox's semicolon
        case 61: return VK_OEM_PLUS;    // Firefox's equals
        default: break;
    }
    if (code > 0 && code < 256) return code;
    return 0;
}

class Web_Video_Backend : public Video_Backend {
public:
    Web_Video_Backend() {
        const char* canvas = "#canvas";
        emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &Web_Video_Backend::on_key);
        emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &Web_Video_Backend::on_key);
        emscripten_set_mousemove_callback(canvas, this, true, &Web_Video_Backend::on_mouse);
        emscripten_set_mousedown_callback(canvas, this, true, &Web_Video_Backend::on_mouse);
        emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &Web_Video_Backend::on_mouse);
        emscripten_set_wheel_callback(canvas, this, true, &Web_Video_Backend::on_wheel);
        emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &Web_Video_Backend::on_focus);
        emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &Web_Video_Backend::on_focus);
        emscripten_set_visibilitychange_callback(this, true, &Web_Video_Backend::on_visibility);
    }

    const char* name() const override { return "web"; }

    void screen_size(int* width, int* height) override {
        double w = 0, h = 0;
        emscripten_get_element_css_size(EMSCRIPTEN_EVENT_TARGET_WINDOW, &w, &h);
        *width = w >= 1 ? static_cast<int>(w) : 1024;
        *height = h >= 1 ? static_cast<int>(h) : 768;
    }

    void* create_window(HWND hwnd, const char* title, const RECT& rect, DWORD) override {
        if (window_.hwnd) {
            std::fprintf(stderr, "vemo: the page has one canvas; a second window is not shown\n");
            return nullptr;
        }
        window_.hwnd = hwnd;
        resize(rect);
        vemo_web_canvas_shown(0);
        if (title && *title) vemo_web_set_title(title);
        return &window_;
    }

    void destroy_window(void* native) override {
        if (native != &window_) return;
        if (gl_context_ > 0) emscripten_webgl_destroy_context(gl_context_);
        gl_context_ = 0;
        window_ = Web_Window{};
    }

    void move_window(void* native, const RECT& rect) override {
        if (native == &window_) resize(rect);
    }
    void show_window(void* native, bool shown) override {
        if (native == &window_) vemo_web_canvas_shown(shown ? 1 : 0);
    }
    void set_title(void* native, const char* title) override {
        if (native == &window_ && title) vemo_web_set_title(title);
    }
    void set_style(void*, DWORD) override {}
    // The page decides the canvas' place; full screen is the browser's (F11).
    void set_full_screen(void*, bool) override {}

    bool present(void* native, const void* pixels, UINT width, UINT height, UINT pitch) override {
        if (native != &window_ || gl_context_ > 0) return false;
        vemo_web_canvas_size(static_cast<int>(width), static_cast<int>(height));
        rgba_.resize(static_cast<std::size_t>(width) * height * 4);
        // 0xAARRGGBB words (bytes B, G, R, A) to bytes R, G, B, opaque.
        for (UINT y = 0; y < height; ++y) {
            const std::uint8_t* in = static_cast<const std::uint8_t*>(pixels) + static_cast<std::size_t>(y) * pitch;
            std::uint8_t* out = rgba_.data() + static_cast<std::size_t>(y) * width * 4;
            for (UINT x = 0; x < width; ++x, in += 4, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 255;
            }
        }
        frame_shown_ = true;
        return vemo_web_put_pixels(rgba_.data(), static_cast<int>(width), static_cast<int>(height)) != 0;
    }

    // The canvas is made for WebGL; whether the browser has WebGL 2 shows
    // when the context is asked for.
    bool gl_window(void* native) override { return native == &window_; }
    void* gl_create_context(void* native, int major, int, bool es) override {
        if (native != &window_ || !es || major != 3) return nullptr;
        if (gl_context_ <= 0) {
            EmscriptenWebGLContextAttributes a;
            emscripten_webgl_init_context_attributes(&a);
            a.majorVersion = 2;
            a.minorVersion = 0;
            a.alpha = EM_FALSE;
            a.depth = EM_TRUE;
            a.stencil = EM_FALSE;
            a.antialias = EM_FALSE;
            a.premultipliedAlpha = EM_FALSE;
            // Screenshots read the drawing buffer after the frame was shown.
            a.preserveDrawingBuffer = EM_TRUE;
            gl_context_ = emscripten_webgl_create_context("#canvas", &a);
            if (gl_context_ <= 0) {
                gl_context_ = 0;
                return nullptr;
            }
        }
        emscripten_webgl_make_context_current(gl_context_);
        return reinterpret_cast<void*>(static_cast<std::intptr_t>(gl_context_));
    }
    bool gl_make_current(void* native, void* context) override {
        const auto handle = static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<std::intptr_t>(context));
        return native == &window_ && handle > 0 && emscripten_webgl_make_context_current(handle) == EMSCRIPTEN_RESULT_SUCCESS;
    }
    void gl_delete_context(void* context) override {
        const auto handle = static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(reinterpret_cast<std::intptr_t>(context));
        if (handle > 0 && handle == gl_context_) {
            emscripten_webgl_destroy_context(handle);
            gl_context_ = 0;
        }
    }
    void* gl_proc_address(const char* name) override { return emscripten_webgl_get_proc_address(name); }
    bool gl_drawable_size(void* native, int* width, int* height) override {
        if (native != &window_) return false;
        return emscripten_get_canvas_element_size("#canvas", width, height) == EMSCRIPTEN_RESULT_SUCCESS;
    }
    // The browser shows the drawing buffer when the loop hands it its turn.
    bool gl_swap(void* native) override {
        if (native != &window_) return false;
        frame_shown_ = true;
        return true;
    }

    void pump() override {
        // The browser's turn: after a shown frame, up to the next animation
        // frame; a loop that shows nothing still lets the page breathe.
        if (frame_shown_ || web::since_turn() > 8.0) {
            web::wait_frame();
            frame_shown_ = false;
        }
        while (!events_.empty()) {
            const Page_Event e = events_.front();
            events_.pop_front();
            deliver(e);
        }
    }

    void poll_input_state() override {}

    void get_cursor_pos(POINT* point) override { *point = pointer_; }
    // A page cannot move the pointer; the position the game sets holds until it moves.
    void set_cursor_pos(int x, int y) override { pointer_ = POINT{x, y}; }

    void show_cursor(HCURSOR cursor) override {
        if (!cursor) {
            vemo_web_set_cursor("none");
            return;
        }
        const char* css = "default";
        switch (input::cursor_id(cursor)) {
            case 32513: css = "text"; break;
            case 32514: css = "wait"; break;
            case 32515: css = "crosshair"; break;
            case 32646: css = "move"; break;
            case 32648: css = "not-allowed"; break;
            case 32649: css = "pointer"; break;
            default: break;
        }
        vemo_web_set_cursor(css);
    }

    bool provides_text() const override { return true; }

private:
    void resize(const RECT& rect) {
        window_.width = std::max(1L, long(rect.right - rect.left));
        window_.height = std::max(1L, long(rect.bottom - rect.top));
        vemo_web_canvas_size(window_.width, window_.height);
    }

    // The canvas' pixel under a point of the page's viewport, as a screen point.
    POINT to_screen(double client_x, double client_y) {
        double left = 0, top = 0;
        vemo_web_canvas_origin(&left, &top);
        const double css_x = client_x - left, css_y = client_y - top;
        double css_w = 0, css_h = 0;
        emscripten_get_element_css_size("#canvas", &css_w, &css_h);
        int w = 0, h = 0;
        emscripten_get_canvas_element_size("#canvas", &w, &h);
        const double sx = css_w > 0 ? w / css_w : 1.0, sy = css_h > 0 ? h / css_h : 1.0;
        RECT r{0, 0, 0, 0};
        if (window_.hwnd) GetWindowRect(window_.hwnd, &r);
        return POINT{r.left + static_cast<LONG>(css_x * sx), r.top + static_cast<LONG>(css_y * sy)};
    }

    void deliver(const Page_Event& e) {
        HWND hwnd = window_.hwnd;
        switch (e.kind) {
            case Page_Event::KEY: input::key(hwnd ? hwnd : GetActiveWindow(), e.vk, e.down, e.repeat); break;
            case Page_Event::TEXT: input::character(hwnd ? hwnd : GetActiveWindow(), e.code_unit); break;
            case Page_Event::MOVE:
                pointer_ = to_screen(e.x, e.y);
                if (hwnd) input::mouse_move(hwnd, pointer_);
                break;
            case Page_Event::BUTTON:
                pointer_ = to_screen(e.x, e.y);
                input::mouse_button(hwnd, e.vk, e.down, e.double_click, pointer_);
                break;
            case Page_Event::WHEEL:
                if (hwnd) input::wheel(hwnd, e.delta, pointer_);
                break;
            case Page_Event::FOCUS:
                if (hwnd) input::window_focus(hwnd, e.down);
                break;
            case Page_Event::VISIBLE:
                // A hidden page is a minimised window: the game pauses as it would.
                if (hwnd) {
                    RECT r{0, 0, 0, 0};
                    GetWindowRect(hwnd, &r);
                    input::window_rect_changed(hwnd, r, !e.down);
                    input::window_focus(hwnd, e.down);
                }
                break;
        }
    }

    void push(const Page_Event& e) {
        // A page that is not pumped (a game stuck loading) keeps the latest events only.
        if (events_.size() >= 4096) events_.pop_front();
        events_.push_back(e);
    }

    static EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void* self) {
        Web_Video_Backend* b = static_cast<Web_Video_Backend*>(self);
        const bool down = type == EMSCRIPTEN_EVENT_KEYDOWN;
        const int vk = vk_from_key(*e);
        if (vk) {
            Page_Event k{Page_Event::KEY};
            k.vk = vk;
            k.down = down;
            k.repeat = e->repeat != 0;
            b->push(k);
        }
        // A key that types one character (not a name such as "Enter"), with
        // neither Ctrl nor Meta held, is text; Alt's characters come from
        // TranslateMessage as WM_SYSCHAR.
        if (down && !e->ctrlKey && !e->metaKey && !e->altKey) b->text(e->key);
        // The browser keeps its own keys (reload, developer tools, full screen).
        return vk != VK_F1 + 4 && vk != VK_F1 + 10 && vk != VK_F12;
    }

    static EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* self) {
        Web_Video_Backend* b = static_cast<Web_Video_Backend*>(self);
        Page_Event m{Page_Event::MOVE};
        // Page coordinates: a release may come from anywhere on the page.
        m.x = static_cast<int>(e->clientX);
        m.y = static_cast<int>(e->clientY);
        if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            b->push(m);
            return true;
        }
        int vk = 0;
        switch (e->button) {
            case 0: vk = VK_LBUTTON; break;
            case 1: vk = VK_MBUTTON; break;
            case 2: vk = VK_RBUTTON; break;
            default: return false;
        }
        m.kind = Page_Event::BUTTON;
        m.vk = vk;
        m.down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
        if (m.down) {
            // A second press of the same button soon after and close by is a double click.
            const double now = emscripten_get_now();
            m.double_click = vk == b->last_press_vk_ && now - b->last_press_ms_ < 500 &&
                             std::abs(m.x - b->last_press_x_) < 4 && std::abs(m.y - b->last_press_y_) < 4;
            b->last_press_vk_ = m.double_click ? 0 : vk;
            b->last_press_ms_ = now;
            b->last_press_x_ = m.x;
            b->last_press_y_ = m.y;
        }
        b->push(m);
        return true;
    }

    static EM_BOOL on_wheel(int, const EmscriptenWheelEvent* e, void* self) {
        if (e->deltaY == 0) return true;
        Page_Event w{Page_Event::WHEEL};
        // Down the page is towards the user: a negative delta, one notch per event.
        w.delta = e->deltaY > 0 ? -WHEEL_DELTA : WHEEL_DELTA;
        static_cast<Web_Video_Backend*>(self)->push(w);
        return true;
    }

    static EM_BOOL on_focus(int type, const EmscriptenFocusEvent*, void* self) {
        Page_Event f{Page_Event::FOCUS};
        f.down = type == EMSCRIPTEN_EVENT_FOCUS;
        static_cast<Web_Video_Backend*>(self)->push(f);
        return false;
    }

    static EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
        Page_Event v{Page_Event::VISIBLE};
        v.down = !e->hidden;
        static_cast<Web_Video_Backend*>(self)->push(v);
        return false;
    }

    // One character's UTF-8 to UTF-16 code units; names of keys are longer.
    void text(const char* utf8) {
        unsigned int units[2];
        int count = 0;
        if (input::utf16_units(utf8, [&](unsigned int unit) { if (count < 2) units[count++] = unit; }) != 1) return;
        if (units[0] < 0x20 || units[0] == 0x7F) return;
        Page_Event t{Page_Event::TEXT};
        for (int i = 0; i < count; ++i) {
            t.code_unit = units[i];
            push(t);
        }
    }

    Web_Window window_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl_context_ = 0;
    std::deque<Page_Event> events_;
    std::vector<std::uint8_t> rgba_;
    POINT pointer_{0, 0};
    bool frame_shown_ = false;
    int last_press_vk_ = 0;
    double last_press_ms_ = 0;
    int last_press_x_ = 0, last_press_y_ = 0;
};

}  // namespace

Video_Backend* create_web_video_backend() { return new Web_Video_Backend; }

}  // namespace vemo_platform
