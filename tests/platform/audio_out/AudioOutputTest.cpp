// The audio outputs as they play what our Linux DirectSound mixes: through
// SDL's disk driver, and through the null output into a WAV file. Linux only
// (on Windows the real DirectSound plays, not our mixer).
#include "support/PlatformHooks.h"
#if VEMO_PLATFORM_HOOKS

#include "audio_out/AudioOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "dsound/DSound.h"
#include "platform/AudioProbe.h"

using namespace vemo_platform;
using namespace audio_probe;

namespace {

// Sets an environment variable for the length of a scope. The destructor puts the earlier value
// back, or removes the variable if there was none, so one test's choice of output does not reach
// the next.
class Env {
public:
    Env(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            // Copied, because the setenv below may invalidate the pointer getenv returned.
            old_ = old;
        }
        setenv(name, value, 1);
    }
    ~Env() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

// Returns the whole file as bytes, or an empty vector when it cannot be opened, which the callers'
// size checks then report.
std::vector<char> slurp(const std::string& path) {
    std::vector<char> v;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return v;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) v.insert(v.end(), buf, buf + n);
    std::fclose(f);
    return v;
}

// Plays a 0.2 s tone of 600 Hz through whatever output is open and waits for its end.
void play_tone() {
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    // 8820 frames at 44100 Hz are 0.2 s, or 120 full cycles of 600 Hz.
    auto tone = sine(600, 44100, 8820, 12000);
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16, 0};
    DSBUFFERDESC d{sizeof(DSBUFFERDESC), DSBCAPS_STATIC, static_cast<DWORD>(tone.size() * 2), 0, &f, GUID_NULL};
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
    void* p = nullptr;
    DWORD n = 0;
    b->Lock(0, d.dwBufferBytes, &p, &n, nullptr, nullptr, 0);
    std::memcpy(p, tone.data(), n);
    b->Unlock(p, n, nullptr, 0);
    // Without the looping flag the buffer plays once, so its status falls to 0 at the end.
    b->Play(0, 0, 0);
    DWORD status = DSBSTATUS_PLAYING;
    // Gives up after 500 waits of 10 ms, about 5 s, so an output that never pulls the mixer fails
    // the test instead of hanging it.
    for (int i = 0; i < 500 && (status & DSBSTATUS_PLAYING); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        b->GetStatus(&status);
    }
    EXPECT_EQ(status, 0u) << "the output never played the tone to its end";
    b->Release();
    ds->Release();
}

// The tone's samples as they appear in a stereo 16-bit stream.
void expect_tone(const std::vector<std::int16_t>& stereo) {
    // Counts interleaved samples, not frames; halving it below gives the frame where the sound
    // starts, whichever channel was found first.
    std::size_t first = 0;
    while (first < stereo.size() && stereo[first] == 0) ++first;
    ASSERT_LT(first, stereo.size()) << "nothing but silence";
    auto left = channel(stereo, 0, first / 2, 8820);
    ASSERT_GE(left.size(), 8000u);
    // 120 cycles cross zero twice each: 240, with some slack for the cut at either end.
    EXPECT_NEAR(zero_crossings(left), 240, 4);
    EXPECT_NEAR(tone_amplitude(left, 600, 44100), 12000, 400);
}

}  // namespace

TEST(Audio_Output, SdlDiskDriverWritesWhatTheMixerPlays) {
    const std::string raw = std::string(VEMO_TEST_OUTPUT_DIR) + "/sdl_disk_audio.raw";
    // A recording left by an earlier run must not pass for this one's.
    std::remove(raw.c_str());
    {
        Env driver("SDL_AUDIODRIVER", "disk");
        Env file("SDL_DISKAUDIOFILE", raw.c_str());
        Env delay("SDL_DISKAUDIODELAY", "0");
        Env choice("VEMO_AUDIO", "sdl");
        // Manual_Audio leaves manual mode on, and in that mode only a test pulls the mixer.
        audio_set_manual(false);
        audio_acquire();
        ASSERT_EQ(audio_output_name(), "sdl");
        play_tone();
        audio_release();
    }
    auto bytes = slurp(raw);
    std::vector<std::int16_t> stereo(bytes.size() / 2);
    std::memcpy(stereo.data(), bytes.data(), stereo.size() * 2);
    expect_tone(stereo);
}

TEST(Audio_Output, NullOutputAdvancesInRealTimeAndRecordsToWav) {
    const std::string wav = std::string(VEMO_TEST_OUTPUT_DIR) + "/null_output.wav";
    Env choice("VEMO_AUDIO", "null");
    audio_set_manual(false);
    ASSERT_TRUE(audio_record_to(wav));
    audio_acquire();
    EXPECT_EQ(audio_output_name(), "null");
    const auto start = std::chrono::steady_clock::now();
    play_tone();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GT(seconds, 0.15);  // a 0.2 s sound takes its time without a device
    audio_release();
    ASSERT_TRUE(audio_record_to(""));
    auto bytes = slurp(wav);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + 36, "data", 4), 0);
    std::uint32_t data_bytes;
    std::memcpy(&data_bytes, bytes.data() + 40, 4);
    // The canonical WAV header takes 44 bytes, with the length of the samples at offset 40; it
    // must match what follows the header.
    EXPECT_EQ(data_bytes, bytes.size() - 44);
    std::vector<std::int16_t> stereo((bytes.size() - 44) / 2);
    std::memcpy(stereo.data(), bytes.data() + 44, stereo.size() * 2);
    expect_tone(stereo);
}

#endif  // !_WIN32
