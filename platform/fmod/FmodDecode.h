// Whole-file decoders behind FSOUND_Sample_Load.
#pragma once

#include <cstddef>
#include <string>

#include "mixer/Mixer.h"

namespace vemo_platform {

struct Decoded_Sound {
    Pcm_Ptr pcm;  // 16-bit, mono or stereo
    int rate = 0;
    const char* format = "";  // "ogg", "wav", "mp3", "module"
};

// Recognises the format by its content, never by a name. False with a reason
// when the bytes are none of the formats or hold no sound.
bool decode_sound_file(const unsigned char* data, std::size_t size, Decoded_Sound& out, std::string& error);

}  // namespace vemo_platform
