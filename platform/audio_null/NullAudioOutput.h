// The output without a sound card: a thread pulls the mixer at the real-time
// pace and drops the sound (unless it is being recorded), so playing sounds
// advance and end as they would on a device.
#pragma once

#include <memory>

#include "audio_out/AudioOutput.h"

namespace vemo_platform {

std::unique_ptr<Audio_Output> open_null_audio_output(int rate);

}  // namespace vemo_platform
