// Real windows through SDL2: SDL's window, mouse and keyboard events become the
// messages a Win32 window procedure receives, and presented frames are shown
// through an SDL renderer.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "win32/WinBackend.h"
#include "win32/WinInput.h"

namespace vemo_platform {

namespace {

// Maps engine window handles to SDL windows in both directions. create_sdl_video_backend starts
// SDL video and hands out a backend, or null when there is no usable display. Each window gets a
// heap record whose address the engine keeps as an opaque handle and which the backend also finds
// by SDL window id when events arrive. Input flows from pump through handle to the input
// functions; frames flow from present or present_into into a texture that is kept, so it can be
// drawn again without the engine. Pointer position and key state are shared between event handling
// and the polling calls.
struct Sdl_Window {
    HWND hwnd = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int texture_width = 0;
    int texture_height = 0;
    // While this is set, move_window does nothing and move and size events are ignored, so the
    // engine's rectangle stays as it was before full screen.
    bool full_screen = false;
    // The engine places the frame (present_into): where, and the bars' colour.
    bool scaled = false;
    // Read only while scaled is set, and given in window pixels; draw_frame converts it to output
    // pixels.
    RECT dest{0, 0, 0, 0};
    // Laid out as 0xAARRGGBB. draw_frame takes the three low bytes and draws opaque whatever the
    // top byte says.
    std::uint32_t bar = 0xFF000000;
    // Positions we asked for whose move events have not come back yet.
    std::deque<SDL_Point> pending_moves;
};

// WS_CAPTION is made of two bits, so the whole mask is compared: WS_BORDER alone sets one of them
// and does not count as a caption. A sizing frame counts as decoration even without a caption.
bool decorated(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION || (style & WS_THICKFRAME); }

// Returns 0 for a key with no Windows equivalent, and callers drop those. The symbol under the
// current layout is tried first and the physical position second, so a key that types a non-Latin
// letter still yields a letter code.
int vk_from_keysym(const SDL_Keysym& key) {
    const SDL_Keycode sym = key.sym;
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return VK_F1 + (sym - SDLK_F1);
    // SDL orders the keypad 1 to 9 and then 0, so 0 has its own case below. Keypad 7 gives
    // VK_NUMPAD0 + 1 + 6, which is VK_NUMPAD7.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (sym - SDLK_KP_1);
    switch (sym) {
        case SDLK_RETURN: case SDLK_KP_ENTER: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_UP: return VK_UP;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_HOME: return VK_HOME;
        case SDLK_END: return VK_END;
        case SDLK_PAGEUP: return VK_PRIOR;
        case SDLK_PAGEDOWN: return VK_NEXT;
        case SDLK_INSERT: return VK_INSERT;
        case SDLK_DELETE: return VK_DELETE;
        case SDLK_LSHIFT: return VK_LSHIFT;
        case SDLK_RSHIFT: return VK_RSHIFT;
        case SDLK_LCTRL: return VK_LCONTROL;
        case SDLK_RCTRL: return VK_RCONTROL;
        case SDLK_LALT: return VK_LMENU;
        case SDLK_RALT: return VK_RMENU;
        case SDLK_LGUI: return VK_LWIN;
        case SDLK_RGUI: return VK_RWIN;
        case SDLK_APPLICATION: return VK_APPS;
        case SDLK_CAPSLOCK: return VK_CAPITAL;
        case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
        case SDLK_SCROLLLOCK: return VK_SCROLL;
        case SDLK_PAUSE: return VK_PAUSE;
        case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
        case SDLK_KP_0: return VK_NUMPAD0;
        case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
        case SDLK_KP_PLUS: return VK_ADD;
        case SDLK_KP_MINUS: return VK_SUBTRACT;
        case SDLK_KP_PERIOD: return VK_DECIMAL;
        case SDLK_KP_DIVIDE: return VK_DIVIDE;
        case SDLK_SEMICOLON: return VK_OEM_1;
        case SDLK_EQUALS: return VK_OEM_PLUS;
        case SDLK_COMMA: return VK_OEM_COMMA;
        case SDLK_MINUS: return VK_OEM_MINUS;
        case SDLK_PERIOD: return VK_OEM_PERIOD;
        case SDLK_SLASH: return VK_OEM_2;
        case SDLK_BACKQUOTE: return VK_OEM_3;
        case SDLK_LEFTBRACKET: return VK_OEM_4;
        case SDLK_BACKSLASH: return VK_OEM_5;
        case SDLK_RIGHTBRACKET: return VK_OEM_6;
        case SDLK_QUOTE: return VK_OEM_7;
        default: break;
    }
    // Keys of other layouts: fall back on the key's position.
    const SDL_Scancode sc = key.scancode;
    // On a Cyrillic layout the key in the A position has a symbol none of the tests above match;
    // its scancode gives 'A' + 0. Digits are split because scancodes, too, place 0 after 9.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    if (sc == SDL_SCANCODE_0) return '0';
    return 0;
}

// Other buttons give 0, which makes handle ignore the event.
int vk_from_button(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return VK_LBUTTON;
        case SDL_BUTTON_RIGHT: return VK_RBUTTON;
        case SDL_BUTTON_MIDDLE: return VK_MBUTTON;
        default: return 0;
    }
}

// Needs SDL's video subsystem already started, and takes over that one reference: the destructor
// gives it back. Window handles passed in as void* are the Sdl_Window records made by
// create_window, and they stay valid until destroy_window.
class Sdl_Video_Backend : public Video_Backend {
public:
    Sdl_Video_Backend() {
        // The global pointer position is only known to window systems that share it.
        const char* driver = SDL_GetCurrentVideoDriver();
        // Elsewhere, Wayland for instance, get_cursor_pos answers from the last position seen in
        // an event.
        global_pointer_ = driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "windows") == 0 ||
                                     std::strcmp(driver, "cocoa") == 0);
        // SDL_TEXTINPUT events, the source of typed characters in handle, arrive only while text
        // input is on.
        SDL_StartTextInput();
    }
    ~Sdl_Video_Backend() override {
        for (auto& c : cursors_) SDL_FreeCursor(c.second);
        // Balances the extra load taken in create_window, and must come before the video subsystem
        // is shut down.
        if (gl_library_held_) SDL_GL_UnloadLibrary();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    const char* name() const override { return "sdl"; }

    void screen_size(int* width, int* height) override {
        SDL_DisplayMode mode;
        // Display 0 is the one measured; if SDL cannot tell its mode, a fixed size is reported so
        // that callers still get usable numbers.
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            *width = mode.w;
            *height = mode.h;
        } else {
            *width = 1024;
            *height = 768;
        }
    }

    // Tries an OpenGL window first and a plain one second, and returns null only when both fail.
    // The window starts hidden until show_window, and sizes below 1 are raised to 1. The caller
    // owns the returned record and gives it back through destroy_window.
    void* create_window(HWND hwnd, const char* title, const RECT& rect, DWORD style) override {
        // Sharp on a scaled display: the drawable has the display's pixels.
        Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
        if (!decorated(style)) flags |= SDL_WINDOW_BORDERLESS;
        if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
        const int width = std::max(1L, long(rect.right - rect.left)), height = std::max(1L, long(rect.bottom - rect.top));
        // A device may draw into the window with OpenGL: the window must be
        // made for it. Drivers without OpenGL get a plain window.
        const char* renderer = std::getenv("VEMO_RENDERER");
        SDL_Window* window = nullptr;
        // Setting VEMO_RENDERER to "software" skips the OpenGL attempt, so gl_window later answers
        // false for the window.
        if (!renderer || std::strcmp(renderer, "software") != 0) {
            // The offscreen driver's OpenGL surface keeps the size the window
            // was made with: a resizable one made as large as the display
            // still has its pixels in it when resized, from the bottom left as
            // OpenGL counts them. (A larger surface costs every frame: others
            // keep their size.)
            const char* driver = SDL_GetCurrentVideoDriver();
            SDL_DisplayMode mode;
            if ((style & WS_THICKFRAME) && driver && std::strcmp(driver, "offscreen") == 0 &&
                SDL_GetDesktopDisplayMode(0, &mode) == 0 && (mode.w > width || mode.h > height)) {
                // For a 640x480 window on a 1920x1080 display, the window is made at 1920x1080 and
                // then shrunk to 640x480, leaving a surface large enough for later growth up to
                // the display's size.
                window = SDL_CreateWindow(title, rect.left, rect.top, std::max(width, mode.w),
                                          std::max(height, mode.h), flags | SDL_WINDOW_OPENGL);
                if (window) SDL_SetWindowSize(window, width, height);
            } else {
                window = SDL_CreateWindow(title, rect.left, rect.top, width, height, flags | SDL_WINDOW_OPENGL);
            }
            // SDL unloads the OpenGL driver with the last window made for it;
            // loading it costs a good part of a second, so it stays loaded.
            if (window && !gl_library_held_) gl_library_held_ = SDL_GL_LoadLibrary(nullptr) == 0;
        }
        // Reached with no window either because OpenGL was not wanted or because the attempt above
        // failed.
        if (!window) window = SDL_CreateWindow(title, rect.left, rect.top, width, height, flags);
        if (!window) {
            std::fprintf(stderr, "vemo: SDL could not create a window: %s\n", SDL_GetError());
            return nullptr;
        }
        Sdl_Window* w = new Sdl_Window;
        w->hwnd = hwnd;
        w->window = window;
        // Events carry only SDL's window id, so this entry is what lets find lead them back to the
        // record.
        windows_[SDL_GetWindowID(window)] = w;
        return w;
    }

    void destroy_window(void* native) override {
        Sdl_Window* w = static_cast<Sdl_Window*>(native);
        if (!w) return;
        // The id has to be read while the SDL window still exists. Once the entry is gone, events
        // still queued for this window find no record and are not sent to it.
        windows_.erase(SDL_GetWindowID(w->window));
        // Texture, renderer and window go in this order because each depends on the next;
        // destroying a renderer also frees its textures, which would leave this pointer dangling.
        if (w->texture) SDL_DestroyTexture(w->texture);
        if (w->renderer) SDL_DestroyRenderer(w->renderer);
        SDL_DestroyWindow(w->window);
        delete w;
    }

    // Position and size are sent to SDL only where they differ from what it reports, so a call
    // that changes nothing causes no events. Requested positions are remembered so that
    // window_event can tell the echo of a request from a move made by the user.
    void move_window(void* native, const RECT& rect) override {
        Sdl_Window* w = static_cast<Sdl_Window*>(native);
        if (!w || w->full_screen) return;
        int x, y, width, height;
        SDL_GetWindowPosition(w->window, &x, &y);
        SDL_GetWindowSize(w->window, &width, &height);
        if (x != rect.left || y != rect.top) {
            w->pending_moves.push_back(SDL_Point{rect.left, rect.top});
            // A request may never be answered with a move to exactly that place, so the list is
            // held to the latest 32 entries instead of growing without end.
            if (w->pending_moves.size() > 32) w->pending_moves.pop_front();
            SDL_SetWindowPosition(w->window, rect.left, rect.top);
        }
        const int new_width = rect.right - rect.left, new_height = rect.bottom - rect.top;
        if (new_width != width || new_height != height) {
            SDL_SetWindowSize(w->window, std::max(1, new_width), std::max(1, new_height));
        }
    }

    void show_window(void* native, bool shown) override {
        Sdl_Window* w = static_cast<Sdl_Window*>(native);
        if (!w) return;
        if (shown) {
            SDL_ShowWindow(w->window);
        } else {
            SDL_HideWindow(w->window);
        }
    }

    void set_title(void* native, const char* title) override {
        if (Sdl_Window* w = static_cast<Sdl_Window*>(native)) SDL_SetWindowTitle(w->window, title);
    }

    // Uses the same two tests as create_window, so a style change gives the same border and
    // resizability as a window made with that style.
    void set_style(void* native, DWORD style) override {
        Sdl_Window* w = static_cast<Sdl_Window*>(native);
        if (!w) return;
        SDL_SetWindowBordered(w->window, decorated(style) ? SDL_TRUE : SDL_FALSE);
        SDL_SetWindowResizable(w->window, (style & WS_THICKFRAME) ? SDL_TRUE : SDL_FALSE);
    }

    void set_full_screen(void* native, bool full_screen) override {
        Sdl_Window* w = static_cast<Sdl_Window*>(native);
        if (!w) return;
        // Set before SDL is called, since the switch itself causes move and size events: going in,
        // they must be ignored; coming out, the flag is already clear and they are reported again.
        w->full_screen = full_screen;
        // The desktop variant keeps the display's current mode and stretches the window over it,
        // rather than switching resolution.
        SDL_SetWindowFullscreen(w->window, full_screen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }

    // The window's renderer and a streaming texture of the frame's size.
    bool present_texture(Sdl_Window* w, UINT width, UINT height) {
        if (!w->renderer) {
            w->renderer = SDL_CreateRenderer(w->window, -1, 0);
            // If SDL cannot give its preferred renderer, its software one is tried before giving
            // up.
            if (!w->renderer) w->renderer = SDL_CreateRenderer(w->window, -1, SDL_RENDERER_SOFTWARE);
            if (!w->renderer) return false;
        }
        if (!w->texture || w->texture_width != static_cast<int>(width) ||
            w->texture_height != static_cast<int>(height)) {
            if (w->texture) SDL_DestroyTexture(w->texture);
            w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           static_cast<int>(width), static_cast<int>(height));
            if (!w->texture) return false;
            w->texture_width = static_cast<int>(width);
            w->texture_height = static_cast<int>(height);
            // The logical size follows the frame size, so it is renewed with the texture. When the
            // engine places the frame there must be no logical size, and present sets it itself
            // when it leaves that mode.
            if (!w->scaled) SDL_RenderSetLogicalSize(w->renderer, static_cast<int>(width), static_cast<int>(height));
        }
        return true;
    }

    bool present(void* native, const void* pixels, UINT width, UINT height, UINT pitch) override {
        Sdl_Window* w = static_cast<Sdl_Window*>(native);
        // Unscaled, SDL scales the frame to the window, letter-boxed, and maps
        // pointer positions back to frame pixels.
        if (!w || !present_texture(w, width, height)) return false;
        SDL_UpdateTexture(w->texture, nullptr, pixels, static_cast<int>(pitch));
        if (w->scaled) {
            // The frame goes back to filling the window as SDL scales it.
            w->scaled = false;
            // Needed even when the texture was reused, because present_texture sets the logical
            // size only when it makes a new one.
            SDL_RenderSetLogicalSize(w->renderer, static_cast<int>(width), static_cast<int>(height));
        }
        show_frame(w);
        return true;
    }

    bool present_into(void* native, const void* pixels, UINT width, UINT height, UINT pitch, const RECT& dest,
                      std::uint32_t bar) override {
        Sdl_Window* w = static_cast<Sdl_Window*>(native);
        if (!w || !present_texture(w, width, height)) return false;
        SDL_UpdateTexture(w->texture, nullptr, pixels, static_cast<int>(pitch));
        if (!w->scaled) {
            // The engine places the frame itself: pointer positions stay window pixels.
            w->scaled = true;
            // A zero logical size turns off SDL's letter-boxing and pointer mapping. Without this,
            // the rectangle computed in draw_frame would be scaled a second time.
            SDL_RenderSetLogicalSize(w->renderer, 0, 0);
            SDL_RenderSetScale(w->renderer, 1.0f, 1.0f);
        }
        w->dest = dest;
        w->bar = bar;
        show_frame(w);
        return true;
    }

    // Copies the window's output, bars included, as ARGB pixels in rows of ow * 4 bytes. It draws
    // the kept texture again, so it works without a new frame. Width and height are written only
    // on success, while the pixel vector may already have been resized when reading fails.
    bool window_picture(void* native, std::vector<std::uint32_t>* pixels, int* width, int* height) override {
        Sdl_Window* w = static_cast<Sdl_Window*>(native);
        // Only frames the engine placed fill the whole output.
        if (!w || !w->renderer || !w->texture || !w->scaled) return false;
        int ow = 0, oh = 0;
        if (SDL_GetRendererOutputSize(w->renderer, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
        draw_frame(w);
        pixels->assign(static_cast<size_t>(ow) * oh, 0);
        // Must come before the present below: once a frame is presented, the contents of the back
        // buffer are no longer defined.
        const int ok = SDL_RenderReadPixels(w->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->data(), ow * 4);
        SDL_RenderPresent(w->renderer);
        if (ok != 0) return false;
        *width = ow;
        *height = oh;
        return true;
    }

    bool gl_window(void* native) override {
        Sdl_Window* w = static_cast<Sdl_Window*>(native);
        return w && (SDL_GetWindowFlags(w->window) & SDL_WINDOW_OPENGL);
    }
    void* gl_create_context(void* native, int major, int minor, bool es) override {
        Sdl_Window* w = static_cast<Sdl_Window*>(native);
        // This also turns away a null handle, so w can be used below without its own check.
        if (!gl_window(native)) return nullptr;
        // These attributes are global in SDL and apply to what is created next. They are reset
        // after the context is made, on failure too, so that a later window or context does not
        // inherit them.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, es ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GLContext context = SDL_GL_CreateContext(w->window);
        SDL_GL_ResetAttributes();
        if (!context) return nullptr;
        // The engine paces its frames itself.
        SDL_GL_SetSwapInterval(0);
        return context;
    }
    bool gl_make_current(void* native, void* context) override {
        Sdl_Window* w = static_cast<Sdl_Window*>(native);
        return w && SDL_GL_MakeCurrent(w->window, static_cast<SDL_GLContext>(context)) == 0;
    }
    void gl_delete_context(void* context) override { SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context)); }
    void* gl_proc_address(const char* name) override { return SDL_GL_GetProcAddress(name); }
    // Reports drawable pixels, which can outnumber window pixels on a high-DPI display; a viewport
    // needs these.
    bool gl_drawable_size(void* native, int* width, int* height) override {
        Sdl_Window* w = static_cast<Sdl_Window*>(native);
        if (!w) return false;
        SDL_GL_GetDrawableSize(w->window, width, height);
        return true;
    }
    bool gl_swap(void* native) override {
        Sdl_Window* w = static_cast<Sdl_Window*>(native);
        if (!w) return false;
        SDL_GL_SwapWindow(w->window);
        return true;
    }

    void pump() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
    }

    // Brings key and button state up to date without dispatching messages: SDL_PumpEvents gathers
    // input but leaves the events queued for pump.
    void poll_input_state() override {
        SDL_PumpEvents();
        int count = 0;
        const Uint8* keys = SDL_GetKeyboardState(&count);
        for (int sc = 0; sc < count; ++sc) {
            SDL_Keysym sym{};
            sym.scancode = static_cast<SDL_Scancode>(sc);
            // Looks up the symbol under the current layout, so that polling and key events go
            // through the same mapping to a virtual key.
            sym.sym = SDL_GetKeyFromScancode(sym.scancode);
            if (const int vk = vk_from_keysym(sym)) {
                // A key is reported if it is down now or was last recorded as down, which lets a
                // release through. Keys that are up and were not recorded as down are left alone,
                // so state set elsewhere for them is not overwritten.
                if (keys[sc] || sdl_down_[vk]) input::key_state(vk, keys[sc] != 0);
                sdl_down_[vk] = keys[sc] != 0;
            }
        }
        const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        input::key_state(VK_LBUTTON, buttons & SDL_BUTTON(SDL_BUTTON_LEFT));
        input::key_state(VK_RBUTTON, buttons & SDL_BUTTON(SDL_BUTTON_RIGHT));
        input::key_state(VK_MBUTTON, buttons & SDL_BUTTON(SDL_BUTTON_MIDDLE));
    }

    void get_cursor_pos(POINT* point) override {
        bool any_full_screen = false;
        for (auto& entry : windows_) any_full_screen = any_full_screen || entry.second->full_screen;
        // In full screen the event position is used instead, because events are already mapped to
        // frame pixels when SDL scales the frame, while the global position is in desktop pixels.
        if (global_pointer_ && !any_full_screen) {
            int x, y;
            SDL_GetGlobalMouseState(&x, &y);
            *point = POINT{x, y};
        } else {
            *point = pointer_;
        }
    }

    void set_cursor_pos(int x, int y) override {
        // Stored at once so that a get_cursor_pos answered from pointer_ sees the new place
        // without waiting for a motion event.
        pointer_ = POINT{x, y};
        SDL_WarpMouseGlobal(x, y);
    }

    // A null handle hides the pointer. Other ids are matched to SDL's system shapes, with the
    // arrow for those not listed.
    void show_cursor(HCURSOR cursor) override {
        if (!cursor) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_SystemCursor id;
        switch (input::cursor_id(cursor)) {
            case 32513: id = SDL_SYSTEM_CURSOR_IBEAM; break;
            case 32514: id = SDL_SYSTEM_CURSOR_WAIT; break;
            case 32515: id = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
            case 32646: id = SDL_SYSTEM_CURSOR_SIZEALL; break;
            case 32648: id = SDL_SYSTEM_CURSOR_NO; break;
            case 32649: id = SDL_SYSTEM_CURSOR_HAND; break;
            default: id = SDL_SYSTEM_CURSOR_ARROW; break;
        }
        // The reference points into the map, so a cursor is created on first use and kept until
        // the destructor. If creation fails the entry stays null, the current shape remains, and
        // the next call tries again.
        SDL_Cursor*& c = cursors_[id];
        if (!c) c = SDL_CreateSystemCursor(id);
        if (c) SDL_SetCursor(c);
        SDL_ShowCursor(SDL_ENABLE);
    }

    bool provides_text() const override { return true; }

private:
    Sdl_Window* find(Uint32 id) {
        auto it = windows_.find(id);
        return it == windows_.end() ? nullptr : it->second;
    }

    // Only fills the back buffer; the caller presents. Both renderer and texture must exist.
    void draw_frame(Sdl_Window* w) {
        if (!w->scaled) {
            SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
            SDL_RenderClear(w->renderer);
            // With a logical size set, no target rectangle means the whole logical area, which SDL
            // fits into the window with bars around it.
            SDL_RenderCopy(w->renderer, w->texture, nullptr, nullptr);
            return;
        }
        SDL_SetRenderDrawColor(w->renderer, (w->bar >> 16) & 0xFF, (w->bar >> 8) & 0xFF, w->bar & 0xFF, 255);
        SDL_RenderClear(w->renderer);
        // The rectangle is in window pixels; a high-DPI output has more of them.
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(w->window, &ww, &wh);
        SDL_GetRendererOutputSize(w->renderer, &ow, &oh);
        SDL_Rect d{static_cast<int>(w->dest.left), static_cast<int>(w->dest.top),
                   static_cast<int>(w->dest.right - w->dest.left), static_cast<int>(w->dest.bottom - w->dest.top)};
        if (ww > 0 && wh > 0 && (ow != ww || oh != wh)) {
            // With an 800x600 window and a 1600x1200 output, a rectangle at (100, 50) sized
            // 600x400 becomes (200, 100) sized 1200x800. The products are taken in 64 bits so that
            // large coordinates cannot overflow before the division.
            d = SDL_Rect{static_cast<int>(static_cast<long long>(d.x) * ow / ww),
                         static_cast<int>(static_cast<long long>(d.y) * oh / wh),
                         static_cast<int>(static_cast<long long>(d.w) * ow / ww),
                         static_cast<int>(static_cast<long long>(d.h) * oh / wh)};
        }
        SDL_RenderCopy(w->renderer, w->texture, nullptr, &d);
    }

    void show_frame(Sdl_Window* w) {
        draw_frame(w);
        SDL_RenderPresent(w->renderer);
    }

    // Adds the event's offset to the corner the engine holds for the window rather than to SDL's,
    // so the result agrees with the engine's own rectangles.
    POINT to_screen(Sdl_Window* w, int x, int y) {
        RECT r{0, 0, 0, 0};
        GetWindowRect(w->hwnd, &r);
        return POINT{r.left + x, r.top + y};
    }

    void window_event(Sdl_Window* w, const SDL_WindowEvent& e) {
        RECT r{0, 0, 0, 0};
        GetWindowRect(w->hwnd, &r);
        switch (e.event) {
            case SDL_WINDOWEVENT_MOVED: {
                if (w->full_screen) return;
                for (auto it = w->pending_moves.begin(); it != w->pending_moves.end(); ++it) {
                    if (it->x == e.data1 && it->y == e.data2) {
                        // Drops the matching request and the older ones, which later requests have
                        // overtaken. With (10,10), (20,20) and (30,30) pending, an event for
                        // (20,20) leaves only (30,30). The engine asked for this move, so it is
                        // not reported back.
                        w->pending_moves.erase(w->pending_moves.begin(), it + 1);
                        return;
                    }
                }
                const LONG width = r.right - r.left, height = r.bottom - r.top;
                // A move event carries no size, so the size comes from the engine's rectangle; the
                // size event below likewise keeps the engine's corner.
                input::window_rect_changed(w->hwnd, RECT{e.data1, e.data2, e.data1 + width, e.data2 + height}, false);
                break;
            }
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                if (w->full_screen) return;
                input::window_rect_changed(w->hwnd, RECT{r.left, r.top, r.left + e.data1, r.top + e.data2}, false);
                break;
            // The rectangle is passed unchanged when minimizing and restoring; only the last
            // argument, true for minimized, differs.
            case SDL_WINDOWEVENT_MINIMIZED: input::window_rect_changed(w->hwnd, r, true); break;
            case SDL_WINDOWEVENT_RESTORED: input::window_rect_changed(w->hwnd, r, false); break;
            case SDL_WINDOWEVENT_FOCUS_GAINED: input::window_focus(w->hwnd, true); break;
            case SDL_WINDOWEVENT_FOCUS_LOST: input::window_focus(w->hwnd, false); break;
            // Posted as a message rather than acted on, so the window procedure decides whether
            // the window really closes.
            case SDL_WINDOWEVENT_CLOSE: PostMessageA(w->hwnd, WM_CLOSE, 0, 0); break;
            case SDL_WINDOWEVENT_EXPOSED:
                // The texture still holds the last frame, so uncovered areas are repaired without
                // the engine drawing again. Before the first frame there is nothing to show.
                if (w->renderer && w->texture) show_frame(w);
                break;
            default: break;
        }
    }

    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_WINDOWEVENT:
                if (Sdl_Window* w = find(e.window.windowID)) window_event(w, e.window);
                break;
            case SDL_MOUSEMOTION:
                if (Sdl_Window* w = find(e.motion.windowID)) {
                    pointer_ = to_screen(w, e.motion.x, e.motion.y);
                    input::mouse_move(w->hwnd, pointer_);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (const int vk = vk_from_button(e.button.button)) {
                    Sdl_Window* w = find(e.button.windowID);
                    if (w) pointer_ = to_screen(w, e.button.x, e.button.y);
                    // Sent even when the window is unknown, with a null handle and the last known
                    // position. Only a click count of exactly 2 is a double click, so the third of
                    // three quick clicks counts as a single one.
                    input::mouse_button(w ? w->hwnd : nullptr, vk, e.type == SDL_MOUSEBUTTONDOWN,
                                        e.button.clicks == 2, pointer_);
                }
                break;
            case SDL_MOUSEWHEEL:
                if (Sdl_Window* w = find(e.wheel.windowID)) {
                    int y = e.wheel.y;
                    // SDL reports flipped scrolling with the sign reversed; negating it gives both
                    // directions one meaning. Two notches down then arrive as -2 * WHEEL_DELTA, or
                    // -240.
                    if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
                    POINT p;
                    get_cursor_pos(&p);
                    input::wheel(w->hwnd, y * WHEEL_DELTA, p);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (const int vk = vk_from_keysym(e.key.keysym)) {
                    Sdl_Window* w = find(e.key.windowID);
                    // Keeps the record used by poll_input_state in step, so a key pressed through
                    // an event and released before a poll is not taken as still held.
                    sdl_down_[vk] = e.type == SDL_KEYDOWN;
                    input::key(w ? w->hwnd : GetActiveWindow(), vk, e.type == SDL_KEYDOWN, e.key.repeat != 0);
                }
                break;
            case SDL_TEXTINPUT:
                // Characters typed with Alt held come from TranslateMessage as WM_SYSCHAR.
                if (!(SDL_GetModState() & KMOD_ALT)) {
                    Sdl_Window* w = find(e.text.windowID);
                    text(w ? w->hwnd : GetActiveWindow(), e.text.text);
                }
                break;
            default: break;
        }
    }

    // UTF-8 to UTF-16 code units, one WM_CHAR each.
    static void text(HWND hwnd, const char* utf8) {
        input::utf16_units(utf8, [hwnd](unsigned int unit) { input::character(hwnd, unit); });
    }

    std::map<Uint32, Sdl_Window*> windows_;
    std::map<SDL_SystemCursor, SDL_Cursor*> cursors_;
    // Indexed by virtual-key code, not by scancode, and written by both handle and
    // poll_input_state.
    bool sdl_down_[256] = {};
    bool global_pointer_ = false;
    bool gl_library_held_ = false;
    // Last known pointer position in screen coordinates, from motion and button events or from
    // set_cursor_pos.
    POINT pointer_{0, 0};
};

}  // namespace

// Returns null, after printing the reason, when the caller should go without real windows. A
// non-empty SDL_VIDEODRIVER skips both display checks, so asking for "offscreen" by name is
// honoured. The hints are set before SDL starts because the signal handlers are installed during
// its startup.
Video_Backend* create_sdl_video_backend() {
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    const bool requested_driver = requested && *requested;
    auto unset = [](const char* name) {
        const char* v = std::getenv(name);
        return !v || !*v;
    };
    // A variable that is set but empty counts as unset, so DISPLAY="" with no WAYLAND_DISPLAY ends
    // here before SDL is started.
    if (!requested_driver && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
        std::fprintf(stderr,
                     "vemo: no display could be opened (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                     "using the headless video backend\n");
        return nullptr;
    }
    // Ctrl+C in a terminal should end the program as usual.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that activates a window is delivered too, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "vemo: no display could be opened (%s); using the headless video backend\n",
                     SDL_GetError());
        return nullptr;
    }
    // SDL falls back on its displayless drivers by itself; only asked for, they count.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!requested_driver && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        std::fprintf(stderr, "vemo: no display could be opened (SDL found only its %s driver); "
                     "using the headless video backend\n", driver);
        // No backend exists yet whose destructor would release the subsystem, so it is released
        // here. The driver's name is printed first, while the driver is still loaded.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    return new Sdl_Video_Backend;
}

}  // namespace vemo_platform
