// The winmm wave output exists on Windows only.
#if defined(_WIN32)

#include "audio_waveout/WaveOutAudioOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace vemo_platform;

// The device plays what it is given and asks for more: the mixer is pulled
// well past the buffers queued at opening, and closing stops the pulling.
TEST(WaveOutAudioOutputTest, KeepsPullingTheMixerWhilePlayingAndStopsWhenClosed) {
    Mixer& mixer = audio_mixer();
    std::string error;
    std::unique_ptr<Audio_Output> output = open_waveout_audio_output(mixer.output_rate(), error);
    ASSERT_NE(output, nullptr) << error;
    EXPECT_STREQ(output->name(), "waveout");

    const std::uint64_t start = mixer.frames_mixed();
    const std::uint64_t wanted = start + 4 * 4096;  // far past the opening fill
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mixer.frames_mixed() < wanted && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(mixer.frames_mixed(), wanted);

    output.reset();
    const std::uint64_t closed = mixer.frames_mixed();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(mixer.frames_mixed(), closed);
}

}  // namespace

#endif
