/*
 * Checks a software mixer by its output samples, with no audio device involved. Each test builds a
 * Mixer at 44100 Hz, wraps generated samples as a voice, starts it and pulls interleaved stereo
 * frames. Pulling is what moves time forward: successive calls continue the same stream, so a test
 * changes gain, pause or position between two pulls and looks at what follows. Exact comparisons
 * serve where source and output rates match; resampled tones are judged by pitch and amplitude
 * within a tolerance.
 */
#include "mixer/Mixer.h"

#include <gtest/gtest.h>

#include "platform/AudioProbe.h"

using namespace vemo_platform;
using namespace audio_probe;

namespace {

Pcm_Ptr pcm(std::vector<std::int16_t> samples, int channels) {
    auto p = std::make_shared<Pcm_Data>();
    p->samples = std::move(samples);
    p->channels = channels;
    return p;
}

// Returns two samples per frame, left at 2 * f and right at 2 * f + 1. The voices advance even
// when the caller drops the result.
std::vector<std::int16_t> pull(Mixer& m, int frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    m.mix(out.data(), frames);
    return out;
}

}  // namespace

TEST(Mixer, SameRateMonoPassesThroughToBothSides) {
    Mixer m(44100);
    auto tone = sine(441, 44100, 1000, 12000);
    int v = m.add_voice(pcm(tone, 1), 44100);
    m.play(v, false);
    auto out = pull(m, 1200);
    for (int f = 0; f < 1000; ++f) {
        ASSERT_EQ(out[2 * f], tone[f]) << f;
        ASSERT_EQ(out[2 * f + 1], tone[f]) << f;
    }
    // A one-shot comes out once, then silence, and it is no longer playing.
    for (int f = 1000; f < 1200; ++f) ASSERT_EQ(out[2 * f], 0);
    EXPECT_FALSE(m.is_playing(v));
    EXPECT_EQ(m.position(v), 0u);
}

TEST(Mixer, ResampledToneKeepsItsPitch) {
    struct Case { int rate; double freq; };
    for (Case c : {Case{22050, 1000.0}, Case{11025, 440.0}, Case{48000, 3000.0}, Case{8000, 250.0}}) {
        Mixer m(44100);
        int v = m.add_voice(pcm(sine(c.freq, c.rate, c.rate, 10000), 1), c.rate);
        m.play(v, true);
        // One second of output, so 1000 Hz should give about 2000 crossings. The source also lasts
        // one second and holds whole periods, so looping it adds no jump.
        auto left = channel(pull(m, 44100), 0);
        // Two zero crossings per period over one second.
        EXPECT_NEAR(zero_crossings(left), 2 * c.freq, 4) << c.rate;
        EXPECT_NEAR(tone_amplitude(left, c.freq, 44100), 10000, 300) << c.rate;
        // A frequency absent from the source must stay nearly silent, which bounds the distortion
        // resampling may add.
        EXPECT_LT(tone_amplitude(left, c.freq * 1.5, 44100), 200) << c.rate;
    }
}

TEST(Mixer, StereoSourceKeepsItsSides) {
    std::vector<std::int16_t> s;
    for (int f = 0; f < 100; ++f) {
        s.push_back(1000);
        s.push_back(-2000);
    }
    Mixer m(44100);
    int v = m.add_voice(pcm(s, 2), 44100);
    m.play(v, false);
    auto out = pull(m, 100);
    EXPECT_EQ(out[0], 1000);
    EXPECT_EQ(out[1], -2000);
    EXPECT_EQ(out[198], 1000);
    EXPECT_EQ(out[199], -2000);
}

TEST(Mixer, LoopRepeatsSeamlessly) {
    // 100 frames holding exactly one period: the loop joins without a seam.
    auto period = sine(441, 44100, 100, 8000);
    Mixer m(44100);
    int v = m.add_voice(pcm(period, 1), 44100);
    m.play(v, true);
    auto left = channel(pull(m, 1000), 0);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(left[i], period[i % 100]) << i;
    EXPECT_TRUE(m.is_playing(v));
    // The steepest step of a sine is amplitude * 2 * pi * freq / rate, here about 503; the 2
    // allows for rounding to integers.
    EXPECT_LT(largest_step(left), 8000 * 2 * pi * 441 / 44100 + 2);
}

TEST(Mixer, StopFadesWithoutClickThenIsSilent) {
    Mixer m(44100);
    int v = m.add_voice(pcm(sine(1000, 44100, 44100, 20000), 1), 44100);
    m.play(v, true);
    auto before = channel(pull(m, 1011), 0);  // stop near a peak of the wave
    m.stop(v);
    EXPECT_FALSE(m.is_playing(v));
    auto after = channel(pull(m, 500), 0);
    // Joined so that the step between the last sample before the stop and the first one after it
    // is measured too.
    std::vector<double> joined = before;
    joined.insert(joined.end(), after.begin(), after.end());
    const double tone_step = 20000 * 2 * pi * 1000 / 44100;
    EXPECT_LT(largest_step(joined), tone_step * 1.1);
    for (std::size_t i = Mixer::ramp_frames; i < after.size(); ++i) ASSERT_EQ(after[i], 0) << i;
    EXPECT_EQ(m.audible_voices(), 0);
}

TEST(Mixer, GainChangesRampAndScale) {
    Mixer m(44100);
    int v = m.add_voice(pcm(std::vector<std::int16_t>(10000, 10000), 1), 44100);
    m.play(v, true);
    pull(m, 10);
    m.set_gain(v, 0.5f, 0.25f);
    auto out = pull(m, 200);
    auto l = channel(out, 0);
    auto r = channel(out, 1);
    // The left side falls from 10000 to 5000; spread over ramp_frames, no single step may exceed
    // its share plus rounding.
    EXPECT_LT(largest_step(l), 5000.0 / Mixer::ramp_frames + 2);
    EXPECT_EQ(l.back(), 5000);
    EXPECT_EQ(r.back(), 2500);
}

TEST(Mixer, MasterGainScalesEverythingAndVoicesSum) {
    Mixer m(44100);
    int a = m.add_voice(pcm(std::vector<std::int16_t>(5000, 3000), 1), 44100);
    int b = m.add_voice(pcm(std::vector<std::int16_t>(5000, 1000), 1), 44100);
    m.play(a, false);
    m.play(b, false);
    EXPECT_EQ(pull(m, 1)[0], 4000);
    m.set_master_gain(0.5f);
    auto out = pull(m, 100);
    // (3000 + 1000) * 0.5. Only the last frame is read, which leaves the gain change time to
    // settle.
    EXPECT_EQ(out[2 * 99], 2000);
    // Sums beyond the 16-bit range are clipped, not wrapped.
    m.set_master_gain(20.0f);
    out = pull(m, 100);
    EXPECT_EQ(out[2 * 99], 32767);
}

TEST(Mixer, PauseHoldsThePositionAndPositionCanBeSet) {
    Mixer m(44100);
    int v = m.add_voice(pcm(std::vector<std::int16_t>(1000, 100), 1), 44100);
    m.play(v, false);
    pull(m, 300);
    m.set_paused(v, true);
    pull(m, 300);
    EXPECT_EQ(m.position(v), 300u);
    EXPECT_TRUE(m.is_playing(v));
    m.set_paused(v, false);
    pull(m, 100);
    EXPECT_EQ(m.position(v), 400u);
    // Ten of the 1000 frames remain, so pulling 20 runs past the end.
    m.set_position(v, 990);
    pull(m, 20);
    EXPECT_FALSE(m.is_playing(v));
    // A removed voice is silent at once (after its fade) and its id is gone.
    m.play(v, true);
    m.remove_voice(v);
    EXPECT_FALSE(m.has_voice(v));
    // Lets the fade of the removed voice run out before silence is checked.
    pull(m, Mixer::ramp_frames + 1);
    EXPECT_EQ(pull(m, 1)[0], 0);
}
