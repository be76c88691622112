/*
 * Plays the shared mixer through winmm with a small set of buffers that circulate between the
 * device and a feeding thread. The opener creates an event and a device that signals it, and the
 * output object takes ownership of both. Its constructor queues every buffer once, then the thread
 * refills each one the device marks done, until the destructor stops it.
 */
#include "audio_waveout/WaveOutAudioOutput.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace vemo_platform {

namespace {

// Four buffers of 1024 frames: about 93 ms queued at 44100 Hz, so a late
// wake-up of the feeding thread is not heard.
constexpr int buffer_count = 4;
constexpr int buffer_frames = 1024;

class Wave_Out_Audio_Output : public Audio_Output {
public:
    // The first fills run here, before the feeder starts, so two threads never fill at once. The
    // sample vectors keep their size afterwards, because the headers point into them.
    Wave_Out_Audio_Output(HWAVEOUT device, HANDLE done_event)
        : device_(device), done_event_(done_event), samples_(buffer_count) {
        for (int i = 0; i < buffer_count; ++i) {
            samples_[i].assign(static_cast<std::size_t>(buffer_frames) * Mixer::output_channels, 0);
            headers_[i] = WAVEHDR{};
            headers_[i].lpData = reinterpret_cast<LPSTR>(samples_[i].data());
            headers_[i].dwBufferLength = static_cast<DWORD>(samples_[i].size() * sizeof(std::int16_t));
            waveOutPrepareHeader(device_, &headers_[i], sizeof(WAVEHDR));
            fill(i);
        }
        feeder_ = std::thread([this] { feed(); });
    }

    ~Wave_Out_Audio_Output() override {
        // The flag goes up before the event, so the woken feeder sees it. The join must precede
        // waveOutReset, which marks buffers done and would otherwise have the feeder queue them
        // again.
        stop_ = true;
        SetEvent(done_event_);
        feeder_.join();
        waveOutReset(device_);  // hands every queued buffer back
        for (WAVEHDR& header : headers_) waveOutUnprepareHeader(device_, &header, sizeof(WAVEHDR));
        waveOutClose(device_);
        CloseHandle(done_event_);
    }

    const char* name() const override { return "waveout"; }

private:
    void fill(int i) {
        audio_pull(samples_[i].data(), buffer_frames);
        // Only the done bit is cleared: waveOutWrite needs the prepared bit to stay set.
        headers_[i].dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
        waveOutWrite(device_, &headers_[i], sizeof(WAVEHDR));
    }

    void feed() {
        while (!stop_) {
            WaitForSingleObject(done_event_, 100);
            // Several buffers may finish before one wake-up, and an auto-reset event does not
            // count them, so each header is checked.
            for (int i = 0; i < buffer_count && !stop_; ++i) {
                if (headers_[i].dwFlags & WHDR_DONE) fill(i);
            }
        }
    }

    HWAVEOUT device_;
    HANDLE done_event_;
    std::vector<std::vector<std::int16_t>> samples_;
    WAVEHDR headers_[buffer_count];
    std::atomic<bool> stop_{false};
    std::thread feeder_;
};

}  // namespace

std::unique_ptr<Audio_Output> open_waveout_audio_output(int rate, std::string& error) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(Mixer::output_channels);
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.wBitsPerSample = 16;
    // Two 16-bit channels make 4 bytes a frame, so 44100 Hz gives 176400 bytes a second.
    format.nBlockAlign = static_cast<WORD>(format.nChannels * format.wBitsPerSample / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;

    // Auto-reset: each buffer the device finishes signals the feeding thread.
    HANDLE done_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!done_event) {
        error = "cannot create an event";
        return nullptr;
    }
    HWAVEOUT device = nullptr;
    const MMRESULT result = waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(done_event), 0,
                                        CALLBACK_EVENT);
    if (result != MMSYSERR_NOERROR) {
        CloseHandle(done_event);
        error = "waveOutOpen failed with " + std::to_string(result);
        return nullptr;
    }
    return std::unique_ptr<Audio_Output>(new Wave_Out_Audio_Output(device, done_event));
}

}  // namespace vemo_platform
