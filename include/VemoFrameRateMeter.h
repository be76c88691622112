#pragma once

#include "VemoExport.h"

namespace vemo {

// Measures frames per second from the times frames begin: the frames begun
// over a window of time (half a second by default) divided by its length.
// Root keeps one for its frame loop (Root::measured_fps); a game may keep its own.
class VEMO_API Frame_Rate_Meter {
public:
    explicit Frame_Rate_Meter(unsigned long window_milliseconds = 500);

    // A frame began at now (milliseconds on a clock that does not go back;
    // a 32-bit count that wraps is fine).
    void frame(unsigned long now);
    // Frames per second over the last full window; 0 until one has passed.
    float fps() const { return fps_; }
    // Forgets every frame (after a pause, say).
    void reset();

private:
    unsigned long window_;
    bool started_;
    unsigned long window_start_;
    unsigned long frames_;
    float fps_;
};

}  // namespace vemo
