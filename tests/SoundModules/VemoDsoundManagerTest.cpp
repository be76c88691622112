#include "VemoDsoundManager.h"

#include <algorithm>
#include <cmath>

#include "SoundModules/EngineAudio.h"
#include "VemoDsound.h"
#include "VemoException.h"
#include "VemoSoundInstance.h"
#include "mixer/Mixer.h"
#include "platform/AudioProbe.h"
#include "support/PlatformHooks.h"

using namespace vemo;
using namespace audio_probe;
using vemo_test::Engine_Audio;

// The tests that listen to what plays pull the mixer under our Linux
// DirectSound: Linux only. On Windows the real DirectSound plays.

namespace {

class DSound_Manager_Test : public Engine_Audio {
protected:
    void SetUp() override {
        Engine_Audio::SetUp();
        sound_file("tone", "tone440_mono22050.ogg");
        sound_file("stereo", "tone1000_stereo44100.ogg");
        initialise();
        manager_ = static_cast<DSound_Manager*>(root_->sound_manager());
        manager_->load_resource("tone");
        manager_->load_resource("stereo");
    }
    void TearDown() override {
        manager_->set_master_volume(1.0);
        Engine_Audio::TearDown();
    }
    // The amplitude of the 440 Hz tone over the next 10000 frames, per side.
    static void level(double& left, double& right) {
        auto out = pull(10000);
        left = tone_amplitude(channel(out, 0), 440, 44100);
        right = tone_amplitude(channel(out, 1), 440, 44100);
    }

    DSound_Manager* manager_ = nullptr;
};

}  // namespace

// A game that takes the constant's address, or binds it to a reference as
// std::min does, needs its definition in the library: without one this file
// does not link.
TEST(DSound_Manager_Channels, TheChannelCountIsAnObjectAGameCanReferTo) {
    const int* volatile address = &DSound_Manager::MAX_CHANNELS;
    EXPECT_EQ(*address, 32);
    const int& bound = std::min(DSound_Manager::MAX_CHANNELS, 40);
    EXPECT_EQ(bound, 32);
}

TEST(DSound_Manager_Volume, VolumeToDb) {
    struct Case { double x; int db; };
    const Case cases[] = {{1.0, 0}, {0.5, -605}, {0.05, -1956}, {0.04, -10000}, {0.0, -10000},
                          {0.0433, -1999}, {0.25, -1138}, {2.0, 650}, {-0.5, -10000}, {NAN, -10000}};
    for (const Case& c : cases) EXPECT_EQ(DSound_Manager::volume_to_db(c.x), c.db) << c.x;
}

#if VEMO_PLATFORM_HOOKS
TEST_F(DSound_Manager_Test, AOneShotIsHeardOnceThenFreesItsChannel) {
    Sound_Instance* a = manager_->sound_instance("tone");
    EXPECT_FALSE(a->is_playing());
    a->play(false, true);
    EXPECT_TRUE(a->is_playing());
    auto out = pull(23000);
    auto left = channel(out, 0);
    // 0.5 s of a 440 Hz tone at half scale, resampled from 22050 Hz.
    EXPECT_NEAR(zero_crossings(std::vector<double>(left.begin(), left.begin() + 22050)), 440, 6);
    EXPECT_NEAR(tone_amplitude(std::vector<double>(left.begin(), left.begin() + 22050), 440, 44100), 16384, 600);
    EXPECT_EQ(peak(std::vector<double>(left.begin() + 22060, left.end())), 0);
    EXPECT_FALSE(a->is_playing());
    EXPECT_TRUE(a->is_released());
    // Its slot is reused: 32 more fit.
    std::vector<Sound_Instance*> all;
    for (int i = 0; i < 32; ++i) all.push_back(manager_->sound_instance("tone"));
    EXPECT_THROW(manager_->sound_instance("tone"), sound_error);
}
#endif

TEST_F(DSound_Manager_Test, ThirtyTwoChannelsThenNoFreeChannel) {
    std::vector<Sound_Instance*> all;
    for (int i = 0; i < DSound_Manager::MAX_CHANNELS; ++i) all.push_back(manager_->sound_instance("tone"));
    try {
        manager_->sound_instance("tone");
        ADD_FAILURE();
    } catch (const sound_error& e) {
        EXPECT_STREQ(e.what(), "no free channel");
        EXPECT_STREQ(e.get_file(), "src/SoundModules/VemoDsoundManager");
    }
    all[4]->release();
    EXPECT_NE(manager_->sound_instance("stereo"), nullptr);
    EXPECT_THROW(manager_->sound_instance("tone"), sound_error);
    // Duplicates play together: 32 copies sum.
    for (Sound_Instance* i : all) {
        if (i != all[4]) i->play(true, false);
    }
    EXPECT_TRUE(all[0]->is_playing());
    manager_->release_channels();
    EXPECT_NE(manager_->sound_instance("tone"), nullptr);
}

TEST_F(DSound_Manager_Test, UnknownAndUnloadedSounds) {
    try {
        manager_->sound_instance("nothing");
        ADD_FAILURE();
    } catch (const resource_error& e) {
        EXPECT_STREQ(e.what(), "nothing resoucre is not exsit.");
    }
    manager_->unload_resource("tone");
    try {
        manager_->sound_instance("tone");
        ADD_FAILURE();
    } catch (const sound_error& e) {
        EXPECT_STREQ(e.what(), "DuplicateSoundBuffer is failed");
        EXPECT_STREQ(e.get_file(), "src/SoundModules/VemoDsoundInstance");
    }
    // The failed request took no slot.
    for (int i = 0; i < DSound_Manager::MAX_CHANNELS; ++i) manager_->sound_instance("stereo");
}

#if VEMO_PLATFORM_HOOKS
TEST_F(DSound_Manager_Test, FinishedAutoReleaseInstancesAreSweptAfterASecond) {
    vemo_test::Hand_Clock clock;
    clock.now = 5000;
    Clock::set_current(&clock);
    std::vector<Sound_Instance*> all;
    for (int i = 0; i < DSound_Manager::MAX_CHANNELS; ++i) all.push_back(manager_->sound_instance("tone"));
    all[7]->play(false, true);
    all[9]->play(false, true);
    all[9]->stop();  // stopping clears automatic release: it keeps its slot
    pull(30000);
    EXPECT_FALSE(all[7]->is_playing());
    EXPECT_NE(manager_->sound_instance("tone"), nullptr);  // slot 7, found by the scan
    EXPECT_THROW(manager_->sound_instance("tone"), sound_error);
}

TEST_F(DSound_Manager_Test, LoopRepeatsUntilReleased) {
    Sound_Instance* a = manager_->sound_instance("tone");
    a->play(true, true);
    pull(40000);
    EXPECT_TRUE(a->is_playing());
    EXPECT_FALSE(a->is_released());
    auto left = channel(pull(22050), 0);
    EXPECT_NEAR(tone_amplitude(left, 440, 44100), 16384, 600);
    // The joint of the loop is as smooth as the tone itself.
    EXPECT_LT(largest_step(left), 16384 * 2 * pi * 440 / 44100 * 1.2);
    a->release();
    EXPECT_FALSE(a->is_playing());
    pull(vemo_platform::Mixer::ramp_frames);
    EXPECT_EQ(peak(channel(pull(2000), 0)), 0);
}

TEST_F(DSound_Manager_Test, VolumesMultiplyAndPansAdd) {
    DSound* tone = static_cast<DSound*>(manager_->get_resource("tone"));
    Sound_Instance* a = manager_->sound_instance("tone");
    a->play(true, false);
    double l, r;
    level(l, r);
    EXPECT_NEAR(l, 16384, 500);
    const double full = l;

    manager_->set_volume(0.5);  // re-applied to the playing instance: -605
    pull(1000);
    level(l, r);
    EXPECT_NEAR(l / full, std::pow(10.0, -605 / 2000.0), 0.01);

    // "Value" changes the factor for what is applied next, not what plays.
    manager_->set_config_options("Value", "0.25");
    EXPECT_DOUBLE_EQ(manager_->get_volume(), 0.25);
    EXPECT_EQ(manager_->config_options()["Value"].value, "0.25");
    level(l, r);
    EXPECT_NEAR(l / full, std::pow(10.0, -605 / 2000.0), 0.01);
    a->set_volume(1.0);  // applies 0.25 x 1 x 1
    pull(1000);
    level(l, r);
    EXPECT_NEAR(l / full, std::pow(10.0, DSound_Manager::volume_to_db(0.25) / 2000.0), 0.01);

    manager_->set_volume(1.0);
    // Pans: the manager's, the sound's and the instance's terms add up.
    manager_->set_pan(1000);
    tone->set_pan(-500);
    a->set_pan(2000);
    pull(1000);
    level(l, r);
    EXPECT_NEAR(l / full, std::pow(10.0, -2500 / 2000.0), 0.01);
    EXPECT_NEAR(r / full, 1.0, 0.01);
    EXPECT_DOUBLE_EQ(manager_->get_pan(), 1000.0);
    a->set_pan(-3000);
    pull(1000);
    level(l, r);
    EXPECT_NEAR(l / full, 1.0, 0.01);
    EXPECT_NEAR(r / full, std::pow(10.0, -2500 / 2000.0), 0.01);
    tone->set_pan(0);

    // The sound's factor counts for instances made or re-applied later.
    tone->set_volume(0.5);
    manager_->set_pan(0);
    a->set_pan(0);
    a->set_volume(1.0);
    pull(1000);
    level(l, r);
    EXPECT_NEAR(l / full, std::pow(10.0, -605 / 2000.0), 0.01);

    EXPECT_THROW(manager_->set_config_options("Volume", "1"), render_error);
    try {
        manager_->set_config_options("Volume", "1");
    } catch (const render_error& e) {
        EXPECT_STREQ(e.what(), "set_config_option -- name not exsit");
    }
    manager_->set_config_options("Enable", "false");
    EXPECT_EQ(manager_->config_options()["Enable"].value, "false");
}

TEST_F(DSound_Manager_Test, MasterVolumeIsTheWaveOutputVolume) {
    Sound_Instance* a = manager_->sound_instance("tone");
    a->play(true, false);
    double full, l, r;
    level(full, r);
    manager_->set_master_volume(0.5);
    EXPECT_DOUBLE_EQ(manager_->get_master_volume(), 32767 / 65535.0);
    pull(1000);
    level(l, r);
    EXPECT_NEAR(l / full, 0.5, 0.01);
    manager_->set_master_volume(1.0);
    EXPECT_DOUBLE_EQ(manager_->get_master_volume(), 1.0);
    manager_->set_master_volume(-3.0);
    EXPECT_DOUBLE_EQ(manager_->get_master_volume(), 0.0);
    pull(1000);
    level(l, r);
    EXPECT_EQ(l, 0.0);
}

TEST_F(DSound_Manager_Test, StartAndStopAreFreeOfClicks) {
    Sound_Instance* a = manager_->sound_instance("stereo");
    a->play(true, false);
    auto out = pull(10007);
    a->stop();
    auto tail = pull(500);
    out.insert(out.end(), tail.begin(), tail.end());
    const double tone_step = 16384 * 2 * pi * 1000 / 44100;  // the steepest a 1 kHz tone at half scale goes
    EXPECT_LT(largest_step(channel(out, 0)), tone_step * 1.2);
    EXPECT_LT(largest_step(channel(out, 1)), tone_step * 1.2);
    EXPECT_EQ(peak(channel(tail, 0, 100)), 0);
}

TEST_F(DSound_Manager_Test, DestroyingLoadedSoundsReleasesTheirBuffers) {
    Sound_Instance* a = manager_->sound_instance("tone");
    a->play(true, false);
    // The channel's duplicate keeps playing the shared data after its sound goes.
    manager_->destroy_resource_group("audio");
    EXPECT_TRUE(a->is_playing());
    manager_->release_channels();
    pull(vemo_platform::Mixer::ramp_frames);
    EXPECT_EQ(peak(channel(pull(1000), 0)), 0);
}
#endif
