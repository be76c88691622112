// The process's audio output: one mixer shared by DirectSound, the winmm mixer
// and FSOUND, pulled by an SDL2 audio device (the winmm wave output on Windows)
// or by the null output.
//
// VEMO_AUDIO=sdl|null chooses the output (default: the device when it opens,
// otherwise null with one line on stderr). VEMO_AUDIO_RECORD=<file.wav> records
// everything the output pulls.
#pragma once

#include <cstdint>
#include <string>

#include "PlatformExport.h"
#include "mixer/Mixer.h"

// Exported from the engine library: games read input the Win32 way, and test
// harnesses reach the device, the mixer and the desktop.
#pragma GCC visibility push(default)

namespace vemo_platform {

// An open output device that pulls the mixer on a thread of its own.
class Audio_Output {
public:
    virtual ~Audio_Output() = default;
    virtual const char* name() const = 0;
};

// The shared mixer (44100 Hz stereo). It lives for the whole process.
VEMO_PLATFORM_API Mixer& audio_mixer();

// Users of the output (each DirectSound object, FSOUND while initialised): the
// first opens the output, the last closes it.
VEMO_PLATFORM_API void audio_acquire();
VEMO_PLATFORM_API void audio_release();
// "sdl", "waveout", "null" or "manual" while open, "" while closed.
VEMO_PLATFORM_API std::string audio_output_name();

// Manual mode, for tests: no device pulls the mixer; the caller pulls with
// audio_pull(). Takes effect at the next opening of the output.
VEMO_PLATFORM_API void audio_set_manual(bool manual);

// Mixes the next frames and hands them to the recorder; what outputs call.
VEMO_PLATFORM_API void audio_pull(std::int16_t* out, int frames);

// Records what is pulled to a 16-bit stereo WAV file; an empty path ends the
// recording and completes the file.
VEMO_PLATFORM_API bool audio_record_to(const std::string& path);

}  // namespace vemo_platform

#pragma GCC visibility pop
