/*
 * Averages the frame rate over windows of at least window_ milliseconds; the first frame only
 * starts the clock.
 */
#include "VemoFrameRateMeter.h"

#include <cstdint>

namespace vemo {

Frame_Rate_Meter::Frame_Rate_Meter(unsigned long window_milliseconds)
    : window_(window_milliseconds == 0 ? 1 : window_milliseconds),
      started_(false),
      window_start_(0),
      frames_(0),
      fps_(0.0f) {}

void Frame_Rate_Meter::frame(unsigned long now) {
    if (!started_) {
        started_ = true;
        window_start_ = now;
        frames_ = 0;
        return;
    }
    ++frames_;
    // Cutting the difference to 32 bits keeps it right when a 32-bit millisecond clock wraps, even
    // where unsigned long has 64.
    const unsigned long elapsed = static_cast<std::uint32_t>(now - window_start_);
    if (elapsed < window_) return;
    fps_ = static_cast<float>(frames_ * 1000.0 / elapsed);
    window_start_ = now;
    frames_ = 0;
}

void Frame_Rate_Meter::reset() {
    started_ = false;
    frames_ = 0;
    fps_ = 0.0f;
}

}  // namespace vemo
