#include "fmod/Fmod.h"
#include "fmod/FmodDecode.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/AudioFixture.h"
#include "platform/AudioProbe.h"

using namespace vemo_platform;
using namespace audio_probe;

namespace {

std::vector<char> read_file(const std::string& name) {
    std::vector<char> v;
    std::FILE* f = std::fopen((std::string(VEMO_TEST_DATA_DIR) + "/audio/" + name).c_str(), "rb");
    if (!f) return v;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) v.insert(v.end(), buf, buf + n);
    std::fclose(f);
    return v;
}

// A four-channel ProTracker module: one looping 32-byte square-wave sample,
// struck once on channel 1 at period 428 (8287 Hz, so a tone near 259 Hz).
std::vector<char> tiny_mod() {
    std::vector<char> m(20, 0);
    std::memcpy(m.data(), "square", 6);
    for (int s = 0; s < 31; ++s) {
        char h[30] = {};
        if (s == 0) {
            h[22] = 0;
            h[23] = 16;  // length in words
            h[25] = 64;  // volume
            h[29] = 16;  // loop length in words: the whole sample loops
        }
        m.insert(m.end(), h, h + 30);
    }
    m.push_back(1);    // song length
    m.push_back(127);  // restart
    std::vector<char> order(128, 0);
    m.insert(m.end(), order.begin(), order.end());
    for (char c : std::string("M.K.")) m.push_back(c);
    std::vector<char> pattern(64 * 4 * 4, 0);
    pattern[0] = static_cast<char>(428 >> 8);
    pattern[1] = static_cast<char>(428 & 0xFF);
    pattern[2] = 0x10;  // sample 1
    m.insert(m.end(), pattern.begin(), pattern.end());
    for (int i = 0; i < 32; ++i) m.push_back(static_cast<char>(i < 16 ? 100 : -100));
    return m;
}

class Fmod_Test : public Manual_Audio {
protected:
    void SetUp() override {
        Manual_Audio::SetUp();
        ASSERT_EQ(FSOUND_Init(44100, 32, 0), 1);
    }
    void TearDown() override {
        FSOUND_Close();
        Manual_Audio::TearDown();
    }
    static FSOUND_SAMPLE* load(int index, const std::vector<char>& bytes) {
        return FSOUND_Sample_Load(index, bytes.data(), FSOUND_LOADMEMORY, 0, static_cast<int>(bytes.size()));
    }
};

}  // namespace

TEST_F(Fmod_Test, DecodesOggAndWavFromMemoryAtTheirPitch) {
    for (const char* file : {"tone440_mono22050.ogg", "tone440_mono22050.wav"}) {
        auto bytes = read_file(file);
        ASSERT_FALSE(bytes.empty()) << file;
        FSOUND_SAMPLE* s = load(0, bytes);
        ASSERT_NE(s, nullptr) << file;
        EXPECT_EQ(FSOUND_Sample_GetLength(s), 11025u) << file;
        int rate = 0;
        FSOUND_Sample_GetDefaults(s, &rate, nullptr, nullptr, nullptr);
        EXPECT_EQ(rate, 22050);
        EXPECT_EQ(FSOUND_PlaySound(0, s), 0);
        auto left = channel(pull(22050), 0);  // half a second at 44100
        EXPECT_NEAR(zero_crossings(left), 440, 6) << file;
        EXPECT_GT(tone_amplitude(left, 440, 44100), 10000) << file;
        EXPECT_FALSE(FSOUND_IsPlaying(0));
        FSOUND_Sample_Free(s);
    }
}

TEST_F(Fmod_Test, DecodesMp3) {
    FSOUND_SAMPLE* s = load(0, read_file("tone440_mono22050.mp3"));
    ASSERT_NE(s, nullptr) << FSOUND_GetError();
    // The encoder's delay and padding are taken off (gapless decoding).
    EXPECT_NEAR(FSOUND_Sample_GetLength(s), 11025, 1200);
    FSOUND_PlaySound(0, s);
    auto left = channel(pull(20000), 0, 1000);
    EXPECT_NEAR(zero_crossings(left), 2 * 440.0 * 19000 / 44100, 6);
    EXPECT_GT(tone_amplitude(left, 440, 44100), 10000);
}

TEST_F(Fmod_Test, StereoOggKeepsBothSides) {
    FSOUND_SAMPLE* s = load(FSOUND_FREE, read_file("tone1000_stereo44100.ogg"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(FSOUND_Sample_GetLength(s), 22050u);
    EXPECT_TRUE(FSOUND_Sample_GetMode(s) & FSOUND_STEREO);
    FSOUND_PlaySound(3, s);
    auto out = pull(22050);
    EXPECT_NEAR(zero_crossings(channel(out, 0)), 1000, 6);
    EXPECT_NEAR(zero_crossings(channel(out, 1)), 500, 6);
}

TEST_F(Fmod_Test, RendersATrackerModule) {
    auto mod = tiny_mod();
    FSOUND_SAMPLE* s = load(1, mod);
    ASSERT_NE(s, nullptr) << FSOUND_GetError();
    // 64 rows at speed 6 and 125 BPM: 7.68 seconds.
    EXPECT_NEAR(FSOUND_Sample_GetLength(s) / 44100.0, 7.68, 0.1);
    FSOUND_PlaySound(1, s);
    auto left = channel(pull(44100), 0);
    EXPECT_NEAR(zero_crossings(left), 2 * 259.0, 20);
}

TEST_F(Fmod_Test, VolumeLoopPauseAndStop) {
    // One period of a 441 Hz wave at 44100 Hz, in a WAV image.
    auto wav = read_file("tone440_mono22050.wav");
    FSOUND_SAMPLE* s = load(2, wav);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(FSOUND_SetLoopMode(5, FSOUND_LOOP_NORMAL));
    ASSERT_TRUE(FSOUND_SetVolume(5, 127));
    ASSERT_EQ(FSOUND_PlaySound(5, s), 5);
    EXPECT_EQ(FSOUND_GetVolume(5), 127);
    // Past the sample's end it keeps going.
    auto out = channel(pull(44100 + 11025), 0, 44100);
    EXPECT_NEAR(tone_amplitude(out, 440, 44100), 16000 * 127 / 255.0, 300);
    EXPECT_TRUE(FSOUND_IsPlaying(5));
    FSOUND_SetPaused(5, 1);
    pull(Mixer::ramp_frames);
    const unsigned at = FSOUND_GetCurrentPosition(5);
    EXPECT_EQ(peak(channel(pull(1000), 0)), 0);
    EXPECT_EQ(FSOUND_GetCurrentPosition(5), at);
    EXPECT_TRUE(FSOUND_IsPlaying(5));
    FSOUND_SetPaused(5, 0);
    EXPECT_GT(peak(channel(pull(1000), 0)), 4000);
    FSOUND_StopSound(5);
    EXPECT_FALSE(FSOUND_IsPlaying(5));
    pull(Mixer::ramp_frames);
    EXPECT_EQ(peak(channel(pull(1000), 0)), 0);
}

TEST_F(Fmod_Test, RejectsCorruptFilesAndBadChannels) {
    std::vector<char> junk(3000);
    for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<char>((i * 7919) % 251);
    auto ogg = read_file("tone1000_stereo44100.ogg");
    std::vector<char> bad_ogg(ogg.begin(), ogg.begin() + 30);  // header cut short
    std::vector<char> empty_wav = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    for (const auto* bytes : {&junk, &bad_ogg, &empty_wav}) {
        EXPECT_EQ(load(0, *bytes), nullptr);
        EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_FILE_FORMAT);
    }
    // A file cut in the middle plays what it holds.
    FSOUND_SAMPLE* part = load(0, read_file("truncated.ogg"));
    ASSERT_NE(part, nullptr);
    EXPECT_GT(FSOUND_Sample_GetLength(part), 0u);
    EXPECT_LT(FSOUND_Sample_GetLength(part), 88200u);

    EXPECT_EQ(FSOUND_PlaySound(32, part), -1);
    EXPECT_EQ(FSOUND_PlaySound(0, nullptr), -1);
    EXPECT_FALSE(FSOUND_IsPlaying(40));
    EXPECT_FALSE(FSOUND_SetVolume(-7, 10));
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, part), 0);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, part), 1);
    // Freeing a playing sample stops it.
    FSOUND_Sample_Free(part);
    EXPECT_FALSE(FSOUND_IsPlaying(0));
    EXPECT_EQ(FSOUND_LOADMEMORY, 0x8000u);
    EXPECT_EQ(FSOUND_LOOP_NORMAL, 2u);
    EXPECT_EQ(FSOUND_LOOP_OFF, 1u);
}

namespace {

std::vector<char> hostile_file(const std::string& name) {
    std::vector<char> v;
    std::FILE* f = std::fopen((std::string(VEMO_TEST_DATA_DIR) + "/hostile/" + name).c_str(), "rb");
    if (!f) return v;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) v.insert(v.end(), buf, buf + n);
    std::fclose(f);
    return v;
}

}  // namespace

// A stream's claimed length and channel count size nothing: 255 channels
// claiming 2^28 - 1 frames (137 GB of samples) decode to what the stream
// holds, mixed down to mono.
TEST_F(Fmod_Test, AStreamClaimingMoreThanItHoldsDecodesWhatItHolds) {
    const auto bytes = hostile_file("claims_255_channels.ogg");
    ASSERT_FALSE(bytes.empty());
    FSOUND_SAMPLE* s = load(0, bytes);
    ASSERT_NE(s, nullptr) << FSOUND_GetError();
    EXPECT_GE(FSOUND_Sample_GetLength(s), 300000u);
    EXPECT_LT(FSOUND_Sample_GetLength(s), 300000u + 4096);
    EXPECT_TRUE(FSOUND_Sample_GetMode(s) & FSOUND_MONO);
    FSOUND_Sample_Free(s);
}

// A sound that decodes to more than the limit is refused, not cut off: more
// stereo than the limit, or 255 channels whose mono mix would fit but whose
// decoding alone passes the limit on work.
TEST_F(Fmod_Test, ASoundLongerThanTheLimitIsRefused) {
    for (const char* file : {"longer_than_limit.ogg", "many_channels_over_limit.ogg"}) {
        const auto bytes = hostile_file(file);
        ASSERT_FALSE(bytes.empty()) << file;
        EXPECT_EQ(load(0, bytes), nullptr) << file;
        EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_FILE_FORMAT) << file;
    }
}

// A module plays once through, and no longer than the documented bound: this
// one's single pass would last 85 minutes.
TEST_F(Fmod_Test, AModuleRendersAtMostItsBound) {
    FSOUND_SAMPLE* s = load(0, hostile_file("slow_module.mod"));
    ASSERT_NE(s, nullptr) << FSOUND_GetError();
    EXPECT_NEAR(FSOUND_Sample_GetLength(s) / 44100.0, module_seconds_limit, 0.1);
    FSOUND_Sample_Free(s);
}

// Every 8-bit value becomes (value - 128) * 256, the negative ones included.
TEST(Fmod_Decode, EightBitWavSpansTheSixteenBitRange) {
    const auto bytes = hostile_file("eight_bit.wav");
    Decoded_Sound decoded;
    std::string why;
    ASSERT_TRUE(decode_sound_file(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), decoded, why))
        << why;
    ASSERT_EQ(decoded.pcm->samples.size(), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(decoded.pcm->samples[static_cast<std::size_t>(i)], (i - 128) * 256) << i;
}
