#pragma once

#include "VemoExport.h"

#include <cstdint>
#include <vector>

#include "VemoPoint.h"
#include "VemoPrerequisites.h"
#include "VemoPlatformTypes.h"

namespace vemo {

// The window procedure of the engine's window, the message pump the frame loop
// calls, the registered window and the game's window-event listeners.
class VEMO_API Window_Event_Utilities {
public:
    // A second window replaces the first.
    static void add_render_window(Render_Window* window);
    // Unregisters the current window, whichever window is passed.
    static void remove_render_window(Render_Window* window);

    // Listeners are not owned; the same listener may be added more than once.
    static void add_event_listener(Window_Event_Listener* listener);
    // Removes the first occurrence only.
    static void remove_event_listener(Window_Event_Listener* listener);

    // Handles every message waiting in the thread's queue; true when there was one.
    // Mouse messages for a window that scales its picture leave the queue in
    // the game's pixels (Render_Window::client_to_game), before any hook sees them.
    static bool message_pump();
    // The mouse message's lParam in the game's pixels for `window`.
    static std::intptr_t game_mouse_lparam(Render_Window* window, std::intptr_t lparam);
    // Tells the listeners that `window` entered or left borderless full screen.
    static void fullscreen_changed(Render_Window* window, bool fullscreen);

    // The window procedure (Win32's signature: wparam and lparam are pointer-sized).
    static std::intptr_t VEMO_WINAPI _WndProc(vemo_platform::HWND__* hwnd, unsigned int message, std::uintptr_t wparam,
                                              std::intptr_t lparam);

    static Render_Window* render_window_;
    // The pointer's offset from the window's top-left corner when a caption drag began.
    static Point drag_caption_delta_;
    static std::vector<Window_Event_Listener*> event_listeners_;
};

}  // namespace vemo
