// The SDL2 audio device: SDL's audio thread pulls the shared mixer.
#pragma once

#include <memory>
#include <string>

#include "audio_out/AudioOutput.h"

namespace vemo_platform {

// Opens the default device as 16-bit stereo at the given rate; null and a
// reason in error when SDL has no device to give.
std::unique_ptr<Audio_Output> open_sdl_audio_output(int rate, std::string& error);

}  // namespace vemo_platform
