// How a game feeds input to its scenes. The engine never translates input: the
// game reads it the Win32 way and calls the running scene's handle_ operations.
//
//  - A hook in front of the engine's window procedure (window subclassing) turns
//    key, character and mouse messages into Scene::handle_... calls and passes
//    every message on, so the engine still drags, activates and closes the window.
//  - GetAsyncKeyState reads a key's state at any moment (here: Escape quits).
//  - GetCursorPos and ScreenToClient give the pointer in window pixels.
//
// Run it and type, click and move the mouse; close the window or press Escape.
// With --script it feeds itself a few messages and closes, without a display too
// (VEMO_VIDEO=headless).
#include <Vemo.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

// The Win32 calls: Windows' own, or the engine's platform layer elsewhere.
#if defined(_WIN32)
#include <windows.h>
#include <windowsx.h>  // GET_X_LPARAM
#else
#include "win32/WinUser.h"
using namespace vemo_platform;
#endif

namespace {

const char* button_name(vemo::Mouse_ButtonID b) {
    return b == vemo::MB_Left ? "left" : b == vemo::MB_Right ? "right" : "middle";
}

// The scene prints what reaches it.
class Input_Scene : public vemo::Scene {
public:
    Input_Scene() : Scene("input") {}
    void on_key_down(vemo::Key_Code key) override { std::printf("scene: key down 0x%02X\n", key); }
    void on_key_up(vemo::Key_Code key) override { std::printf("scene: key up 0x%02X\n", key); }
    void on_key_char(char c) override { std::printf("scene: character '%c'\n", c); }
    void on_mouse_move(const vemo::Point& p) override { std::printf("scene: mouse move %g,%g\n", p.x, p.y); }
    void on_mouse_down(const vemo::Point& p, vemo::Mouse_ButtonID b) override {
        std::printf("scene: mouse down %g,%g %s\n", p.x, p.y, button_name(b));
    }
    void on_mouse_up(const vemo::Point& p, vemo::Mouse_ButtonID b) override {
        std::printf("scene: mouse up %g,%g %s\n", p.x, p.y, button_name(b));
    }
};

WNDPROC engine_procedure = nullptr;

// Installed in front of the engine's procedure with SetWindowLongPtr(GWLP_WNDPROC).
LRESULT game_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // The window outlives the director at shutdown.
    vemo::Director* director = vemo::Director::singleton();
    vemo::Scene* scene = director ? director->get_run_scene() : nullptr;
    if (scene) {
        // Mouse messages carry client coordinates, signed 16 bits each.
        const float x = static_cast<float>(GET_X_LPARAM(lparam));
        const float y = static_cast<float>(GET_Y_LPARAM(lparam));
        switch (message) {
            case WM_KEYDOWN:
                // Auto-repeat sets the previous-state bit; a game usually wants the first press only.
                if (!(lparam & (1L << 30))) scene->handle_key_down(static_cast<vemo::Key_Code>(wparam));
                break;
            case WM_KEYUP: scene->handle_key_up(static_cast<vemo::Key_Code>(wparam)); break;
            case WM_CHAR:
                if (wparam >= 0x20 && wparam < 0x7F) scene->handle_key_char(static_cast<char>(wparam));
                break;
            case WM_MOUSEMOVE: scene->handle_mouse_move(x, y); break;
            case WM_LBUTTONDOWN: scene->handle_mouse_down(x, y, vemo::MB_Left); break;
            case WM_LBUTTONUP: scene->handle_mouse_up(x, y, vemo::MB_Left); break;
            case WM_RBUTTONDOWN: scene->handle_mouse_down(x, y, vemo::MB_Right); break;
            case WM_RBUTTONUP: scene->handle_mouse_up(x, y, vemo::MB_Right); break;
            case WM_MBUTTONDOWN: scene->handle_mouse_down(x, y, vemo::MB_Middle); break;
            case WM_MBUTTONUP: scene->handle_mouse_up(x, y, vemo::MB_Middle); break;
            default: break;
        }
    }
    return CallWindowProc(engine_procedure, hwnd, message, wparam, lparam);
}

void post_script(HWND hwnd);

// Polls the keyboard and the pointer once a frame.
class Polling_Listener : public vemo::Frame_Listener {
public:
    Polling_Listener(HWND hwnd, bool script) : hwnd_(hwnd), script_(script) {}
    bool frame_ended(const vemo::Frame_Event&) override {
        // The scene runs from the first frame on; the script starts after it.
        if (script_) post_script(hwnd_);
        script_ = false;
        return true;
    }
    bool frame_started(const vemo::Frame_Event& event) override {
        if (GetAsyncKeyState(VK_ESCAPE) & 0x8000) {
            std::printf("escape is down: ending\n");
            return false;
        }
        elapsed_ += event.time_since_last_frame;
        if (elapsed_ >= 2000) {
            elapsed_ = 0;
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(hwnd_, &p);
            std::printf("pointer at %ld,%ld in the window\n", static_cast<long>(p.x), static_cast<long>(p.y));
        }
        return true;
    }

private:
    HWND hwnd_;
    bool script_;
    unsigned long elapsed_ = 0;
};

// Closing the window ends the game.
class Close_Listener : public vemo::Window_Event_Listener {
public:
    void window_closed(vemo::Render_Window*) override {
        std::printf("window closed: ending\n");
        vemo::Root::singleton()->queue_end_rendering();
    }
};

// What a user would do, as messages: a key (the engine's pump translates it into
// its character on the headless desktop), clicks, then closing.
void post_script(HWND hwnd) {
    PostMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(120, 80));
    PostMessage(hwnd, WM_KEYDOWN, 'A', 0x001E0001);
    PostMessage(hwnd, WM_KEYUP, 'A', static_cast<LPARAM>(0xC01E0001u));
    PostMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 80));
    PostMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(120, 80));
    PostMessage(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(300, 200));
    PostMessage(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(300, 200));
    PostMessage(hwnd, WM_CLOSE, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
    const bool script = argc > 1 && std::strcmp(argv[1], "--script") == 0;
    vemo::Root root;
    vemo::Render_Window* window = root.initialise("vemo input");
    if (window == nullptr) {
        std::fprintf(stderr, "input: the engine made no render window\n");
        return 1;
    }
    HWND hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(window->window_handle()));
    engine_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&game_procedure)));

    Input_Scene scene;
    vemo::Director::singleton()->push_scene(&scene);
    Polling_Listener polling(hwnd, script);
    Close_Listener closing;
    root.add_frame_listener(&polling);
    vemo::Window_Event_Utilities::add_event_listener(&closing);

    root.start_rendering();

    vemo::Window_Event_Utilities::remove_event_listener(&closing);
    root.remove_frame_listener(&polling);
    root.destroy();
    return 0;
}
