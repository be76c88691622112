#include "fmod/FmodDecode.h"

#include <mpg123.h>
#include <tremor/ivorbisfile.h>
#include <xmp.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vemo_platform {

namespace {

constexpr int module_rate = 44100;
const char* const too_long = "sound longer than the decoder's limit";

// Appends interleaved frames; more than two channels are averaged to mono.
// False, adding nothing, when the sound would grow past max_decoded_bytes.
bool append_frames(std::vector<std::int16_t>& out, const std::int16_t* in, std::size_t frames, int channels) {
    const std::size_t kept = channels <= 2 ? static_cast<std::size_t>(channels) : 1;
    if (frames > max_decoded_bytes / sizeof(std::int16_t) / kept ||
        (out.size() + frames * kept) * sizeof(std::int16_t) > max_decoded_bytes) {
        return false;
    }
    if (channels <= 2) {
        out.insert(out.end(), in, in + frames * kept);
        return true;
    }
    for (std::size_t f = 0; f < frames; ++f) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) sum += in[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
        out.push_back(static_cast<std::int16_t>(sum / channels));
    }
    return true;
}

// Samples appended by append_frames, as mono or stereo.
Pcm_Ptr make_pcm(std::vector<std::int16_t>&& samples, int channels) {
    Pcm_Ptr pcm = std::make_shared<Pcm_Data>();
    pcm->samples = std::move(samples);
    pcm->channels = channels <= 2 ? channels : 1;
    return pcm;
}

std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// --- Ogg Vorbis (Tremor) over a memory cursor ---

struct Memory_Cursor {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

size_t ogg_read(void* dst, size_t size, size_t count, void* source) {
    Memory_Cursor* c = static_cast<Memory_Cursor*>(source);
    if (size == 0) return 0;
    const std::size_t n = std::min(size * count, c->size - c->pos);
    std::memcpy(dst, c->data + c->pos, n);
    c->pos += n;
    return n / size;
}
int ogg_seek(void* source, ogg_int64_t offset, int whence) {
    Memory_Cursor* c = static_cast<Memory_Cursor*>(source);
    long long at = whence == SEEK_CUR ? static_cast<long long>(c->pos) + offset
                   : whence == SEEK_END ? static_cast<long long>(c->size) + offset
                                        : offset;
    if (at < 0 || at > static_cast<long long>(c->size)) return -1;
    c->pos = static_cast<std::size_t>(at);
    return 0;
}
int ogg_close(void*) { return 0; }
long ogg_tell(void* source) { return static_cast<long>(static_cast<Memory_Cursor*>(source)->pos); }

bool decode_ogg(const unsigned char* data, std::size_t size, Decoded_Sound& out, std::string& error) {
    Memory_Cursor cursor{data, size, 0};
    ov_callbacks callbacks{ogg_read, ogg_seek, ogg_close, ogg_tell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&cursor, &vf, nullptr, 0, callbacks) != 0) {
        // A file cut short has no last page to seek to; read it as a stream.
        cursor.pos = 0;
        ov_callbacks stream{ogg_read, nullptr, ogg_close, nullptr};
        if (ov_open_callbacks(&cursor, &vf, nullptr, 0, stream) != 0) {
            error = "not a readable Ogg Vorbis stream";
            return false;
        }
    }
    vorbis_info* info = ov_info(&vf, -1);
    const int channels = info ? info->channels : 0;
    const int rate = info ? static_cast<int>(info->rate) : 0;
    if (channels <= 0 || rate <= 0) {
        ov_clear(&vf);
        error = "Ogg Vorbis stream without channels";
        return false;
    }
    // Nothing is sized from the stream's claimed length: the samples grow as they decode.
    std::vector<std::int16_t> samples;
    std::int16_t buffer[4096];
    int section = 0;
    bool fits = true;
    std::size_t raw = 0;
    for (;;) {
        long got = ov_read(&vf, reinterpret_cast<char*>(buffer), sizeof buffer, &section);
        if (got == OV_HOLE) continue;  // a gap in the data: go on after it
        if (got <= 0) break;
        const std::size_t frames = static_cast<std::size_t>(got) / 2 / static_cast<std::size_t>(channels);
        raw += static_cast<std::size_t>(got);
        if (raw > max_raw_decoded_bytes || !append_frames(samples, buffer, frames, channels)) {
            fits = false;
            break;
        }
    }
    ov_clear(&vf);
    if (!fits) {
        error = too_long;
        return false;
    }
    if (samples.empty()) {
        error = "Ogg Vorbis stream holds no sound";
        return false;
    }
    out.pcm = make_pcm(std::move(samples), channels);
    out.rate = rate;
    out.format = "ogg";
    return true;
}

// --- WAV ---

bool decode_wav(const unsigned char* data, std::size_t size, Decoded_Sound& out, std::string& error) {
    std::size_t pos = 12;
    bool have_format = false;
    int tag = 0, channels = 0, rate = 0, bits = 0, block = 0;
    const unsigned char* pcm = nullptr;
    std::size_t pcm_bytes = 0;
    while (pos + 8 <= size) {
        const unsigned char* chunk = data + pos;
        const std::uint32_t length = le32(chunk + 4);
        const std::size_t available = std::min<std::size_t>(length, size - pos - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
            tag = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = static_cast<int>(le32(chunk + 12));
            block = le16(chunk + 20);
            bits = le16(chunk + 22);
            if (tag == 0xFFFE && available >= 26) tag = le16(chunk + 8 + 24);  // the extensible format's sub-format
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            pcm = chunk + 8;
            pcm_bytes = available;  // a cut-off file plays what it holds
            break;
        }
        pos += 8 + static_cast<std::size_t>(length) + (length & 1);
    }
    if (!have_format || !pcm) {
        error = "WAV file without format or data";
        return false;
    }
    const bool is_float = tag == 3 && bits == 32;
    if ((tag != 1 && !is_float) || (tag == 1 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        error = "WAV data is not PCM";
        return false;
    }
    if (channels <= 0 || channels > 8 || rate <= 0 || block != channels * bits / 8) {
        error = "WAV format is inconsistent";
        return false;
    }
    const std::size_t frames = pcm_bytes / static_cast<std::size_t>(block);
    if (frames == 0) {
        error = "WAV file holds no sound";
        return false;
    }
    std::vector<std::int16_t> raw(static_cast<std::size_t>(channels));
    std::vector<std::int16_t> samples;
    const int bytes = bits / 8;
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i) {
        const unsigned char* s = pcm + i * static_cast<std::size_t>(bytes);
        std::int32_t v;
        if (is_float) {
            float f;
            std::uint32_t u = le32(s);
            std::memcpy(&f, &u, sizeof f);
            if (!(f == f)) f = 0.0f;
            v = static_cast<std::int32_t>(std::max(-1.0f, std::min(1.0f, f)) * 32767.0f);
        } else if (bits == 8) {
            v = (static_cast<int>(s[0]) - 128) * 256;  // a shift would be undefined below 128
        } else if (bits == 16) {
            v = static_cast<std::int16_t>(le16(s));
        } else if (bits == 24) {
            v = static_cast<std::int16_t>(le16(s + 1));
        } else {
            v = static_cast<std::int16_t>(le16(s + 2));
        }
        raw[i % static_cast<std::size_t>(channels)] = static_cast<std::int16_t>(v);
        if (i % static_cast<std::size_t>(channels) + 1 == static_cast<std::size_t>(channels) &&
            !append_frames(samples, raw.data(), 1, channels)) {
            error = too_long;
            return false;
        }
    }
    out.pcm = make_pcm(std::move(samples), channels);
    out.rate = rate;
    out.format = "wav";
    return true;
}

// --- MP3 (libmpg123) ---

bool looks_like_mp3(const unsigned char* data, std::size_t size) {
    if (size >= 3 && std::memcmp(data, "ID3", 3) == 0) return true;
    return size >= 4 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0 && (data[1] & 0x06) != 0 &&
           (data[2] & 0xF0) != 0xF0 && (data[2] & 0x0C) != 0x0C;
}

bool decode_mp3(const unsigned char* data, std::size_t size, Decoded_Sound& out, std::string& error) {
    static const bool initialised = mpg123_init() == MPG123_OK;
    (void)initialised;
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) {
        error = "MP3 decoder unavailable";
        return false;
    }
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    std::size_t count = 0;
    mpg123_rates(&rates, &count);
    for (std::size_t i = 0; i < count; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    std::vector<std::int16_t> samples;
    long rate = 0;
    int channels = 0;
    bool fits = true;
    if (mpg123_open_feed(mh) == MPG123_OK && mpg123_feed(mh, data, size) == MPG123_OK) {
        std::int16_t buffer[8192];
        for (;;) {
            std::size_t done = 0;
            int r = mpg123_read(mh, reinterpret_cast<unsigned char*>(buffer), sizeof buffer, &done);
            if (r == MPG123_NEW_FORMAT) {
                int encoding = 0;
                mpg123_getformat(mh, &rate, &channels, &encoding);
            }
            if (done > 0 && channels > 0 &&
                !append_frames(samples, buffer, done / 2 / static_cast<std::size_t>(channels), channels)) {
                fits = false;
                break;
            }
            if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;  // need more (all fed), done or an error
        }
    }
    mpg123_delete(mh);
    if (!fits) {
        error = too_long;
        return false;
    }
    if (samples.empty() || rate <= 0) {
        error = "not a decodable MP3 stream";
        return false;
    }
    out.pcm = make_pcm(std::move(samples), channels);
    out.rate = static_cast<int>(rate);
    out.format = "mp3";
    return true;
}

// --- Tracker modules (libxmp), rendered once through ---

bool decode_module(const unsigned char* data, std::size_t size, Decoded_Sound& out, std::string& error) {
    xmp_context ctx = xmp_create_context();
    if (!ctx) {
        error = "module player unavailable";
        return false;
    }
    if (xmp_load_module_from_memory(ctx, const_cast<unsigned char*>(data), static_cast<long>(size)) != 0) {
        xmp_free_context(ctx);
        error = "not a sound file of a known format";
        return false;
    }
    std::vector<std::int16_t> samples;
    if (xmp_start_player(ctx, module_rate, 0) == 0) {
        const std::size_t limit = static_cast<std::size_t>(module_rate) * module_seconds_limit * 2;
        std::int16_t buffer[4096];
        // One pass through the song: the player ends at its first loop back,
        // or the time limit does.
        while (samples.size() < limit && xmp_play_buffer(ctx, buffer, sizeof buffer, 1) == 0) {
            samples.insert(samples.end(), buffer, buffer + sizeof buffer / sizeof buffer[0]);
        }
        xmp_end_player(ctx);
    }
    xmp_release_module(ctx);
    xmp_free_context(ctx);
    if (samples.empty()) {
        error = "module holds no sound";
        return false;
    }
    out.pcm = make_pcm(std::move(samples), 2);
    out.rate = module_rate;
    out.format = "module";
    return true;
}

}  // namespace

bool decode_sound_file(const unsigned char* data, std::size_t size, Decoded_Sound& out, std::string& error) {
    if (!data || size == 0) {
        error = "empty sound file";
        return false;
    }
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return decode_ogg(data, size, out, error);
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0) {
        return decode_wav(data, size, out, error);
    }
    if (looks_like_mp3(data, size) && decode_mp3(data, size, out, error)) return true;
    return decode_module(data, size, out, error);
}

}  // namespace vemo_platform
