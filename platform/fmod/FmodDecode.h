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

// The most decoded sound one file may give: 64 MiB of 16-bit samples, about
// six minutes of 44.1 kHz stereo. Memory follows what actually decodes, never
// what a file claims; a file that decodes to more is refused.
constexpr std::size_t max_decoded_bytes = std::size_t(64) << 20;

// The most a stream may decode before it is mixed down, which bounds the
// time a file of many channels takes (up to 255 in Ogg Vorbis): four times
// the limit above, still 8 minutes of 5.1 sound at 44.1 kHz.
constexpr std::size_t max_raw_decoded_bytes = 4 * max_decoded_bytes;

// A tracker module is rendered once through, and at most this long: a song
// that loops back in a way the player does not notice ends here.
constexpr int module_seconds_limit = 300;

// Recognises the format by its content, never by a name. False with a reason
// when the bytes are none of the formats, hold no sound or decode to more
// than max_decoded_bytes.
bool decode_sound_file(const unsigned char* data, std::size_t size, Decoded_Sound& out, std::string& error);

}  // namespace vemo_platform
