// audiogen <dir>: writes the audio test fixtures into dir.
//   tone440_mono22050.ogg     0.5 s of a 440 Hz sine, mono, 22050 Hz
//   tone1000_stereo44100.ogg  22050 frames of 1000 Hz (left) and 500 Hz (right), 44100 Hz
//   truncated.ogg             2 s of the stereo tones, cut after the first 60 % of its bytes
//   tone440_mono22050.wav     the mono tone as a 16-bit WAV file
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const double pi = 3.14159265358979323846;

std::vector<unsigned char> encode(int channels, int rate, int frames, double f_left, double f_right) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.6f) != 0) std::exit(2);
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: audiogen <dir>\n");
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
    return 0;
}
