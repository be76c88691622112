/*
 * Keeps the rings of streamed sounds topped up with decoded blocks. stream_start puts a feed on a
 * shared list, and passes over that list, run by one thread or by the page's timer where there are
 * no threads, call fill on each feed until its ring has no free block. A feed follows its ring's
 * requests: a new epoch makes it reopen the file and decode forward to the frame asked for. In the
 * threaded build one lock guards the list and its flags, while feeds report their progress through
 * atomics in the source.
 */
#include "fmod/FmodStream.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#include <emscripten/eventloop.h>
// A page without threads: the passes run on the page's timer, between frames.
#define VEMO_STREAM_TIMER 1
#endif

namespace vemo_platform {

// Before the end is known the answer can grow: with no declared length, a head of 262144 frames
// and a feed at 270336, it is 270336. The cap keeps the cast to 32 bits from wrapping.
std::uint32_t Stream_Source::length() const {
    std::uint64_t n = end.load(std::memory_order_acquire);
    if (n == 0) n = std::max({declared_frames, furthest.load(std::memory_order_acquire), std::uint64_t(head->frames())});
    return static_cast<std::uint32_t>(std::min(n, max_sound_frames));
}

Stream_Feed::Stream_Feed(std::shared_ptr<Stream_Source> source, Stream_Ptr ring)
    : source_(std::move(source)), ring_(std::move(ring)) {}

// Leaves decoder_ null when the bytes do not open or give another channel count than the source
// records; decode then yields 0 frames.
void Stream_Feed::restart(std::uint64_t from) {
    decoder_.reset();
    next_ = 0;
    at_end_ = false;
    std::string why;
    decoder_ = open_sound_decoder(source_->bytes.data(), source_->bytes.size(), why);
    if (decoder_ && decoder_->channels() != source_->decoded_channels) decoder_.reset();
    if (!decoder_) return;
    std::vector<std::int16_t> skipped(static_cast<std::size_t>(block_frames) * 2);
    while (next_ < from) {
        const std::size_t n = decoder_->read(skipped.data(), static_cast<std::size_t>(std::min<std::uint64_t>(from - next_, block_frames)));
        // The data ended before `from`, so next_ stays at the frame where it really ended.
        if (n == 0) break;
        next_ += n;
    }
}

std::size_t Stream_Feed::decode(std::int16_t* out, std::size_t frames) {
    if (!decoder_) return 0;
    if (ring_->channels() == decoder_->channels()) return decoder_->read(out, frames);
    // Forced to mono: the two sides averaged, as the head was.
    scratch_.resize(frames * 2);
    const std::size_t n = decoder_->read(scratch_.data(), frames);
    // The sum is an int, so 32767 + 32767 does not overflow; halving rounds towards zero, 100 and
    // -51 giving 24.
    for (std::size_t f = 0; f < n; ++f) out[f] = static_cast<std::int16_t>((scratch_[2 * f] + scratch_[2 * f + 1]) / 2);
    return n;
}

void Stream_Feed::fill() {
    while (!closed()) {
        // Asked again for each block, so a request made while one was decoding is seen before the
        // next.
        const Pcm_Stream::Request request = ring_->request();
        if (!started_ || request.epoch != epoch_) {
            started_ = true;
            epoch_ = request.epoch;
            restart(request.from);
        } else if (at_end_) {
            // Past the end the sound goes on after the head: the mixer loops
            // or stops there, and a replay starts with the head.
            restart(ring_->head_frames());
        }
        std::int16_t* block = ring_->block_to_fill();
        if (!block) return;
        // At 1000 frames below max_sound_frames room is 1000, so the block comes out short and
        // counts as the last.
        const std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(block_frames, max_sound_frames - std::min(next_, max_sound_frames)));
        const std::size_t got = decode(block, room);
        // A sound that ends exactly on a block boundary gives a full block first, then an empty
        // one marked last.
        const bool last = got < block_frames;
        ring_->publish(next_, static_cast<std::uint32_t>(got), last, epoch_);
        next_ += got;
        std::uint64_t furthest = source_->furthest.load(std::memory_order_relaxed);
        // The mark only rises: a failed exchange reloads furthest, and a feed at 266240 leaves a
        // mark of 300000 alone.
        while (next_ > furthest && !source_->furthest.compare_exchange_weak(furthest, next_, std::memory_order_release)) {
        }
        if (last) {
            // With no decoder the empty block says nothing about the length, so end keeps its
            // value.
            if (decoder_) source_->end.store(next_, std::memory_order_release);
            at_end_ = true;
        }
    }
}

namespace {

struct Streamer {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable passed;
    std::vector<std::shared_ptr<Stream_Feed>> feeds;
    std::thread thread;
    bool running = false;
    bool stopping = false;
    bool poked = false;
    int waiters = 0;  // in stream_wait_filled: passes follow each other until they are done
    std::uint64_t passes = 0;
};

// Not deleted at exit: destroying a std::thread that is still joinable would terminate the
// process.
Streamer& streamer() {
    static Streamer* s = new Streamer();
    return *s;
}

void run(Streamer& s) {
    std::unique_lock<std::mutex> guard(s.lock);
    while (!s.stopping) {
        s.feeds.erase(std::remove_if(s.feeds.begin(), s.feeds.end(), [](const auto& f) { return f->closed(); }),
                      s.feeds.end());
        // The pass decodes from a copy with the lock released, so stream_start need not wait for
        // it. A poke that comes meanwhile sets the flag again and brings the next pass at once.
        std::vector<std::shared_ptr<Stream_Feed>> work = s.feeds;
        s.poked = false;
        guard.unlock();
        for (const auto& feed : work) {
            try {
                feed->fill();
            } catch (const std::exception&) {
                // Out of memory mid-decode: that channel falls silent, the rest play on.
                feed->close();
            }
        }
        work.clear();
        guard.lock();
        ++s.passes;
        s.passed.notify_all();
        if (s.poked || s.stopping || s.waiters > 0) continue;
        // The rings hold 1.5 s; a look every few milliseconds keeps them topped up.
        if (s.feeds.empty()) {
            s.wake.wait(guard, [&] { return s.poked || s.stopping; });
        } else {
            s.wake.wait_for(guard, std::chrono::milliseconds(5), [&] { return s.poked || s.stopping; });
        }
    }
}

#if VEMO_STREAM_TIMER
long timer = 0;

// The same pass as in run, without the lock, since everything here shares the page's one thread.
void timer_pass(void*) {
    Streamer& s = streamer();
    s.feeds.erase(std::remove_if(s.feeds.begin(), s.feeds.end(), [](const auto& f) { return f->closed(); }),
                  s.feeds.end());
    const std::vector<std::shared_ptr<Stream_Feed>> work = s.feeds;
    for (const auto& feed : work) {
        try {
            feed->fill();
        } catch (const std::exception&) {
            feed->close();
        }
    }
    ++s.passes;
}
#endif

}  // namespace

void stream_start(std::shared_ptr<Stream_Feed> feed) {
    Streamer& s = streamer();
#if VEMO_STREAM_TIMER
    s.feeds.push_back(std::move(feed));
    if (!s.running) {
        s.running = true;
        timer = emscripten_set_interval(timer_pass, 5, nullptr);
    }
    // Fills the new ring before returning instead of up to 5 ms later.
    timer_pass(nullptr);
    return;
#endif
    std::lock_guard<std::mutex> guard(s.lock);
    s.feeds.push_back(std::move(feed));
    if (!s.running) {
        s.running = true;
        s.stopping = false;
        s.thread = std::thread(run, std::ref(s));
    }
    s.poked = true;
    s.wake.notify_one();
}

void stream_shutdown() {
    Streamer& s = streamer();
#if VEMO_STREAM_TIMER
    if (s.running) emscripten_clear_interval(timer);
    s.feeds.clear();
    s.running = false;
    return;
#endif
    {
        // Released before the join: run takes this lock again after its pass, so joining while
        // holding it would deadlock.
        std::lock_guard<std::mutex> guard(s.lock);
        if (!s.running) return;
        s.stopping = true;
        s.wake.notify_one();
    }
    s.thread.join();
    std::lock_guard<std::mutex> guard(s.lock);
    s.feeds.clear();
    s.running = false;
    s.stopping = false;
    s.passed.notify_all();
}

void stream_wait_filled() {
    Streamer& s = streamer();
#if VEMO_STREAM_TIMER
    if (s.running) timer_pass(nullptr);
    return;
#endif
    std::unique_lock<std::mutex> guard(s.lock);
    if (!s.running) return;
    // The pass under way may have looked at a ring before it was drained; the next one starts after this call.
    const std::uint64_t target = s.passes + 2;
    // While this is above 0, run goes from pass to pass without sleeping.
    ++s.waiters;
    s.poked = true;
    s.wake.notify_one();
    // With 7 passes done the target is 9: pass 8 may have begun before this call, pass 9 cannot
    // have. A shutdown ends the wait too.
    s.passed.wait(guard, [&] { return s.passes >= target || !s.running; });
    --s.waiters;
}

}  // namespace vemo_platform
