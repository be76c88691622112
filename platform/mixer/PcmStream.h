// A sound decoded as it plays: its first frames stay decoded (the head, so a
// start or a loop back never waits for the decoder), the rest pass through a
// ring of blocks that a decoder fills ahead of the mixer.
//
// One producer (the decoder's thread) and one consumer (the mixer, under its
// own lock) share the ring without a lock: a block belongs to one side at a
// time and changes hands through two counters, so the mixer never waits for a
// decode. The producer writes the sound in play order and, at its end, goes
// on from the end of the head: the consumer decides at the end whether the
// voice loops or stops, and either way the next block it needs is the one
// after the head. A seek starts a new epoch; blocks of an older one are
// dropped unread.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "mixer/Mixer.h"

namespace vemo_platform {

class Pcm_Stream {
public:
    static constexpr std::uint64_t unknown_end = std::numeric_limits<std::uint64_t>::max();

    // head: the sound's first frames, 16-bit mono or stereo.
    Pcm_Stream(Pcm_Ptr head, std::uint32_t block_frames, int block_count);
    Pcm_Stream(const Pcm_Stream&) = delete;
    Pcm_Stream& operator=(const Pcm_Stream&) = delete;

    int channels() const { return channels_; }
    std::uint32_t head_frames() const { return head_frames_; }
    const std::int16_t* head_samples() const { return head_->samples.data(); }
    std::uint32_t block_frames() const { return block_frames_; }

    // --- The producer's side ---

    // Where the consumer wants the ring's frames to start, and the epoch that
    // blocks written for that start carry.
    struct Request {
        std::uint32_t epoch;
        std::uint64_t from;
    };
    Request request() const;
    // The next free block, room for block_frames() frames, or null when the ring is full.
    std::int16_t* block_to_fill();
    // Hands the block from block_to_fill() over: frames from `start`; `last`
    // when the sound ends with it (it may hold no frames at all).
    void publish(std::uint64_t start, std::uint32_t frames, bool last, std::uint32_t epoch);

    // --- The consumer's side (the mixer, under its lock) ---

    // The frame (channels() samples) at `frame`, at or past the head; blocks
    // wholly before it are let go. Null when it is not decoded yet or lies past
    // the end; end() then tells which.
    const std::int16_t* at(std::uint64_t frame);
    // The frame at `frame` without letting anything go (a look ahead by a frame or a block).
    const std::int16_t* peek(std::uint64_t frame);
    // The sound's length once its last block has been reached, unknown_end before.
    std::uint64_t end() const { return end_; }
    // The voice went past the end: lets the last block go, so the ring goes on after the head.
    void wrapped();
    // The voice jumps to `frame`: the ring starts over from there (from the end
    // of the head for a frame within it).
    // While a voice plays within the head the ring always holds what follows
    // the head, so only a jump from past the head needs one.
    void seek(std::uint64_t frame);

private:
    struct Block {
        std::vector<std::int16_t> samples;
        std::uint64_t start = 0;
        std::uint32_t frames = 0;
        std::uint32_t epoch = 0;
        bool last = false;
    };
    static std::uint64_t pack(std::uint32_t epoch, std::uint64_t from);
    // The oldest block handed over and not let go, of the current epoch; older ones are dropped.
    const Block* front();
    void release_front();

    Pcm_Ptr head_;
    int channels_;
    std::uint32_t head_frames_;
    std::uint32_t block_frames_;
    std::vector<Block> blocks_;
    std::atomic<std::uint64_t> written_{0};  // blocks handed to the consumer
    std::atomic<std::uint64_t> read_{0};     // blocks handed back
    std::atomic<std::uint64_t> request_;     // epoch and first frame, packed
    // The consumer's own.
    std::uint32_t epoch_ = 0;
    std::uint64_t end_ = unknown_end;
};

using Stream_Ptr = std::shared_ptr<Pcm_Stream>;

}  // namespace vemo_platform
