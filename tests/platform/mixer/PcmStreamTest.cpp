#include "mixer/PcmStream.h"

#include <gtest/gtest.h>

#include <vector>

#include "mixer/Mixer.h"

using namespace vemo_platform;

namespace {

// A mono sound whose frame n is n + 1, so every output sample tells which
// frame it came from (0 is silence).
constexpr std::uint32_t head_frames = 10;
constexpr std::uint32_t block_frames = 4;

std::int16_t value(std::uint64_t frame) { return static_cast<std::int16_t>(frame + 1); }

// The test plays the decoder: it writes blocks of the sound by hand.
class Pcm_Stream_Test : public ::testing::Test {
protected:
    void SetUp() override {
        auto head = std::make_shared<Pcm_Data>();
        head->channels = 1;
        for (std::uint32_t f = 0; f < head_frames; ++f) head->samples.push_back(value(f));
        stream_ = std::make_shared<Pcm_Stream>(head, block_frames, 3);
        voice_ = mixer_.add_voice(nullptr, 0);
        mixer_.set_stream(voice_, stream_, 44100);
    }

    // Publishes the frames from `start` of a sound `length` long, for the current request.
    bool produce(std::uint64_t start, std::uint32_t frames, bool last) {
        std::int16_t* block = stream_->block_to_fill();
        if (!block) return false;
        for (std::uint32_t f = 0; f < frames; ++f) block[f] = value(start + f);
        stream_->publish(start, frames, last, stream_->request().epoch);
        return true;
    }

    std::vector<std::int16_t> pull(int frames) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
        mixer_.mix(out.data(), frames);
        std::vector<std::int16_t> left;
        for (int f = 0; f < frames; ++f) left.push_back(out[2 * static_cast<std::size_t>(f)]);
        return left;
    }

    static std::vector<std::int16_t> frames(std::uint64_t from, std::uint64_t to) {
        std::vector<std::int16_t> v;
        for (std::uint64_t f = from; f < to; ++f) v.push_back(value(f));
        return v;
    }

    Mixer mixer_{44100};
    Stream_Ptr stream_;
    int voice_ = -1;
};

}  // namespace

// Head, then the blocks in order, then an empty last block: the voice ends
// after frame 17 and the ring goes on after the head.
TEST_F(Pcm_Stream_Test, PlaysHeadThenBlocksAndEndsWhereTheLastBlockSays) {
    EXPECT_EQ(stream_->request().from, head_frames);
    ASSERT_TRUE(produce(10, 4, false));
    ASSERT_TRUE(produce(14, 4, false));
    ASSERT_TRUE(produce(18, 0, true));
    EXPECT_FALSE(produce(10, 4, false)) << "three blocks fill the ring";
    mixer_.play(voice_, false);
    auto out = pull(20);
    std::vector<std::int16_t> want = frames(0, 18);
    want.resize(20, 0);
    EXPECT_EQ(out, want);
    EXPECT_FALSE(mixer_.is_playing(voice_));
    EXPECT_EQ(stream_->end(), 18u);
    EXPECT_EQ(mixer_.position(voice_), 0u);
    // Every block was let go: the ring takes the frames after the head again.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(produce(10 + 4 * i, 4, false));
}

// Looping: after the last frame comes frame 0 of the head, then the blocks
// the decoder wrote after its end, from the end of the head.
TEST_F(Pcm_Stream_Test, LoopsBackToTheHeadAtTheExactFrame) {
    ASSERT_TRUE(produce(10, 4, false));
    ASSERT_TRUE(produce(14, 2, true));
    mixer_.play(voice_, true);
    auto out = pull(16 + 10);
    ASSERT_TRUE(produce(10, 4, false));
    auto more = pull(4);
    out.insert(out.end(), more.begin(), more.end());
    std::vector<std::int16_t> want = frames(0, 16);
    auto again = frames(0, 14);
    want.insert(want.end(), again.begin(), again.end());
    EXPECT_EQ(out, want);
    EXPECT_TRUE(mixer_.is_playing(voice_));
    EXPECT_EQ(mixer_.position(voice_), 14u);
}

// Nothing decoded yet: silence, and the voice waits at its frame instead of
// skipping what it has not heard.
TEST_F(Pcm_Stream_Test, AnEmptyRingHoldsTheVoiceWhereItIs) {
    mixer_.play(voice_, false);
    auto out = pull(14);
    std::vector<std::int16_t> want = frames(0, 10);
    want.resize(14, 0);
    EXPECT_EQ(out, want);
    EXPECT_EQ(mixer_.position(voice_), 10u);
    EXPECT_TRUE(mixer_.is_playing(voice_));
    ASSERT_TRUE(produce(10, 4, false));
    EXPECT_EQ(pull(4), frames(10, 14));
}

// A jump from past the head starts a new epoch: blocks written for the old
// place, even one published after the jump, are dropped unread.
TEST_F(Pcm_Stream_Test, ASeekDropsTheBlocksOfTheOldPlace) {
    ASSERT_TRUE(produce(10, 4, false));
    ASSERT_TRUE(produce(14, 4, false));
    mixer_.play(voice_, false);
    pull(12);
    const std::uint32_t old_epoch = stream_->request().epoch;
    std::int16_t* late = stream_->block_to_fill();  // the decoder is busy with the old place
    ASSERT_NE(late, nullptr);
    mixer_.set_position(voice_, 0);
    EXPECT_EQ(stream_->request().from, head_frames);
    EXPECT_NE(stream_->request().epoch, old_epoch);
    for (std::uint32_t f = 0; f < 4; ++f) late[f] = value(18 + f);
    stream_->publish(18, 4, false, old_epoch);
    ASSERT_TRUE(produce(10, 4, false));
    // Stopped and rewound, the voice plays the head and the new block, never frame 18.
    mixer_.stop(voice_);
    mixer_.play(voice_, false);
    pull(20);
    EXPECT_EQ(mixer_.position(voice_), 10u + 4u);
}

// A voice within the head needs no seek: the ring already holds what follows it.
TEST_F(Pcm_Stream_Test, RewindingWithinTheHeadKeepsTheRing) {
    ASSERT_TRUE(produce(10, 4, false));
    mixer_.play(voice_, false);
    pull(5);
    const std::uint32_t epoch = stream_->request().epoch;
    mixer_.set_position(voice_, 0);
    EXPECT_EQ(stream_->request().epoch, epoch);
    mixer_.stop(voice_);
    pull(Mixer::ramp_frames);
    mixer_.set_gain(voice_, 1.0f, 1.0f);
    mixer_.play(voice_, false);
    EXPECT_EQ(pull(14), frames(0, 14));
}

// At twice the output rate the voice steps two frames at a time: its second
// time through it passes the one-frame last block without landing on it, and
// still loops there.
TEST_F(Pcm_Stream_Test, AVoiceSteppingOverAShortLastBlockStillLoopsThere) {
    mixer_.set_rate(voice_, 88200);
    ASSERT_TRUE(produce(10, 4, false));
    ASSERT_TRUE(produce(14, 1, true));
    mixer_.play(voice_, true);
    std::vector<std::int16_t> want;
    for (std::uint64_t f : {0, 2, 4, 6, 8, 10, 12, 14, 1, 3}) want.push_back(value(f));
    EXPECT_EQ(pull(10), want);
    EXPECT_EQ(stream_->end(), 15u);
    ASSERT_TRUE(produce(10, 4, false));
    ASSERT_TRUE(produce(14, 1, true));
    want.clear();
    for (std::uint64_t f : {5, 7, 9, 11, 13, 0, 2}) want.push_back(value(f));
    EXPECT_EQ(pull(7), want);
}

// A jump while playing fades the old place out from frames copied before the
// ring starts over, not from a ring already emptied by the jump.
TEST_F(Pcm_Stream_Test, AJumpWhilePlayingFadesOutTheOldPlace) {
    ASSERT_TRUE(produce(10, 4, false));
    ASSERT_TRUE(produce(14, 4, false));
    mixer_.play(voice_, false);
    pull(11);
    mixer_.set_position(voice_, 0);
    const auto out = pull(3);
    // The old place (frames 11, 12, 13 at a gain just under 1) and the head fading in.
    for (int f = 0; f < 3; ++f) EXPECT_GE(out[static_cast<std::size_t>(f)], value(11 + f) * 9 / 10) << f;
}
