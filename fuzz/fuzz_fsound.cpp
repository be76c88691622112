// The platform's sound decoders as music loading uses them: FSOUND_Sample_Load
// from memory, then the sample freed.
#include <cstddef>
#include <cstdint>

#include "audio_out/AudioOutput.h"
#include "fmod/Fmod.h"

using namespace vemo_platform;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    audio_set_manual(true);  // no audio device: the mixer is only pulled by hand
    FSOUND_Init(44100, 32, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 0x7FFFFFFF) return 0;
    FSOUND_SAMPLE* sample =
        FSOUND_Sample_Load(FSOUND_FREE, reinterpret_cast<const char*>(data), FSOUND_LOADMEMORY, 0, static_cast<int>(size));
    if (sample) FSOUND_Sample_Free(sample);
    return 0;
}
