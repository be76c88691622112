// Web Audio: the page's audio context pulls the shared mixer.
#pragma once

#include <memory>
#include <string>

#include "audio_out/AudioOutput.h"

namespace vemo_platform {

// Opens the page's audio context at the given rate, stereo. Browsers start it
// only after the player's first click or key: until then, and for good when
// the browser refuses it, nothing pulls the mixer and the game is silent.
// Null and a reason in error when the page has no Web Audio at all.
std::unique_ptr<Audio_Output> open_web_audio_output(int rate, std::string& error);

// The null output of a page: nothing pulls the mixer (a page has no thread
// to pull it with in time).
std::unique_ptr<Audio_Output> open_web_silent_audio_output();

}  // namespace vemo_platform
