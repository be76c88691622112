/*
 * Puts out a 44-byte header with zero sizes, appends samples as little-endian bytes while counting
 * them in data_bytes_, and has close() rewrite the header from that count.
 */
#include "mixer/WavWriter.h"

namespace vemo_platform {

namespace {
// Byte by byte, so the file is little-endian whatever the host's order.
void put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
void put32(unsigned char* p, std::uint32_t v) {
    put16(p, v & 0xFFFF);
    put16(p + 2, v >> 16);
}
void header(unsigned char* h, int rate, int channels, std::uint32_t data_bytes) {
    const std::uint32_t block = static_cast<std::uint32_t>(channels) * 2;
    h[0] = 'R'; h[1] = 'I'; h[2] = 'F'; h[3] = 'F';
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
    put32(h + 4, 36 + data_bytes);
    h[8] = 'W'; h[9] = 'A'; h[10] = 'V'; h[11] = 'E';
    h[12] = 'f'; h[13] = 'm'; h[14] = 't'; h[15] = ' ';
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, static_cast<std::uint32_t>(channels));
    put32(h + 24, static_cast<std::uint32_t>(rate));
    // Bytes per second: 44100 Hz stereo has 4-byte frames, hence 176400.
    put32(h + 28, static_cast<std::uint32_t>(rate) * block);
    put16(h + 32, block);
    put16(h + 34, 16);
    h[36] = 'd'; h[37] = 'a'; h[38] = 't'; h[39] = 'a';
    put32(h + 40, data_bytes);
}
}  // namespace

bool Wav_Writer::open(const std::string& path, int rate, int channels) {
    // Reopening first completes the header of a file still open.
    close();
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    unsigned char h[44];
    header(h, rate, channels, 0);
    rate_ = rate;
    channels_ = channels;
    data_bytes_ = 0;
    std::fwrite(h, 1, sizeof h, file_);
    return true;
}

void Wav_Writer::write(const std::int16_t* samples, std::size_t count) {
    if (!file_) return;
    unsigned char buf[4096];
    while (count > 0) {
        // count is in samples, not frames: 5000 go out as 2048, 2048 and 904.
        std::size_t n = count < sizeof buf / 2 ? count : sizeof buf / 2;
        for (std::size_t i = 0; i < n; ++i) put16(buf + 2 * i, static_cast<std::uint16_t>(samples[i]));
        std::fwrite(buf, 2, n, file_);
        data_bytes_ += static_cast<std::uint32_t>(n * 2);
        samples += n;
        count -= n;
    }
}

void Wav_Writer::close() {
    if (!file_) return;
    unsigned char h[44];
    header(h, rate_, channels_, data_bytes_);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_);
    std::fclose(file_);
    // Cleared so that a second close(), such as the destructor's, does nothing.
    file_ = nullptr;
}

}  // namespace vemo_platform
