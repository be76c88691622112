// Streams interleaved 16-bit PCM into a RIFF WAVE file; the header's sizes are
// filled in when the file is closed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vemo_platform {

class Wav_Writer {
public:
    Wav_Writer() = default;
    ~Wav_Writer() { close(); }
    Wav_Writer(const Wav_Writer&) = delete;
    Wav_Writer& operator=(const Wav_Writer&) = delete;

    bool open(const std::string& path, int rate, int channels);
    bool is_open() const { return file_ != nullptr; }
    void write(const std::int16_t* samples, std::size_t count);
    void close();

private:
    std::FILE* file_ = nullptr;
    std::uint32_t data_bytes_ = 0;
    int rate_ = 0;
    int channels_ = 0;
};

}  // namespace vemo_platform
