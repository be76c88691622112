// The state the user32 subset's files share: window classes, windows, the
// message queues, the key state and the cursor, under one mutex, and the helpers
// more than one of those files calls. Internal to the platform layer.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "win32/WinUser.h"

namespace vemo_platform {

class Video_Backend;

namespace user32 {

struct Window_Class {
    std::string name;
    WNDCLASSA wc;
};

struct Window {
    std::string title;
    WNDPROC proc = nullptr;
    UINT class_style = 0;
    HCURSOR class_cursor = nullptr;
    HBRUSH class_brush = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    RECT rect{0, 0, 0, 0};
    HINSTANCE instance = nullptr;
    LONG_PTR user_data = 0;
    LONG_PTR id = 0;
    std::thread::id thread;
    void* native = nullptr;
    bool visible = false;
    bool minimized = false;
    bool full_screen = false;
    bool destroying = false;
    unsigned long presents = 0;
    std::uint32_t bar_color = 0xFF000000;  // what a scaled frame leaves uncovered
    // What the window shows, kept only when asked (keep_window_picture): a
    // device that draws into the window itself leaves it here.
    bool keep_picture = false;
    std::vector<std::uint32_t> picture;
    int picture_width = 0, picture_height = 0;
};

// All state of the windowing system. The mutex guards the tables; it is never
// held while a window procedure or the backend's event pump runs.
struct State {
    std::recursive_mutex mutex;
    std::map<std::string, Window_Class> classes;
    std::map<HWND, Window> windows;
    std::vector<HWND> z_order;  // front first
    std::map<std::thread::id, std::deque<MSG>> queues;
    HWND active = nullptr;
    HCURSOR cursor = nullptr;
    bool cursor_set = false;
    int show_count = 0;
    std::unique_ptr<Video_Backend> backend;
    std::uintptr_t next_handle = 0x10010;
    std::array<bool, 256> keys{};
    std::array<bool, 256> pressed{};
    // The key state as of the last key message taken from the queue (GetKeyState).
    std::array<bool, 256> synchronous{};
};

State& state();

using Lock = std::lock_guard<std::recursive_mutex>;

// Null when there is no such window; the caller holds the lock.
Window* find_window(HWND hwnd);

// ---- Backend switch (WinBackendSwitch.cpp) ----
// The backend in use, chosen on first call.
Video_Backend* current_backend();

// ---- Message queue (WinMessage.cpp) ----
// Queues a message for the window's thread (the caller's for a null window),
// at the front for messages made from one being taken.
// MSG::lPrivate of a key message whose text the backend delivers as WM_CHAR of
// its own, so TranslateMessage makes characters only for control keys.
constexpr DWORD text_follows = 1;
BOOL post(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, bool front, DWORD mark = 0);

// ---- Windows (WinWindowPos.cpp) ----
// Moves a window to the front of the z-order; the caller holds the lock.
void raise_window(HWND hwnd);
// WM_WINDOWPOSCHANGED when the rectangle moved or changed size.
void send_rect_change(HWND hwnd, const RECT& before, const RECT& after);
// Makes `hwnd` (null: none) the active window; returns the one active before.
HWND activate(HWND hwnd);

// ---- Keyboard (WinKeyboard.cpp) ----
// MK_ flags of the buttons and modifiers held; the caller holds the lock.
WPARAM mouse_key_flags();
// Side-specific modifier codes also drive the generic one.
void update_key_state(int vkey, bool down);
// VK_SHIFT for VK_LSHIFT and VK_RSHIFT, and so on; other codes unchanged.
int generic_key(int vkey);
// Set-1 scan codes of a PC keyboard; `extended` for the keys of the grey block.
int scan_code(int vkey, bool* extended);
// The character a key makes on a US layout; 0 when none.
int us_character(int vkey, bool shift);
// The character of Backspace, Tab, Enter and Escape; 0 for other keys.
int control_character(int vkey);

// ---- Cursor (WinCursor.cpp) ----
// Shows the cursor the state asks for through the backend.
void apply_cursor();

}  // namespace user32
}  // namespace vemo_platform
