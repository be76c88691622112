#pragma once

#include "VemoExport.h"

#include "VemoPrerequisites.h"

namespace vemo {

// Implemented by the game to hear about the render window. The calls of the
// fixed window (moved, activation, resized) are passed null; window_closed and
// the later calls receive the window. Each has an empty body: override what
// you need.
class VEMO_API Window_Event_Listener {
public:
    virtual ~Window_Event_Listener() = default;
    virtual void window_moved(Render_Window*) {}
    virtual void window_activation_changed(Render_Window*) {}
    virtual void window_resized(Render_Window*) {}
    // The user asked to close the window; it stays open until the game acts.
    virtual void window_closed(Render_Window*) {}
    // The client area has a new size, in window pixels (the game's picture is
    // scaled into it when the window scales, docs/windows.md).
    virtual void window_client_resized(Render_Window*, unsigned int /*width*/, unsigned int /*height*/) {}
    // The window entered or left borderless full screen.
    virtual void window_fullscreen_changed(Render_Window*, bool /*fullscreen*/) {}
    // The display's resolution changed (the new one in pixels).
    virtual void window_display_changed(Render_Window*, unsigned int /*width*/, unsigned int /*height*/) {}
};

}  // namespace vemo
