// A Root whose audio the test pulls itself, and a scratch resource group of
// sound and music files for it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "VemoClock.h"
#include "VemoResourceGroupManager.h"
#include "VemoRoot.h"
#include "audio_out/AudioOutput.h"
#include "support/ScratchFiles.h"

namespace vemo_test {

class Engine_Audio : public ::testing::Test {
protected:
    void SetUp() override {
        vemo_platform::audio_set_manual(true);
        root_ = new vemo::Root();
        ASSERT_EQ(vemo_platform::audio_output_name(), "manual");
        dir_ = scratch_dir();
        for (const char* f : {"tone440_mono22050.ogg", "tone1000_stereo44100.ogg", "truncated.ogg",
                              "tone440_mono22050.wav", "tone440_mono22050.mp3"}) {
            std::filesystem::copy_file(std::filesystem::path(VEMO_TEST_DATA_DIR) / "audio" / f, dir_ / f);
        }
        pull(4096);  // fades left by earlier tests die out
    }
    void TearDown() override {
        delete root_;
        vemo::Clock::set_current(nullptr);
    }

    void sound_file(const std::string& name, const std::string& file) {
        write_file(dir_ / (name + ".sound"), "<Sound Name=\"" + name + "\" Soundfile=\"" + file + "\"/>");
    }
    void music_file(const std::string& name, const std::string& file) {
        write_file(dir_ / (name + ".music"), "<Music Name=\"" + name + "\" Musicfile=\"" + file + "\"/>");
    }
    // Declares and initialises the scratch group "audio".
    void initialise() {
        vemo::Resource_Group_Manager* groups = vemo::Resource_Group_Manager::singleton();
        groups->declare_resource_group("audio", dir_.string());
        groups->initialise_resource_group("audio");
    }

    static std::vector<std::int16_t> pull(int frames) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
        vemo_platform::audio_pull(out.data(), frames);
        return out;
    }

    vemo::Root* root_ = nullptr;
    std::filesystem::path dir_;
};

// A clock the test moves by hand.
class Hand_Clock : public vemo::Clock {
public:
    unsigned long milliseconds() override { return now; }
    void sleep(unsigned long ms) override { now += ms; }
    unsigned long now = 0;
};

}  // namespace vemo_test
