/*
 * The producer asks request() for a starting place, fills the block from block_to_fill() and hands
 * it over with publish(). The consumer reads through at() and peek(), which answer from the head
 * for early frames and from the ring for the rest. written_ and read_ count blocks handed over and
 * given back; they run freely and are reduced modulo the ring size just to index. A seek changes
 * the epoch, and front() discards blocks that still carry another one.
 */
#include "mixer/PcmStream.h"

#include <algorithm>

namespace vemo_platform {

namespace {
// The epoch takes the top 16 bits and the frame the low 48, so one atomic word carries both and
// the producer cannot pair one seek's epoch with another's frame. pack(3, 100) gives (3 << 48) |
// 100.
constexpr int epoch_bits = 16;
constexpr std::uint64_t from_mask = (std::uint64_t(1) << (64 - epoch_bits)) - 1;
constexpr std::uint32_t epoch_mask = (1u << epoch_bits) - 1;
}  // namespace

Pcm_Stream::Pcm_Stream(Pcm_Ptr head, std::uint32_t block_frames, int block_count)
    : head_(std::move(head)),
      channels_(head_ && head_->channels == 2 ? 2 : 1),
      head_frames_(head_ ? head_->frames() : 0),
      block_frames_(std::max<std::uint32_t>(block_frames, 1)),
      blocks_(static_cast<std::size_t>(std::max(block_count, 2))),
      request_(pack(0, head_frames_)) {
    // head_samples() dereferences head_, so a null head is replaced by an empty one; head_frames_
    // is already 0.
    if (!head_) head_ = std::make_shared<Pcm_Data>();
    for (Block& b : blocks_) b.samples.resize(static_cast<std::size_t>(block_frames_) * static_cast<std::size_t>(channels_));
}

std::uint64_t Pcm_Stream::pack(std::uint32_t epoch, std::uint64_t from) {
    return (static_cast<std::uint64_t>(epoch & epoch_mask) << (64 - epoch_bits)) | (from & from_mask);
}

Pcm_Stream::Request Pcm_Stream::request() const {
    const std::uint64_t r = request_.load(std::memory_order_acquire);
    return Request{static_cast<std::uint32_t>(r >> (64 - epoch_bits)), r & from_mask};
}

std::int16_t* Pcm_Stream::block_to_fill() {
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    // With 4 blocks, written 6 and read 2 means full. The acquire pairs with the consumer's
    // release store, so its use of a block ends before the refill.
    if (w - read_.load(std::memory_order_acquire) >= blocks_.size()) return nullptr;
    return blocks_[w % blocks_.size()].samples.data();
}

void Pcm_Stream::publish(std::uint64_t start, std::uint32_t frames, bool last, std::uint32_t epoch) {
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    Block& b = blocks_[w % blocks_.size()];
    b.start = start;
    b.frames = std::min(frames, block_frames_);
    b.last = last;
    b.epoch = epoch & epoch_mask;
    // Stored last: a consumer that sees the new count also sees the samples and fields.
    written_.store(w + 1, std::memory_order_release);
}

const Pcm_Stream::Block* Pcm_Stream::front() {
    for (;;) {
        const std::uint64_t r = read_.load(std::memory_order_relaxed);
        if (r == written_.load(std::memory_order_acquire)) return nullptr;
        const Block& b = blocks_[r % blocks_.size()];
        if (b.epoch == epoch_) return &b;
        read_.store(r + 1, std::memory_order_release);
    }
}

void Pcm_Stream::release_front() {
    read_.store(read_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

const std::int16_t* Pcm_Stream::at(std::uint64_t frame) {
    if (frame < head_frames_) return head_samples() + frame * static_cast<std::uint64_t>(channels_);
    for (;;) {
        const Block* b = front();
        if (!b) return nullptr;
        if (frame < b->start) {
            // The ring is ahead of the voice, which only a broken decoder can
            // cause: start it over where the voice is.
            seek(frame);
            return nullptr;
        }
        // Set before the range test, so a null result past the end comes with end_ known. An empty
        // last block at 1000 gives 1000.
        if (b->last) end_ = b->start + b->frames;
        if (frame < b->start + b->frames) {
            return b->samples.data() + (frame - b->start) * static_cast<std::uint64_t>(channels_);
        }
        // The last block stays in the ring until wrapped() releases it.
        if (b->last) return nullptr;
        release_front();
    }
}

const std::int16_t* Pcm_Stream::peek(std::uint64_t frame) {
    if (frame < head_frames_) return head_samples() + frame * static_cast<std::uint64_t>(channels_);
    std::uint64_t r = read_.load(std::memory_order_relaxed);
    const std::uint64_t w = written_.load(std::memory_order_acquire);
    for (int looked = 0; r < w && looked < 2; ++r) {
        const Block& b = blocks_[r % blocks_.size()];
        if (b.epoch != epoch_) continue;
        ++looked;
        if (b.last) end_ = b.start + b.frames;
        if (frame < b.start) return nullptr;
        if (frame < b.start + b.frames) return b.samples.data() + (frame - b.start) * static_cast<std::uint64_t>(channels_);
        if (b.last) return nullptr;
    }
    return nullptr;
}

void Pcm_Stream::wrapped() {
    // A voice stepping several frames at a time may pass a short last block unread.
    while (const Block* b = front()) {
        const bool last = b->last;
        release_front();
        if (last) return;
    }
    // The ring ran out before the last block turned up, so the producer is sent back to the end of
    // the head.
    seek(0);
}

void Pcm_Stream::seek(std::uint64_t frame) {
    epoch_ = (epoch_ + 1) & epoch_mask;
    // With a 500-frame head, seek(0) requests frame 500.
    request_.store(pack(epoch_, std::max<std::uint64_t>(frame, head_frames_)), std::memory_order_release);
    // Everything handed over so far belongs to the old place.
    read_.store(written_.load(std::memory_order_acquire), std::memory_order_release);
}

}  // namespace vemo_platform
