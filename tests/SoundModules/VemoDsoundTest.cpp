/*
 * Follows a sound from its definition to a DirectSound buffer: a test puts definitions and audio
 * into dir_, initialise() reads the definitions, and load() then decodes the ogg file. The same
 * path is walked with broken files and with streams that claim too much, where load() must throw
 * and leave the sound without a buffer. Definitions written after initialise() count only once the
 * group is destroyed and initialised again. The seek, tell, read and close callbacks that work
 * over a memory container are tested directly, without an engine.
 */
#include "VemoDsound.h"

#include <cstring>

#include "SoundModules/EngineAudio.h"
#include "VemoContainerFile.h"
#include "VemoDsoundManager.h"
#include "VemoException.h"
#include "VemoRawDataContainer.h"
#include "Platform.h"

using namespace vemo;
using vemo_test::Engine_Audio;

namespace {

// Looks sounds up by name at each use, so the helpers still work after the group has been
// destroyed and read again. A DSound pointer kept from before that must not be used.
class DSound_Resource_Test : public Engine_Audio {
protected:
    DSound* sound(const std::string& name) {
        // The cast is unchecked and relies on this manager making DSound resources. An unknown
        // name throws resource_error, so no null check follows.
        return static_cast<DSound*>(root_->sound_manager()->get_resource(name));
    }
    static auto format_of(DSound* s) {
        using namespace vemo_platform;
        WAVEFORMATEX f{};
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. If the call
        // fails, f stays zeroed and the caller's comparisons report it.
        EXPECT_EQ(s->get_sound_buffer()->GetFormat(&f, sizeof f, nullptr), DS_OK);
        return f;
    }
};

}  // namespace

TEST_F(DSound_Resource_Test, DecodesOggIntoABufferOfItsFormat) {
    sound_file("stereo", "tone1000_stereo44100.ogg");
    sound_file("mono", "tone440_mono22050.ogg");
    initialise();
    DSound* stereo = sound("stereo");
    // initialise() has read only the definition: size and buffer stay empty until load().
    EXPECT_EQ(stereo->get_size(), 0u);
    EXPECT_EQ(stereo->get_sound_buffer(), nullptr);
    stereo->load();
    // Stops the test here on failure, since format_of() goes through the buffer pointer, which is
    // null for an unloaded sound.
    ASSERT_TRUE(stereo->is_loaded());
    // Half a second: 22050 frames of 2 channels at 2 bytes make 88200 bytes.
    EXPECT_EQ(stereo->get_size(), 88200u);
    auto f = format_of(stereo);
    EXPECT_EQ(f.wFormatTag, 1);
    EXPECT_EQ(f.nChannels, 2);
    EXPECT_EQ(f.nSamplesPerSec, 44100u);
    EXPECT_EQ(f.nBlockAlign, 4);
    EXPECT_EQ(f.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(f.wBitsPerSample, 16);

    DSound* mono = sound("mono");
    mono->load();
    // Also half a second: 11025 frames of one 2-byte channel.
    EXPECT_EQ(mono->get_size(), 22050u);
    f = format_of(mono);
    EXPECT_EQ(f.nBlockAlign, 2);
    EXPECT_EQ(f.nAvgBytesPerSec, 44100u);

    // Loading again changes nothing; unloading releases the buffer.
    vemo_platform::IDirectSoundBuffer* buffer = mono->get_sound_buffer();
    mono->load();
    EXPECT_EQ(mono->get_sound_buffer(), buffer);
    mono->unload();
    EXPECT_FALSE(mono->is_loaded());
    EXPECT_EQ(mono->get_sound_buffer(), nullptr);
    // A second unload finds no buffer left to release and must do no harm.
    mono->unload();
    EXPECT_FALSE(mono->is_loaded());
}

TEST_F(DSound_Resource_Test, BadSoundFilesFailWithTheLoadError) {
    vemo_test::write_file(dir_ / "empty.ogg", "");
    vemo_test::write_file(dir_ / "text.ogg", "OggS but nothing after it");
    const std::string whole = vemo_test::read_file(dir_ / "tone1000_stereo44100.ogg");
    vemo_test::write_file(dir_ / "headers_cut.ogg", whole.substr(0, 3000));
    std::string damaged = whole;
    // Overwrites bytes 4500 to 5199 with a fixed pattern, so the damage is the same in each run.
    // The source file must be at least 5200 bytes long for the index to stay in range.
    for (std::size_t i = 4500; i < 5200; ++i) damaged[i] = static_cast<char>(i * 31);
    vemo_test::write_file(dir_ / "damaged.ogg", damaged);
    // The wav is a sound file that the music tests play; here it is refused because load() takes
    // ogg only.
    const std::vector<std::string> files = {"tone440_mono22050.wav", "empty.ogg", "text.ogg", "headers_cut.ogg",
                                            "damaged.ogg"};
    // The index in the name ties each sound to its file, whose name opens the expected message.
    for (std::size_t i = 0; i < files.size(); ++i) sound_file("bad" + std::to_string(i), files[i]);
    initialise();
    for (std::size_t i = 0; i < files.size(); ++i) {
        DSound* s = sound("bad" + std::to_string(i));
        try {
            s->load();
            // ADD_FAILURE does not throw, so the handler below is not entered and the loop goes on
            // with the next file.
            ADD_FAILURE() << files[i] << " loaded";
        } catch (const sound_error& e) {
            EXPECT_EQ(std::string(e.what()), files[i] + " Load ogg sound failed.");
            EXPECT_STREQ(e.get_file(), "src/SoundModules/VemoDsound");
        }
        EXPECT_FALSE(s->is_loaded());
        // Nothing can play it.
        EXPECT_THROW(root_->sound_manager()->sound_instance("bad" + std::to_string(i)), sound_error);
    }
    // A missing file is the provider's error, and the sound stays unloaded.
    sound_file("missing", "nowhere.ogg");
    sound_file("cut", "truncated.ogg");
    // The two definitions above came after initialise(), so the group is dropped and read again to
    // pick them up.
    root_->sound_manager()->destroy_resource_group("audio");
    root_->sound_manager()->initialise_resource_group("audio");
    EXPECT_ANY_THROW(sound("missing")->load());
    EXPECT_FALSE(sound("missing")->is_loaded());
    // A stream cut between its pages holds fewer, whole frames, and plays them.
    sound("cut")->load();
    EXPECT_GT(sound("cut")->get_size(), 0u);
    // The exact length is left open: anything above zero and below 352800 bytes, which is 88200
    // frames of 4 bytes.
    EXPECT_LT(sound("cut")->get_size(), 88200u * 4);
    EXPECT_EQ(sound("cut")->get_size() % 4, 0u);
}

TEST_F(DSound_Resource_Test, DefinitionFileReading) {
    vemo_test::write_file(dir_ / "two.sound",
                          "<Sounds><Sound Name=\"first\" Soundfile=\"a.ogg\"/>"
                          "<Sound Name=\"second\" Soundfile=\"tone440_mono22050.ogg\"/></Sounds>");
    vemo_test::write_file(dir_ / "noname.sound", "<Sound Soundfile=\"tone440_mono22050.ogg\"/>");
    initialise();
    // The last element of a file is the sound; a nameless one is named "".
    EXPECT_EQ(sound("second")->get_filename(), "tone440_mono22050.ogg");
    EXPECT_EQ(sound("second")->get_resource_group(), "audio");
    // "first" was read from the same file but is not registered, so even asking for it throws.
    EXPECT_THROW(sound("first"), resource_error);
    EXPECT_EQ(sound("")->get_filename(), "tone440_mono22050.ogg");
    // A file without a "Sound" element builds nothing: the manager's error.
    vemo_test::write_file(dir_ / "none.sound", "<Other/>");
    // Reading the group again brings in none.sound, and the error comes out of
    // initialise_resource_group() itself.
    root_->sound_manager()->destroy_resource_group("audio");
    try {
        root_->sound_manager()->initialise_resource_group("audio");
        ADD_FAILURE();
    } catch (const resource_error& e) {
        EXPECT_EQ(std::string(e.what()), "none.sound audio create_resource_impl is file failed. ");
    }
}

TEST(DSound_Callbacks, ReadSeekTellCloseOverAContainer) {
    Raw_Data_Container data;
    unsigned char* bytes = new unsigned char[100];
    // Each byte holds its own offset, so a value read back tells where it came from.
    for (int i = 0; i < 100; ++i) bytes[i] = static_cast<unsigned char>(i);
    data.set_data(bytes);
    data.set_size(100);
    Container_File* cursor = new Container_File(&data);

    // The rows share one cursor and run in order, so those with whence 1 depend on the row before:
    // 40 + 10 gives 50, then 50 - 60 is held at 0.
    struct Seek { std::int64_t offset; int whence; long at; };
    const Seek seeks[] = {
        {0, 2, 100},                   // from the end with 0: the file size
        {-5, 0, 0},                    // before the start: 0
        {500, 0, 100},                 // past the end: the file size
        {40, 0, 40},
        {10, 1, 50},                   // from the current position
        {-60, 1, 0},
        {30, 2, 70},                   // from the end, counted back
        {(std::int64_t(7) << 32) + 20, 0, 20},  // only the low 32 bits count
    };
    for (const Seek& s : seeks) {
        // Clamped seeks also return 0; only the position told afterwards shows the clamping.
        EXPECT_EQ(DSound::ogg_seek(cursor, s.offset, s.whence), 0);
        EXPECT_EQ(DSound::ogg_tell(cursor), s.at) << s.offset << " " << s.whence;
    }

    unsigned char out[64] = {};
    DSound::ogg_seek(cursor, 94, 0);
    // 40 bytes are asked for and 6 are copied: 6 / 4 gives one whole item, yet the two bytes left
    // over are copied too and the cursor moves to the end.
    EXPECT_EQ(DSound::ogg_read(out, 4, 10, cursor), 1u);  // 6 bytes left: one whole item
    EXPECT_EQ(out[0], 94);
    EXPECT_EQ(out[5], 99);
    EXPECT_EQ(DSound::ogg_tell(cursor), 100);
    EXPECT_EQ(DSound::ogg_read(out, 1, 10, cursor), 0u);
    DSound::ogg_seek(cursor, 0, 0);
    // Five items of 3 bytes fill out[0] to out[14].
    EXPECT_EQ(DSound::ogg_read(out, 3, 5, cursor), 5u);
    EXPECT_EQ(out[14], 14);

    EXPECT_EQ(DSound::ogg_read(out, 1, 1, nullptr), 0u);
    EXPECT_EQ(DSound::ogg_seek(nullptr, 0, 0), -1);
    EXPECT_EQ(DSound::ogg_tell(nullptr), -1);
    EXPECT_EQ(DSound::ogg_close(nullptr), -1);
    EXPECT_EQ(DSound::ogg_close(cursor), 0);  // deletes the cursor
}

// A stream's claimed length is checked whole against the limit before
// anything is decoded: 2^32 + 88200 frames (which cut to 32 bits is the
// stream's true length) and 2^26 stereo frames (256 MB) fail; so do 255
// channels, which DirectSound buffers cannot hold.
TEST_F(DSound_Resource_Test, ClaimsPastTheLimitFailAndNeverWrap) {
    const std::vector<std::string> files = {"claims_2e32_frames.ogg", "claims_2e26_frames.ogg",
                                            "claims_255_channels.ogg"};
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The file must lie in dir_, beside its definition, before load() looks for it. copy_file
        // throws if the source is missing.
        std::filesystem::copy_file(std::filesystem::path(VEMO_TEST_DATA_DIR) / "hostile" / files[i], dir_ / files[i]);
        sound_file("claim" + std::to_string(i), files[i]);
    }
    initialise();
    for (std::size_t i = 0; i < files.size(); ++i) {
        DSound* s = sound("claim" + std::to_string(i));
        try {
            s->load();
            // The size is printed because a length that had wrapped to 32 bits would show up as a
            // small, plausible number.
            ADD_FAILURE() << files[i] << " loaded, " << s->get_size() << " bytes";
        } catch (const sound_error& e) {
            EXPECT_EQ(std::string(e.what()), files[i] + " Load ogg sound failed.");
        }
        EXPECT_FALSE(s->is_loaded());
        EXPECT_EQ(s->get_sound_buffer(), nullptr);
    }
}
