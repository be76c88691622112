#pragma once

#include "VemoExport.h"

#include "VemoPrerequisites.h"

namespace vemo {

// Implemented by the game to hear about the render window. Only window_closed
// receives the window; the others are passed null.
class VEMO_API Window_Event_Listener {
public:
    virtual ~Window_Event_Listener() = default;
    virtual void window_moved(Render_Window*) {}
    virtual void window_activation_changed(Render_Window*) {}
    virtual void window_resized(Render_Window*) {}
    // The user asked to close the window; it stays open until the game acts.
    virtual void window_closed(Render_Window*) {}
};

}  // namespace vemo
