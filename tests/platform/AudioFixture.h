// Puts the shared audio output in manual mode: nothing pulls the mixer but the
// test, which reads exactly the frames it asks for.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "audio_out/AudioOutput.h"

class Manual_Audio : public ::testing::Test {
protected:
    void SetUp() override {
        vemo_platform::audio_set_manual(true);
        vemo_platform::audio_acquire();
        ASSERT_EQ(vemo_platform::audio_output_name(), "manual");
        // Lets fades left by earlier tests die out.
        pull(4096);
    }
    void TearDown() override { vemo_platform::audio_release(); }

    static std::vector<std::int16_t> pull(int frames) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
        vemo_platform::audio_pull(out.data(), frames);
        return out;
    }
};
