// audiogen <dir> [<hostile dir>]: writes the audio test fixtures into dir.
//   tone440_mono22050.ogg     0.5 s of a 440 Hz sine, mono, 22050 Hz
//   tone1000_stereo44100.ogg  22050 frames of 1000 Hz (left) and 500 Hz (right), 44100 Hz
//   truncated.ogg             2 s of the stereo tones, cut after the first 60 % of its bytes
//   tone440_mono22050.wav     the mono tone as a 16-bit WAV file
//   long_tone_stereo44100.ogg  300000 frames of the stereo tones, at quality 0
// and, given a second directory, the crafted sound files of the hostile-file tests:
//   claims_2e32_frames.ogg    4 s of the mono tone, the last page claiming 2^32 + 88200 frames
//   claims_2e26_frames.ogg    1 s of the stereo tones, the last page claiming 2^26 frames
//   claims_255_channels.ogg   255 channels of 300000 silent frames at 8000 Hz, claiming 2^28 - 1 frames
// (a claim stands on the last page of a stream of more than one audio page:
// on the first, a decoder takes it for samples trimmed off the start)
//   longer_than_limit.ogg     17 million frames of stereo silence at 8000 Hz (68 MB decoded)
//   many_channels_over_limit.ogg  255 channels of 600000 silent frames at 8000 Hz (306 MB decoded)
//   eight_bit.wav             an 8-bit WAV ramp through every sample value
//   slow_module.mod           a 2 KB ProTracker module whose one pass lasts 85 minutes
#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const double pi = 3.14159265358979323846;

std::vector<unsigned char> encode(int channels, int rate, int frames, double f_left, double f_right,
                                  float quality = 0.6f) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) std::exit(2);
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1234);
    std::vector<unsigned char> out;
    auto put = [&](const ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };
    ogg_packet h, hc, hcode;
    vorbis_analysis_headerout(&vd, &vc, &h, &hc, &hcode);
    ogg_stream_packetin(&os, &h);
    ogg_stream_packetin(&os, &hc);
    ogg_stream_packetin(&os, &hcode);
    ogg_page og;
    while (ogg_stream_flush(&os, &og)) put(og);
    int done = 0;
    bool eos = false;
    while (!eos) {
        const int n = std::min(1024, frames - done);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i) {
                const double t = static_cast<double>(done + i) / rate;
                buf[0][i] = static_cast<float>(0.5 * std::sin(2 * pi * f_left * t));
                if (channels > 1) buf[1][i] = static_cast<float>(0.5 * std::sin(2 * pi * f_right * t));
                for (int c = 2; c < channels; ++c) buf[c][i] = 0.0f;
            }
            vorbis_analysis_wrote(&vd, n);
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0);
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og)) {
                    put(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

void write(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::exit(3);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

void put32(std::vector<unsigned char>& v, unsigned x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<unsigned char>(x >> (8 * i)));
}
void put16(std::vector<unsigned char>& v, unsigned x) {
    v.push_back(static_cast<unsigned char>(x));
    v.push_back(static_cast<unsigned char>(x >> 8));
}

std::vector<unsigned char> wav(int rate, int frames, double freq) {
    std::vector<unsigned char> v = {'R', 'I', 'F', 'F'};
    put32(v, 36 + frames * 2);
    for (char c : std::string("WAVEfmt ")) v.push_back(static_cast<unsigned char>(c));
    put32(v, 16);
    put16(v, 1);
    put16(v, 1);
    put32(v, rate);
    put32(v, rate * 2);
    put16(v, 2);
    put16(v, 16);
    for (char c : std::string("data")) v.push_back(static_cast<unsigned char>(c));
    put32(v, frames * 2);
    for (int i = 0; i < frames; ++i) put16(v, static_cast<unsigned>(static_cast<int>(std::lround(16000 * std::sin(2 * pi * freq * i / rate)))));
    return v;
}

// The stream with its last page's granule position (the stream's length in
// frames, as a decoder reads it) set to frames, and the page's CRC made good.
std::vector<unsigned char> claiming(std::vector<unsigned char> file, ogg_int64_t frames) {
    std::size_t last = 0;
    for (std::size_t at = 0; at + 27 <= file.size();) {
        last = at;
        const std::size_t segments = file[at + 26];
        std::size_t body = 0;
        for (std::size_t k = 0; k < segments; ++k) body += file[at + 27 + k];
        at += 27 + segments + body;
    }
    for (int i = 0; i < 8; ++i) file[last + 6 + i] = static_cast<unsigned char>(static_cast<std::uint64_t>(frames) >> (8 * i));
    ogg_page page;
    page.header = file.data() + last;
    page.header_len = 27 + file[last + 26];
    page.body = page.header + page.header_len;
    page.body_len = static_cast<long>(file.size() - last) - page.header_len;
    ogg_page_checksum_set(&page);
    return file;
}

std::vector<unsigned char> eight_bit_wav() {
    std::vector<unsigned char> v = {'R', 'I', 'F', 'F'};
    put32(v, 36 + 256);
    for (char c : std::string("WAVEfmt ")) v.push_back(static_cast<unsigned char>(c));
    put32(v, 16);
    put16(v, 1);
    put16(v, 1);
    put32(v, 8000);
    put32(v, 8000);
    put16(v, 1);
    put16(v, 8);
    for (char c : std::string("data")) v.push_back(static_cast<unsigned char>(c));
    put32(v, 256);
    for (int i = 0; i < 256; ++i) v.push_back(static_cast<unsigned char>(i));
    return v;
}

// Four channels, one looping square-wave sample struck on the first row;
// speed 31 ticks a row at 125 BPM (0.62 s a row) through 128 orders of the
// one pattern: one pass takes 5079 s.
std::vector<unsigned char> slow_module() {
    std::vector<unsigned char> m(20, 0);
    const std::string title = "slow";
    std::copy(title.begin(), title.end(), m.begin());
    for (int s = 0; s < 31; ++s) {
        unsigned char h[30] = {};
        if (s == 0) {
            h[23] = 16;  // length in words
            h[25] = 64;  // volume
            h[29] = 16;  // loop length in words
        }
        m.insert(m.end(), h, h + 30);
    }
    m.push_back(128);  // song length
    m.push_back(127);  // restart
    m.insert(m.end(), 128, 0);
    for (char c : std::string("M.K.")) m.push_back(static_cast<unsigned char>(c));
    std::vector<unsigned char> pattern(64 * 4 * 4, 0);
    pattern[0] = 428 >> 8;
    pattern[1] = 428 & 0xFF;
    pattern[2] = 0x1F;  // sample 1, effect F (speed)
    pattern[3] = 0x1F;  // 31 ticks a row
    m.insert(m.end(), pattern.begin(), pattern.end());
    for (int i = 0; i < 32; ++i) m.push_back(static_cast<unsigned char>(i < 16 ? 100 : 156));
    return m;
}

void write_hostile(const std::string& dir) {
    write(dir + "claims_2e32_frames.ogg", claiming(encode(1, 22050, 88200, 440, 0), (ogg_int64_t(1) << 32) + 88200));
    write(dir + "claims_2e26_frames.ogg", claiming(encode(2, 44100, 44100, 1000, 500), ogg_int64_t(1) << 26));
    write(dir + "claims_255_channels.ogg", claiming(encode(255, 8000, 300000, 0, 0, 0.0f), (ogg_int64_t(1) << 28) - 1));
    write(dir + "longer_than_limit.ogg", encode(2, 8000, 17000000, 0, 0, 0.0f));
    write(dir + "many_channels_over_limit.ogg", encode(255, 8000, 600000, 0, 0, 0.0f));
    write(dir + "eight_bit.wav", eight_bit_wav());
    write(dir + "slow_module.mod", slow_module());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: audiogen <dir> [<hostile dir>]\n");
        return 1;
    }
    const std::string dir = std::string(argv[1]) + "/";
    write(dir + "tone440_mono22050.ogg", encode(1, 22050, 11025, 440, 0));
    std::vector<unsigned char> stereo = encode(2, 44100, 22050, 1000, 500);
    write(dir + "tone1000_stereo44100.ogg", stereo);
    std::vector<unsigned char> longer = encode(2, 44100, 88200, 1000, 500);
    longer.resize(longer.size() * 6 / 10);
    write(dir + "truncated.ogg", longer);
    write(dir + "tone440_mono22050.wav", wav(22050, 11025, 440));
    // Longer than FSOUND decodes whole at load (2^18 frames): it streams.
    write(dir + "long_tone_stereo44100.ogg", encode(2, 44100, 300000, 1000, 500, 0.0f));
    if (argc == 3) write_hostile(std::string(argv[2]) + "/");
    return 0;
}
