#include "fmod/Fmod.h"
#include "fmod/FmodDecode.h"
#include "fmod/FmodStream.h"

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
// claiming 2^28 - 1 frames (137 GB of samples) stream, mixed down to mono,
// and once played through the sample's length is what the stream holds.
TEST_F(Fmod_Test, AStreamClaimingMoreThanItHoldsDecodesWhatItHolds) {
    const auto bytes = hostile_file("claims_255_channels.ogg");
    ASSERT_FALSE(bytes.empty());
    FSOUND_SAMPLE* s = load(0, bytes);
    ASSERT_NE(s, nullptr) << FSOUND_GetError();
    EXPECT_TRUE(FSOUND_Sample_GetMode(s) & FSOUND_MONO);
    ASSERT_EQ(FSOUND_PlaySound(0, s), 0);
    // 300000 frames at 8000 Hz take 1653750 frames at 44100.
    for (int pulled = 0; pulled < 1700000 && FSOUND_IsPlaying(0); pulled += 32768) {
        stream_wait_filled();
        pull(32768);
    }
    EXPECT_FALSE(FSOUND_IsPlaying(0));
    EXPECT_GE(FSOUND_Sample_GetLength(s), 300000u);
    EXPECT_LT(FSOUND_Sample_GetLength(s), 300000u + 4096);
    FSOUND_Sample_Free(s);
}

// What was once refused for its decoded size streams now: 17 million frames
// of stereo (68 MB decoded) and 255 channels of 600000 frames (306 MB before
// the mix down) load with their length and only their head decoded.
TEST_F(Fmod_Test, ASoundLongerThanWholeDecodingStreams) {
    struct Case {
        const char* file;
        unsigned int frames;
        unsigned int mode;
    };
    for (const Case& c : {Case{"longer_than_limit.ogg", 17000000u, FSOUND_STEREO},
                          Case{"many_channels_over_limit.ogg", 600000u, FSOUND_MONO}}) {
        const auto bytes = hostile_file(c.file);
        ASSERT_FALSE(bytes.empty()) << c.file;
        FSOUND_SAMPLE* s = load(0, bytes);
        ASSERT_NE(s, nullptr) << c.file;
        EXPECT_EQ(FSOUND_Sample_GetLength(s), c.frames) << c.file;
        EXPECT_TRUE(FSOUND_Sample_GetMode(s) & c.mode) << c.file;
        FSOUND_Sample_Free(s);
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

// --- Sounds decoded as they play ---

namespace {

// 300000 frames of 1000 Hz (left) and 500 Hz (right) at 44100 Hz, streamed
// since it passes whole_sound_frames; one mono WAV of distinct samples.
std::vector<char> long_wav(int frames) {
    std::vector<char> w(44, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) w[at + i] = static_cast<char>(v >> (8 * i));
    };
    std::memcpy(w.data(), "RIFF", 4);
    std::memcpy(w.data() + 8, "WAVEfmt ", 8);
    put32(16, 16);
    w[20] = 1;  // PCM
    w[22] = 1;  // mono
    put32(24, 44100);
    put32(28, 88200);
    w[32] = 2;
    w[34] = 16;
    std::memcpy(w.data() + 36, "data", 4);
    put32(40, static_cast<std::uint32_t>(frames) * 2);
    for (int f = 0; f < frames; ++f) {
        const auto v = static_cast<std::int16_t>((f * 7919) % 60000 - 30000);
        w.push_back(static_cast<char>(v & 0xFF));
        w.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    return w;
}

struct Stream_Case {
    std::string name;
    std::vector<char> bytes;
};

std::vector<Stream_Case> stream_cases() {
    std::vector<Stream_Case> cases;
    cases.push_back({"ogg", read_file("long_tone_stereo44100.ogg")});
    cases.push_back({"mp3", read_file("long_tone_stereo44100.mp3")});
    cases.push_back({"wav", long_wav(270000)});
    cases.push_back({"module", tiny_mod()});
    // Damaged files end where their readable data does, streamed as whole.
    std::vector<char> cut = cases[0].bytes;
    cut.resize(cut.size() * 95 / 100);
    cases.push_back({"ogg cut short", cut});
    std::vector<char> holed = cases[0].bytes;
    for (std::size_t i = holed.size() * 93 / 100; i < holed.size() * 93 / 100 + 500; ++i) holed[i] = static_cast<char>(i * 31);
    cases.push_back({"ogg with a hole", holed});
    std::vector<char> mp3_cut = cases[1].bytes;
    mp3_cut.resize(mp3_cut.size() * 9 / 10);
    cases.push_back({"mp3 cut short", mp3_cut});
    return cases;
}

// The whole sound as decoded at once, in the mixer's stereo.
std::vector<std::int16_t> whole_stereo(const std::vector<char>& bytes) {
    Decoded_Sound d;
    std::string why;
    if (!decode_sound_file(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d, why)) return {};
    if (d.pcm->channels == 2) return d.pcm->samples;
    std::vector<std::int16_t> out;
    for (std::int16_t v : d.pcm->samples) {
        out.push_back(v);
        out.push_back(v);
    }
    return out;
}

class Fmod_Stream_Test : public Fmod_Test {
protected:
    // Pulls as a device would, but never faster than the decoder fills.
    static std::vector<std::int16_t> pull_streamed(std::size_t frames) {
        std::vector<std::int16_t> out;
        while (frames > 0) {
            const int n = static_cast<int>(std::min<std::size_t>(frames, 32768));
            stream_wait_filled();
            auto part = pull(n);
            out.insert(out.end(), part.begin(), part.end());
            frames -= static_cast<std::size_t>(n);
        }
        return out;
    }
    // The first difference of got from want over count frames from want_from, or -1.
    static long first_difference(const std::vector<std::int16_t>& got, std::size_t got_from,
                                 const std::vector<std::int16_t>& want, std::size_t want_from, std::size_t count) {
        for (std::size_t f = 0; f < count; ++f) {
            for (std::size_t c = 0; c < 2; ++c) {
                if (got[2 * (got_from + f) + c] != want[2 * (want_from + f) + c]) return static_cast<long>(f);
            }
        }
        return -1;
    }
};

}  // namespace

// Played through once, a streamed sample gives exactly the whole decoding's
// samples, ends after its last frame and reports that length.
TEST_F(Fmod_Stream_Test, StreamedAndWholeDecodingGiveTheSameSamples) {
    for (const Stream_Case& c : stream_cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const auto want = whole_stereo(c.bytes);
        const std::size_t frames = want.size() / 2;
        ASSERT_GT(frames, whole_sound_frames);
        FSOUND_SAMPLE* s = load(4, c.bytes);
        ASSERT_NE(s, nullptr) << FSOUND_GetError();
        ASSERT_EQ(FSOUND_PlaySound(4, s), 4);
        const auto got = pull_streamed(frames + 1000);
        EXPECT_EQ(first_difference(got, 0, want, 0, frames), -1);
        EXPECT_EQ(peak(channel(got, 0, frames)), 0) << "silence after the end";
        EXPECT_FALSE(FSOUND_IsPlaying(4));
        EXPECT_EQ(FSOUND_Sample_GetLength(s), frames);
        FSOUND_Sample_Free(s);
    }
}

// Looping goes from the last frame straight to the first, every time round;
// the position runs over the whole sound and starts again at the loop.
TEST_F(Fmod_Stream_Test, LoopsAreSampleExactAndPositionsRunOverTheWholeSound) {
    for (const Stream_Case& c : stream_cases()) {
        if (c.name != "ogg" && c.name != "mp3") continue;
        SCOPED_TRACE(c.name);
        const auto want = whole_stereo(c.bytes);
        const std::size_t frames = want.size() / 2;
        FSOUND_SAMPLE* s = load(0, c.bytes);
        ASSERT_NE(s, nullptr);
        // A well-formed file declares its exact length before it is played.
        EXPECT_EQ(FSOUND_Sample_GetLength(s), frames);
        FSOUND_SetLoopMode(7, FSOUND_LOOP_NORMAL);
        ASSERT_EQ(FSOUND_PlaySound(7, s), 7);
        auto got = pull_streamed(whole_sound_frames + 5000);
        EXPECT_EQ(FSOUND_GetCurrentPosition(7), whole_sound_frames + 5000);
        auto rest = pull_streamed(2 * frames + 3000 - got.size() / 2);
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(first_difference(got, 0, want, 0, frames), -1);
        EXPECT_EQ(first_difference(got, frames, want, 0, frames), -1) << "the second time round";
        EXPECT_EQ(first_difference(got, 2 * frames, want, 0, 3000), -1) << "the third";
        EXPECT_EQ(FSOUND_GetCurrentPosition(7), 3000u);
        EXPECT_TRUE(FSOUND_IsPlaying(7));
        // Turned off before the end, the loop ends the sound there.
        pull_streamed(frames - 3000 - 2000);
        FSOUND_SetLoopMode(7, FSOUND_LOOP_OFF);
        got = pull_streamed(3000);
        EXPECT_EQ(first_difference(got, 0, want, frames - 2000, 2000), -1);
        EXPECT_EQ(peak(channel(got, 0, 2000)), 0);
        EXPECT_FALSE(FSOUND_IsPlaying(7));
        FSOUND_Sample_Free(s);
    }
}

// Stopped past its head, a stream starts again from its first frame, and its
// decoder from the end of the head; two channels play one sample apart;
// pausing keeps the place; freeing the sample while both play silences them.
TEST_F(Fmod_Stream_Test, StopPauseTwoChannelsAndFreeWhilePlaying) {
    const auto bytes = read_file("long_tone_stereo44100.ogg");
    const auto want = whole_stereo(bytes);
    FSOUND_SAMPLE* s = load(FSOUND_FREE, bytes);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(FSOUND_PlaySound(0, s), 0);
    pull_streamed(whole_sound_frames + 20000);
    FSOUND_StopSound(0);
    EXPECT_FALSE(FSOUND_IsPlaying(0));
    EXPECT_EQ(FSOUND_GetCurrentPosition(0), 0u);
    pull(Mixer::ramp_frames);
    ASSERT_EQ(FSOUND_PlaySound(0, s), 0);
    auto got = pull_streamed(whole_sound_frames + 30000);
    EXPECT_EQ(first_difference(got, 0, want, 0, whole_sound_frames + 30000), -1);

    // A second channel with the same sample, later: each has its own place.
    ASSERT_EQ(FSOUND_PlaySound(1, s), 1);
    pull_streamed(1000);
    EXPECT_EQ(FSOUND_GetCurrentPosition(0), whole_sound_frames + 31000);
    EXPECT_EQ(FSOUND_GetCurrentPosition(1), 1000u);
    FSOUND_SetPaused(0, 1);
    pull_streamed(5000);
    EXPECT_EQ(FSOUND_GetCurrentPosition(0), whole_sound_frames + 31000);
    EXPECT_EQ(FSOUND_GetCurrentPosition(1), 6000u);

    FSOUND_SetPaused(0, 0);
    pull_streamed(2000);
    FSOUND_Sample_Free(s);
    EXPECT_FALSE(FSOUND_IsPlaying(0));
    EXPECT_FALSE(FSOUND_IsPlaying(1));
    pull(Mixer::ramp_frames);
    EXPECT_EQ(peak(channel(pull_streamed(1000), 0)), 0);
}
