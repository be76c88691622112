/*
 * Paces the mixer by the clock instead of a device. The constructor starts a thread that wakes
 * about every 10 ms, works out how many frames real time calls for, and pulls the shortfall
 * through audio_pull into a buffer nobody plays. The destructor raises quit_ under the lock, wakes
 * the thread and joins it.
 */
#include "audio_null/NullAudioOutput.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace vemo_platform {

namespace {

class Null_Audio_Output : public Audio_Output {
public:
    explicit Null_Audio_Output(int rate) : rate_(rate), thread_([this] { run(); }) {}
    ~Null_Audio_Output() override {
        {
            std::lock_guard<std::mutex> guard(lock_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    const char* name() const override { return "null"; }

private:
    void run() {
        using clock = std::chrono::steady_clock;
        const auto start = clock::now();
        std::uint64_t pulled = 0;
        std::vector<std::int16_t> buffer;
        std::unique_lock<std::mutex> guard(lock_);
        while (!quit_) {
            wake_.wait_for(guard, std::chrono::milliseconds(10));
            if (quit_) break;
            // Counted from the start, not from the last wake, so rounding and late wakes do not
            // add up: at 44100 Hz, 10 ms gives 441 frames due.
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(clock::now() - start).count();
            const std::uint64_t due = static_cast<std::uint64_t>(elapsed) * static_cast<std::uint64_t>(rate_) / 1000000u;
            if (due <= pulled) continue;
            // After a stall, catch up by at most one second.
            if (due - pulled > static_cast<std::uint64_t>(rate_)) pulled = due - static_cast<std::uint64_t>(rate_);
            const int frames = static_cast<int>(due - pulled);
            buffer.resize(static_cast<std::size_t>(frames) * Mixer::output_channels);
            // Mixing runs unlocked, so the destructor can set quit_ meanwhile.
            guard.unlock();
            audio_pull(buffer.data(), frames);
            guard.lock();
            pulled = due;
        }
    }

    int rate_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool quit_ = false;
    // Declared last: the thread starts in the constructor and uses the members above, which must
    // be initialised first.
    std::thread thread_;
};

}  // namespace

std::unique_ptr<Audio_Output> open_null_audio_output(int rate) {
    return std::unique_ptr<Audio_Output>(new Null_Audio_Output(rate));
}

}  // namespace vemo_platform
