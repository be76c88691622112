// The winmm wave output (Windows): a thread of its own keeps a ring of
// buffers queued on the device, each refilled from the shared mixer as the
// device hands it back.
#pragma once

#include <memory>
#include <string>

#include "audio_out/AudioOutput.h"

namespace vemo_platform {

// Opens the default wave device (WAVE_MAPPER) as 16-bit stereo at the given
// rate; null and a reason in error when there is no device to give.
std::unique_ptr<Audio_Output> open_waveout_audio_output(int rate, std::string& error);

}  // namespace vemo_platform
