// The decoders behind FSOUND_Sample_Load. Each reads a file image in memory
// as frames are asked of it, so one sound can be decoded whole at load or as
// it plays, with the same samples either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "mixer/Mixer.h"

namespace vemo_platform {

// A sound that decodes to at most this many frames (5.9 s at 44.1 kHz) is
// decoded whole at load; a longer one keeps this many frames decoded (its
// head) and decodes the rest as it plays.
constexpr std::uint32_t whole_sound_frames = std::uint32_t(1) << 18;

// The longest sound: a play position counts frames in 32 bits (27 hours at
// 44.1 kHz). A stream ends here.
constexpr std::uint64_t max_sound_frames = 0xFFFFFFFFu;

// A tracker module is rendered once through, and at most this long: a song
// that loops back in a way the player does not notice ends here.
constexpr int module_seconds_limit = 1200;

// 16-bit frames, mono or stereo: a stream of more channels (up to 255 in Ogg
// Vorbis) is mixed down to mono as it decodes.
class Sound_Decoder {
public:
    virtual ~Sound_Decoder() = default;
    int channels() const { return channels_; }
    int rate() const { return rate_; }
    const char* format() const { return format_; }
    // The length the file declares, in frames, 0 when it declares none. Only
    // a claim: decoding ends where the data does.
    std::uint64_t declared_frames() const { return declared_; }
    // Decodes up to `frames` frames into out (frames x channels() samples).
    // Fewer only at the end of the sound, or of what is readable of it.
    virtual std::size_t read(std::int16_t* out, std::size_t frames) = 0;

protected:
    int channels_ = 0;
    int rate_ = 0;
    const char* format_ = "";
    std::uint64_t declared_ = 0;
};

// Recognises the format by its content, never by a name: Ogg Vorbis, WAV (PCM
// or float), MP3, then the tracker modules libxmp reads. The bytes must
// outlive the decoder. Null with a reason when they are none of the formats
// or hold no sound.
std::unique_ptr<Sound_Decoder> open_sound_decoder(const unsigned char* data, std::size_t size, std::string& error);

struct Decoded_Sound {
    Pcm_Ptr pcm;  // 16-bit, mono or stereo
    int rate = 0;
    const char* format = "";  // "ogg", "wav", "mp3", "module"
    std::uint64_t declared_frames = 0;
    bool whole = false;  // the sound ended within the frames asked for
};

// Decodes the first max_frames frames (the whole sound when it is no longer).
// False with a reason when the bytes are none of the formats or hold no sound.
bool decode_sound_file(const unsigned char* data, std::size_t size, Decoded_Sound& out, std::string& error,
                       std::size_t max_frames = max_sound_frames);

}  // namespace vemo_platform
