#pragma once

#include "VemoExport.h"

namespace vemo {

// Milliseconds since the previous frame event of any kind, and of the same kind.
struct VEMO_API Frame_Event {
    unsigned long time_since_last_event = 0;
    unsigned long time_since_last_frame = 0;
};

// Implemented by the game; returning false asks the engine to stop rendering.
class VEMO_API Frame_Listener {
public:
    virtual ~Frame_Listener() = default;
    virtual bool frame_started(const Frame_Event&) { return true; }
    virtual bool frame_render_targets(const Frame_Event&) { return true; }
    virtual bool frame_ended(const Frame_Event&) { return true; }
};

}  // namespace vemo
