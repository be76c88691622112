/*
 * Takes music pieces from definition through loading, playing and fading, and checks them both by
 * the FMOD channel volume (0 to 255) and by the sound pulled from the mixer. Two clocks run apart:
 * pull() moves playback on, while the manager's update() moves fades on by one step a call. A
 * piece must be loaded before it can play. Its number comes from a counter shared by the whole
 * process and doubles as its channel while it is low enough; a higher one borrows an idle channel.
 */
#include "VemoFmodMusic.h"

#include <cstring>

#include "SoundModules/EngineAudio.h"
#include "VemoException.h"
#include "VemoFmodMusicManager.h"
#include "fmod/Fmod.h"
#include "mixer/Mixer.h"
#include "platform/AudioProbe.h"

using namespace vemo;
using namespace audio_probe;
using vemo_platform::FSOUND_GetVolume;
using vemo_test::Engine_Audio;

namespace {

class Fmod_Music_Test : public Engine_Audio {
protected:
    void SetUp() override {
        Engine_Audio::SetUp();
        // Fetched once for all helpers; the manager belongs to the engine and is not deleted here.
        manager_ = static_cast<Fmod_Music_Manager*>(root_->music_manager());
    }
    // get_music() throws resource_error for an unknown name, so the result is used without a null
    // check.
    Fmod_Music* piece(const std::string& name) { return static_cast<Fmod_Music*>(manager_->get_music(name)); }
    // One tone piece, loaded.
    Fmod_Music* tone() {
        music_file("tone", "tone440_mono22050.wav");
        // Definitions are read here, so a test that needs more pieces has to write them itself and
        // not use this helper.
        initialise();
        Fmod_Music* m = piece("tone");
        m->load();
        return m;
    }

    Fmod_Music_Manager* manager_ = nullptr;
};

}  // namespace

TEST_F(Fmod_Music_Test, PiecesAreNumberedInReadingOrderAcrossGroups) {
    music_file("a", "tone440_mono22050.wav");
    music_file("b", "tone440_mono22050.ogg");
    music_file("c", "tone1000_stereo44100.ogg");
    initialise();
    // Files are read in name order; the counter is the process's.
    const int first = piece("a")->get_music_module();
    // Only differences are compared, since pieces made by earlier tests in the same run have
    // already moved the counter on.
    EXPECT_EQ(piece("b")->get_music_module(), first + 1);
    EXPECT_EQ(piece("c")->get_music_module(), first + 2);
    auto other = vemo_test::scratch_dir("other");
    // x.ogg is not created: a piece gets its number when its definition is read, before any music
    // file is opened.
    vemo_test::write_file(other / "d.music", "<Music Name=\"d\" Musicfile=\"x.ogg\"/>");
    Resource_Group_Manager::singleton()->declare_resource_group("other", other.string());
    Resource_Group_Manager::singleton()->initialise_resource_group("other");
    EXPECT_EQ(piece("d")->get_music_module(), first + 3);
    EXPECT_EQ(piece("d")->get_size(), 0u);
}

TEST_F(Fmod_Music_Test, PlaysEveryFormatFromMemory) {
    music_file("ogg", "tone440_mono22050.ogg");
    music_file("wav", "tone440_mono22050.wav");
    music_file("stereo", "tone1000_stereo44100.ogg");
    music_file("mp3", "tone440_mono22050.mp3");
    initialise();
    for (const char* name : {"ogg", "wav", "stereo", "mp3"}) {
        Fmod_Music* m = piece(name);
        m->load();
        EXPECT_TRUE(m->is_loaded());
        EXPECT_FALSE(m->is_playing());
        m->play_music(0, false);
        EXPECT_TRUE(m->is_playing()) << name;
        // 22050 frames are half a second at 44100 Hz. A tone crosses zero twice a cycle, so the
        // count of crossings equals its frequency: 440 x 2 x 0.5 = 440.
        auto left = channel(pull(22050), 0);
        // strcmp, because == on two const char pointers would compare addresses and not text.
        const double f = std::strcmp(name, "stereo") == 0 ? 1000 : 440;
        EXPECT_NEAR(zero_crossings(left), f, 8) << name;
        // With the 22050 frames above this makes 52050, more than a second, so the unlooped piece
        // has ended by itself.
        pull(30000);
        EXPECT_FALSE(m->is_playing()) << name;
        m->unload();
        EXPECT_FALSE(m->is_loaded());
        EXPECT_FALSE(m->is_playing());
    }
}

TEST_F(Fmod_Music_Test, BadMusicFilesAndUnloadedPieces) {
    std::string junk(5000, '\0');
    // A fixed formula, so the junk is the same in each run.
    for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) % 251);
    vemo_test::write_file(dir_ / "junk.mod", junk);
    vemo_test::write_file(dir_ / "empty.ogg", "");
    music_file("junk", "junk.mod");
    music_file("empty", "empty.ogg");
    music_file("cut", "truncated.ogg");
    initialise();
    for (const char* name : {"junk", "empty"}) {
        try {
            piece(name)->load();
            ADD_FAILURE() << name;
        } catch (const sound_error& e) {
            // The load error names the file, while the play error further down names the piece.
            EXPECT_EQ(std::string(e.what()), piece(name)->get_name() == "junk" ? "junk.mod music load failed"
                                                                              : "empty.ogg music load failed");
            EXPECT_STREQ(e.get_file(), "src/SoundModules/VemoFmodMusic");
        }
        EXPECT_FALSE(piece(name)->is_loaded());
    }
    // A cut-off file plays what it holds.
    piece("cut")->load();
    EXPECT_TRUE(piece("cut")->is_loaded());

    // Its load failed above, so it now serves as a piece without a sample.
    Fmod_Music* m = piece("junk");
    try {
        m->play_music(0, true);
        ADD_FAILURE();
    } catch (const sound_error& e) {
        EXPECT_STREQ(e.what(), "junk music not load yet.");
    }
    // fade_in stores its step before it fails.
    EXPECT_THROW(m->fade_in(0, 0.25, true), sound_error);
    // The stored fade is still active after this call: one update adds the step, 0.5 + 0.25 =
    // 0.75.
    m->set_volume(0.5);
    m->update();
    EXPECT_DOUBLE_EQ(m->get_volume(), 0.75);
    // Without a sample nothing reaches FMOD.
    m->stop_music();
    m->pause_music();
    m->resume_music();
    EXPECT_FALSE(m->is_playing());
    EXPECT_THROW(manager_->get_music("none"), resource_error);
    // The option is called "Value"; a name that is not known throws.
    EXPECT_THROW(manager_->set_config_options("Volume", "1"), render_error);
}

TEST_F(Fmod_Music_Test, PlayStartsAtFullVolumeWithTheLoopAsked) {
    Fmod_Music* m = tone();
    const int ch = m->get_music_module();
    m->set_volume(0.3);
    // Channel volumes are cut, not rounded: 0.3 x 255 = 76.5 becomes 76.
    EXPECT_EQ(FSOUND_GetVolume(ch), 76);
    m->play_music(0, true);
    // Playing puts the volume back to 1.0, whatever was set before.
    EXPECT_DOUBLE_EQ(m->get_volume(), 1.0);
    EXPECT_EQ(FSOUND_GetVolume(ch), 255);
    pull(44100);  // longer than the piece: it loops
    EXPECT_TRUE(m->is_playing());
    m->pause_music();
    // Pausing ramps the sound down over these frames, so they are thrown away before silence is
    // checked.
    pull(vemo_platform::Mixer::ramp_frames);
    EXPECT_EQ(peak(channel(pull(1000), 0)), 0);
    // A paused piece still counts as playing; only stopping or reaching the end changes that.
    EXPECT_TRUE(m->is_playing());
    m->resume_music();
    EXPECT_GT(peak(channel(pull(1000), 0)), 10000);
    m->stop_music();
    EXPECT_FALSE(m->is_playing());
    m->play_music(0, false);
    // Longer than one pass of the piece, so it ends: the loop asked for in the first play does not
    // carry over.
    pull(23000);
    EXPECT_FALSE(m->is_playing());
}

TEST_F(Fmod_Music_Test, FadeOutStepsDownAndStops) {
    Fmod_Music* m = tone();
    const int ch = m->get_music_module();
    m->play_music(0, true);
    // 0.25 is taken off at each update, whatever time has passed between updates.
    m->fade_out(true, 0.25);
    const double volumes[] = {0.75, 0.5, 0.25, 0.0, 0.0};
    // Each is the volume times 255, cut down: 0.75 gives 191.25 and so 191, 0.5 gives 127, 0.25
    // gives 63.
    const int channel_volumes[] = {191, 127, 63, 0, 0};
    // Higher than any real level, so the first comparison passes.
    double last_level = 1e9;
    for (int i = 0; i < 5; ++i) {
        manager_->update();
        EXPECT_DOUBLE_EQ(m->get_volume(), volumes[i]) << i;
        EXPECT_EQ(FSOUND_GetVolume(ch), channel_volumes[i]) << i;
        // Still fading at exactly 0; the step past it ends the fade and stops.
        EXPECT_EQ(m->is_playing(), i < 4) << i;
        auto left = channel(pull(4410), 0, 100);
        const double level = tone_amplitude(left, 440, 44100);
        // The heard level is compared while the volume is above zero: 16000 x 191 / 255 is about
        // 11984 on the first round. The silent rounds are held only to not getting louder.
        if (i < 3) {
            EXPECT_NEAR(level, 16000 * channel_volumes[i] / 255.0, 400) << i;
        }
        EXPECT_LE(level, last_level + 1);
        last_level = level;
    }
    manager_->update();  // the fade is over
    EXPECT_DOUBLE_EQ(m->get_volume(), 0.0);
}

TEST_F(Fmod_Music_Test, FadeInStepsUpWithoutRestarting) {
    Fmod_Music* m = tone();
    const int ch = m->get_music_module();
    // fade_in() starts from the volume it finds, unlike play_music(), so silence has to be set
    // first.
    m->set_volume(0.0);
    m->fade_in(0, 0.4, true);
    EXPECT_TRUE(m->is_playing());
    EXPECT_EQ(FSOUND_GetVolume(ch), 0);
    EXPECT_EQ(peak(channel(pull(500), 0)), 0);  // starts from silence, not from full volume
    // Steps of 0.4: 0.4 x 255 = 102, 0.8 x 255 = 204, and 1.2 is held at 1.0, which is 255.
    const int channel_volumes[] = {102, 204, 255};
    std::vector<std::int16_t> heard;
    for (int v : channel_volumes) {
        manager_->update();
        EXPECT_EQ(FSOUND_GetVolume(ch), v);
        auto part = pull(2205);
        // The parts are joined so that a jump at the border between two updates would show in the
        // largest step.
        heard.insert(heard.end(), part.begin(), part.end());
    }
    EXPECT_DOUBLE_EQ(m->get_volume(), 1.0);
    // Each step ramps in; the tone never jumps.
    EXPECT_LT(largest_step(channel(heard, 0)), 16000 * 2 * pi * 440 / 44100 + 16000 * 0.4 / vemo_platform::Mixer::ramp_frames + 50);
    // A fade-in on a playing piece goes on from where it is.
    const unsigned at = vemo_platform::FSOUND_GetCurrentPosition(ch);
    m->fade_in(0, 0.1, true);
    // Nothing was pulled in between, so the position can differ only if the piece was restarted.
    EXPECT_EQ(vemo_platform::FSOUND_GetCurrentPosition(ch), at);
}

TEST_F(Fmod_Music_Test, MasterAndMaximumVolumes) {
    music_file("a", "tone440_mono22050.wav");
    music_file("b", "tone440_mono22050.ogg");
    music_file("c", "tone440_mono22050.ogg");
    initialise();
    piece("a")->load();
    piece("b")->load();
    piece("b")->set_volume(0.5);
    // The new master volume reaches loaded pieces at once: 1.0 x 0.5 x 255 is cut to 127 and 0.5 x
    // 0.5 x 255 to 63. Piece c is never loaded, so the call also has to cope with a piece without
    // a sample.
    manager_->set_master_volume(0.5);
    EXPECT_EQ(FSOUND_GetVolume(piece("a")->get_music_module()), 127);
    EXPECT_EQ(FSOUND_GetVolume(piece("b")->get_music_module()), 63);
    manager_->set_max_volume(100);
    // The maximum reported stays 255 although 100 was asked for.
    EXPECT_EQ(manager_->get_max_volume(), 255);
    manager_->set_config_options("Value", "0.2");
    // The text is parsed as a float, and 0.2f widened to double is not equal to 0.2.
    EXPECT_DOUBLE_EQ(manager_->get_master_volume(), static_cast<double>(0.2f));
    EXPECT_EQ(FSOUND_GetVolume(piece("a")->get_music_module()), 127);  // until a volume is applied
    piece("a")->set_volume(1.0);
    // 0.2f lies slightly above 0.2, so times 255 it is cut to 51 and not to 50.
    EXPECT_EQ(FSOUND_GetVolume(piece("a")->get_music_module()), 51);
    piece("a")->play_music(0, true);
    piece("b")->play_music(0, true);
    manager_->stop_all_music();
    EXPECT_FALSE(piece("a")->is_playing());
    EXPECT_FALSE(piece("b")->is_playing());
}

TEST_F(Fmod_Music_Test, PiecesNumberedPastTheChannelsStillPlay) {
    // Enough pieces that some are numbered 32 or more.
    for (int i = 0; i < 34; ++i) music_file("p" + std::to_string(100 + i), "tone440_mono22050.wav");
    initialise();
    Fmod_Music* high = nullptr;
    Fmod_Music* low = nullptr;
    for (int i = 0; i < 34; ++i) {
        Fmod_Music* m = piece("p" + std::to_string(100 + i));
        if (m->get_music_module() >= 32 && !high) high = m;
        // Below 31 and not 32, so that this piece's own channel is not channel 31, the one the
        // high piece borrows.
        if (m->get_music_module() < 31 && !low) low = m;
    }
    ASSERT_NE(high, nullptr);
    ASSERT_NE(low, nullptr);
    high->load();
    low->load();
    // Set before there is a channel; playing resets it, so channel 31 is expected at 255.
    high->set_volume(0.5);
    EXPECT_FALSE(high->is_playing());
    high->play_music(0, true);
    EXPECT_TRUE(high->is_playing());
    // It took the highest idle channel, at its volume, and is heard.
    EXPECT_EQ(vemo_platform::FSOUND_GetCurrentSample(31), vemo_platform::FSOUND_Sample_Get(high->get_music_module()));
    EXPECT_EQ(FSOUND_GetVolume(31), 255);
    EXPECT_GT(peak(channel(pull(2000), 0)), 10000);
    // A piece with a channel of its own plays beside it.
    low->play_music(0, true);
    EXPECT_TRUE(high->is_playing());
    EXPECT_TRUE(low->is_playing());
    // The first update leaves 0.4, which is 102 of 255. The second would go below zero, so it ends
    // the fade and stops the borrowed channel, leaving the other piece alone.
    high->fade_out(true, 0.6);
    manager_->update();
    EXPECT_EQ(FSOUND_GetVolume(31), 102);
    manager_->update();
    EXPECT_FALSE(high->is_playing());
    EXPECT_TRUE(low->is_playing());
}

// What a music file claims sizes nothing: 255 channels claiming 2^28 - 1
// frames load what they hold; a piece far longer than decoding whole allows
// (17 million frames) loads too, decoded as it plays.
TEST_F(Fmod_Music_Test, ClaimsSizeNothingAndLongPiecesLoad) {
    for (const char* f : {"claims_255_channels.ogg", "longer_than_limit.ogg"}) {
        std::filesystem::copy_file(std::filesystem::path(VEMO_TEST_DATA_DIR) / "hostile" / f, dir_ / f);
    }
    music_file("wide", "claims_255_channels.ogg");
    music_file("long", "longer_than_limit.ogg");
    initialise();
    piece("wide")->load();
    EXPECT_TRUE(piece("wide")->is_loaded());
    piece("long")->load();
    EXPECT_TRUE(piece("long")->is_loaded());
    // Only start and stop are tried; the piece is not pulled through to its end.
    piece("long")->play_music(0, true);
    EXPECT_TRUE(piece("long")->is_playing());
    piece("long")->stop_music();
    EXPECT_FALSE(piece("long")->is_playing());
}
