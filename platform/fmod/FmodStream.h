// Music decoded as it plays. A sample too long to decode whole keeps its
// compressed file and its decoded head; each channel playing it gets a feed,
// a decoder of its own that one thread of FSOUND's keeps ahead of the mixer
// through the voice's ring (mixer/PcmStream.h). The mixer never decodes and
// the thread never touches the mixer.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "fmod/FmodDecode.h"
#include "mixer/PcmStream.h"

namespace vemo_platform {

// What a streamed sample holds, shared with the feeds that decode it, so a
// sample freed while a feed still decodes leaves the bytes to the feed.
struct Stream_Source {
    std::vector<unsigned char> bytes;  // the whole file, as the decoder reads it
    Pcm_Ptr head;                      // its first whole_sound_frames frames, decoded
    int rate = 0;
    int decoded_channels = 0;  // what the decoder gives; the head has one when forced to mono
    std::uint64_t declared_frames = 0;
    std::atomic<std::uint64_t> furthest{0};  // the furthest frame any feed decoded
    std::atomic<std::uint64_t> end{0};       // the length, once a feed reached the end; 0 before

    // The decoded length once known; before, what the file declares, and at
    // least what has been decoded.
    std::uint32_t length() const;
};

// One channel's decoder, filling that channel's ring.
class Stream_Feed {
public:
    // Block size and count of a channel's ring: 1.5 s at 44.1 kHz ahead of the mixer.
    static constexpr std::uint32_t block_frames = 4096;
    static constexpr int block_count = 16;

    Stream_Feed(std::shared_ptr<Stream_Source> source, Stream_Ptr ring);
    Stream_Feed(const Stream_Feed&) = delete;
    Stream_Feed& operator=(const Stream_Feed&) = delete;

    // The channel has let the sample go (any thread).
    void close() { closed_.store(true, std::memory_order_release); }
    bool closed() const { return closed_.load(std::memory_order_acquire); }
    // On the stream thread: decodes until the ring is full.
    void fill();

private:
    // A new decoder, brought to `from` by decoding and dropping what comes
    // before: the same samples as decoding from the start, to the frame.
    void restart(std::uint64_t from);
    std::size_t decode(std::int16_t* out, std::size_t frames);

    std::shared_ptr<Stream_Source> source_;
    Stream_Ptr ring_;
    std::unique_ptr<Sound_Decoder> decoder_;
    std::vector<std::int16_t> scratch_;
    std::uint64_t next_ = 0;  // the frame the decoder gives next
    std::uint32_t epoch_ = 0;
    bool started_ = false;
    bool at_end_ = false;
    std::atomic<bool> closed_{false};
};

// Hands a feed to the stream thread, starting it if needed.
void stream_start(std::shared_ptr<Stream_Feed> feed);
// Stops the thread and drops every feed.
void stream_shutdown();
// Blocks until the thread has filled every open feed's ring: tests pull the
// mixer faster than sound plays.
void stream_wait_filled();

}  // namespace vemo_platform
