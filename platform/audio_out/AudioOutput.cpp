/*
 * Shares one audio output among counted users: the first audio_acquire opens it and the last
 * audio_release closes it. While open, the output's thread calls audio_pull, which mixes a block
 * and passes it to the recorder if one is open. Opening and closing are guarded by one lock and
 * the recorder by another; where both are held, the recorder's is taken second.
 */
#include "audio_out/AudioOutput.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "audio_null/NullAudioOutput.h"
#if defined(_WIN32)
#include "audio_waveout/WaveOutAudioOutput.h"
#elif defined(__EMSCRIPTEN__)
#include "audio_web/WebAudioOutput.h"
#else
#include "audio_sdl/SdlAudioOutput.h"
#endif
#include "mixer/WavWriter.h"

namespace vemo_platform {

namespace {

struct Audio_State {
    std::mutex lock;  // the users' count and the device; never taken by the audio thread
    int users = 0;
    bool manual = false;
    bool manual_open = false;
    bool exit_hook = false;
    std::unique_ptr<Audio_Output> output;
    std::mutex record_lock;  // the recorder, shared with the audio thread
    Wav_Writer recorder;
};

// Never destroyed: an output thread may still pull while the process exits.
Audio_State& state() {
    static Audio_State* s = new Audio_State();
    return *s;
}

void close_at_exit() {
    Audio_State& s = state();
    {
        // Joining the output's thread under this lock cannot deadlock, because audio_pull takes
        // only record_lock. The recorder closes after the output, so the last blocks pulled still
        // reach the file.
        std::lock_guard<std::mutex> guard(s.lock);
        s.output.reset();
    }
    std::lock_guard<std::mutex> guard(s.record_lock);
    s.recorder.close();
}

void open_output(Audio_State& s) {
    // Manual mode opens no device and starts no thread; sound advances only when audio_pull is
    // called by hand.
    if (s.manual) {
        s.manual_open = true;
        return;
    }
    const int rate = audio_mixer().output_rate();
    const char* env = std::getenv("VEMO_AUDIO");
    const std::string choice = env ? env : "";
    // Only the exact value "null" skips the device; unset, empty or other values try it first and
    // fall back to the null output.
    if (choice != "null") {
        std::string error;
#if defined(_WIN32)
        s.output = open_waveout_audio_output(rate, error);
#elif defined(__EMSCRIPTEN__)
        s.output = open_web_audio_output(rate, error);
#else
        s.output = open_sdl_audio_output(rate, error);
#endif
        if (!s.output) {
            std::fprintf(stderr, "vemo: no audio device (%s); sound goes to the null output\n", error.c_str());
        }
    }
#if defined(__EMSCRIPTEN__)
    // A page has no threads: its null output leaves the mixer unpulled.
    if (!s.output) s.output = open_web_silent_audio_output();
#endif
    if (!s.output) s.output = open_null_audio_output(rate);
}

}  // namespace

Mixer& audio_mixer() {
    static Mixer* mixer = new Mixer(44100);
    return *mixer;
}

void audio_acquire() {
    Audio_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // Runs on the first acquire only, so VEMO_AUDIO_RECORD is read once; later recordings go
    // through audio_record_to.
    if (!s.exit_hook) {
        s.exit_hook = true;
        std::atexit(close_at_exit);
        if (const char* path = std::getenv("VEMO_AUDIO_RECORD")) {
            if (*path) {
                std::lock_guard<std::mutex> rguard(s.record_lock);
                if (!s.recorder.open(path, audio_mixer().output_rate(), Mixer::output_channels)) {
                    std::fprintf(stderr, "vemo: cannot record sound to %s\n", path);
                }
            }
        }
    }
    if (s.users++ == 0) open_output(s);
}

void audio_release() {
    Audio_State& s = state();
    std::unique_ptr<Audio_Output> closing;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        // A release without a matching acquire is ignored, so the count never drops below zero.
        if (s.users == 0) return;
        if (--s.users > 0) return;
        closing = std::move(s.output);
        s.manual_open = false;
    }
    // Closing joins the device's thread; done outside the lock.
    closing.reset();
}

std::string audio_output_name() {
    Audio_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.output) return s.output->name();
    return s.manual_open ? "manual" : "";
}

void audio_set_manual(bool manual) {
    Audio_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // Read only when an output is opened: one already open carries on until its last user releases
    // it.
    s.manual = manual;
}

void audio_pull(std::int16_t* out, int frames) {
    audio_mixer().mix(out, frames);
    Audio_State& s = state();
    std::lock_guard<std::mutex> guard(s.record_lock);
    // The recorder takes samples, not frames: 441 stereo frames would be 882.
    if (s.recorder.is_open()) s.recorder.write(out, static_cast<std::size_t>(frames) * Mixer::output_channels);
}

bool audio_record_to(const std::string& path) {
    Audio_State& s = state();
    std::lock_guard<std::mutex> guard(s.record_lock);
    // A running recording ends first, even if the new file then fails to open; an empty path just
    // stops recording.
    s.recorder.close();
    if (path.empty()) return true;
    return s.recorder.open(path, audio_mixer().output_rate(), Mixer::output_channels);
}

}  // namespace vemo_platform
