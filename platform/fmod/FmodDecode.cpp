/*
 * Turns a sound file held in memory into interleaved 16-bit PCM. open_sound_decoder picks a
 * decoder from the leading bytes, with the module loader as the last resort, and decode_sound_file
 * reads frames from it up to a limit. The Ogg, MP3 and module decoders share a base that asks
 * their library for another portion when the last is used up, while the WAV decoder converts
 * straight from the file's bytes. Ogg, WAV and MP3 decoders keep pointers into the caller's bytes,
 * so those must outlive them. A decoder's open has to succeed before read is called.
 */
#include "fmod/FmodDecode.h"

#include <mpg123.h>
#include <tremor/ivorbisfile.h>
#include <xmp.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace vemo_platform {

namespace {

constexpr int module_rate = 44100;

// Built byte by byte, so it works at any alignment and on any byte order: 44 AC 00 00 in hex gives
// 44100.
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// A decoder that decodes in its library's own portions and hands out frames
// from what is left of the last one.
class Buffered_Decoder : public Sound_Decoder {
public:
    // Fills out with up to the wanted number of frames, refilling as often as needed. Fewer than
    // asked means the sound is over, which decode_sound_file depends on.
    std::size_t read(std::int16_t* out, std::size_t frames) override {
        const std::size_t ch = static_cast<std::size_t>(channels_);
        std::size_t done = 0;
        while (done < frames) {
            // The buffer is refilled only once fully handed out, so clearing it loses nothing.
            if (next_ == pending_.size()) {
                pending_.clear();
                next_ = 0;
                if (ended_ || !refill()) {
                    // Remembered so that refill is not called again after the end. Samples it
                    // appended before returning false are still handed out first.
                    ended_ = true;
                    if (pending_.empty()) break;
                }
            }
            // pending_ counts samples and n counts frames: with 100 frames wanted and 120 stereo
            // samples left, n is 60, and the next round fetches the other 40.
            const std::size_t n = std::min(frames - done, (pending_.size() - next_) / ch);
            std::memcpy(out + done * ch, pending_.data() + next_, n * ch * sizeof(std::int16_t));
            next_ += n * ch;
            done += n;
        }
        return done;
    }

protected:
    // Appends the next portion to pending_; false at the end (having appended
    // whatever came before it).
    virtual bool refill() = 0;

    // Appends interleaved frames of `channels` channels; more than two are averaged to mono.
    void push(const std::int16_t* in, std::size_t frames, int channels) {
        if (channels <= 2) {
            pending_.insert(pending_.end(), in, in + frames * static_cast<std::size_t>(channels));
            return;
        }
        for (std::size_t f = 0; f < frames; ++f) {
            int sum = 0;
            // Summed in int, as several 16-bit samples can exceed 16 bits: 20000, 20000, 10000 and
            // 10000 give 60000 and an average of 15000.
            for (int c = 0; c < channels; ++c) sum += in[f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            pending_.push_back(static_cast<std::int16_t>(sum / channels));
        }
    }
    // Must agree with push, since read uses this count to split pending_ into frames.
    static int kept_channels(int channels) { return channels <= 2 ? channels : 1; }
    bool has_pending() const { return next_ < pending_.size(); }

private:
    std::vector<std::int16_t> pending_;
    // Index of the next sample to hand out, not the next frame; it moves by whole frames.
    std::size_t next_ = 0;
    bool ended_ = false;
};

// --- Ogg Vorbis (Tremor) over a memory cursor ---

struct Memory_Cursor {
    // Borrowed from the caller and not freed here.
    const unsigned char* data;
    std::size_t size;
    // Stays within 0..size, which keeps the subtraction in ogg_read from wrapping around.
    std::size_t pos;
};

// Follows fread: returns whole items, not bytes, and 0 once the data is used up.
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
    // A target outside the data is refused and the position kept. Seeking exactly to the end is
    // allowed, which is how a reader finds the size.
    if (at < 0 || at > static_cast<long long>(c->size)) return -1;
    c->pos = static_cast<std::size_t>(at);
    return 0;
}
// The memory belongs to the caller, so there is nothing to close.
int ogg_close(void*) { return 0; }
long ogg_tell(void* source) { return static_cast<long>(static_cast<Memory_Cursor*>(source)->pos); }

// The library keeps the address of cursor_, so the object has to stay where it is once open has
// been called.
class Ogg_Decoder : public Buffered_Decoder {
public:
    Ogg_Decoder(const unsigned char* data, std::size_t size) : cursor_{data, size, 0} {}
    ~Ogg_Decoder() override {
        // Only a stream that opened is cleared here.
        if (open_) ov_clear(&vf_);
    }

    bool open(std::string& error) {
        ov_callbacks callbacks{ogg_read, ogg_seek, ogg_close, ogg_tell};
        if (ov_open_callbacks(&cursor_, &vf_, nullptr, 0, callbacks) != 0) {
            // A file cut short has no last page to seek to; read it as a stream.
            cursor_.pos = 0;
            // Without a seek callback Tremor treats the source as unseekable and reads it from
            // front to back.
            ov_callbacks stream{ogg_read, nullptr, ogg_close, nullptr};
            if (ov_open_callbacks(&cursor_, &vf_, nullptr, 0, stream) != 0) {
                error = "not a readable Ogg Vorbis stream";
                return false;
            }
        }
        open_ = true;
        vorbis_info* info = ov_info(&vf_, -1);
        // The stream's own channel count is kept apart from channels_, because ov_read delivers
        // all of its channels before push reduces them.
        source_channels_ = info ? info->channels : 0;
        rate_ = info ? static_cast<int>(info->rate) : 0;
        if (source_channels_ <= 0 || rate_ <= 0) {
            error = "Ogg Vorbis stream without channels";
            return false;
        }
        channels_ = kept_channels(source_channels_);
        format_ = "ogg";
        // An unseekable stream gives a negative total, which becomes 0, meaning the length is not
        // known.
        const ogg_int64_t total = ov_pcm_total(&vf_, -1);
        declared_ = total > 0 ? static_cast<std::uint64_t>(total) : 0;
        return true;
    }

protected:
    bool refill() override {
        std::int16_t buffer[4096];
        for (;;) {
            int section = 0;
            // Returns bytes, not samples: 4096 bytes of stereo are 1024 frames of two 16-bit
            // samples.
            const long got = ov_read(&vf_, reinterpret_cast<char*>(buffer), sizeof buffer, &section);
            if (got == OV_HOLE) continue;  // a gap in the data: go on after it
            // Zero is the end of the stream and other negative values are errors; both end the
            // sound with what was decoded so far.
            if (got <= 0) return false;
            // A chained stream whose channels change cannot go on as one sound.
            vorbis_info* info = ov_info(&vf_, -1);
            // Checked before push, so a portion with another channel count is not mixed into the
            // earlier samples.
            if (!info || info->channels != source_channels_) return false;
            push(buffer, static_cast<std::size_t>(got) / 2 / static_cast<std::size_t>(source_channels_), source_channels_);
            if (has_pending()) return true;
        }
    }

private:
    Memory_Cursor cursor_;
    OggVorbis_File vf_{};
    bool open_ = false;
    int source_channels_ = 0;
};

// --- WAV ---

class Wav_Decoder : public Sound_Decoder {
public:
    // Walks the chunks until the sound data, then checks the format before any frame is read. The
    // format chunk must come before the data chunk, as the walk stops there.
    bool open(const unsigned char* data, std::size_t size, std::string& error) {
        // Skips the 12 bytes of RIFF, size and WAVE, which open_sound_decoder has already checked.
        std::size_t pos = 12;
        bool have_format = false;
        int block = 0;
        while (pos + 8 <= size) {
            const unsigned char* chunk = data + pos;
            const std::uint32_t length = le32(chunk + 4);
            // Limits the claimed length to the bytes really there, so a false length cannot lead
            // reads past the end.
            const std::size_t available = std::min<std::size_t>(length, size - pos - 8);
            if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
                tag_ = le16(chunk + 8);
                source_channels_ = le16(chunk + 10);
                rate_ = static_cast<int>(le32(chunk + 12));
                block = le16(chunk + 20);
                bits_ = le16(chunk + 22);
                // The sub-format's first two bytes carry the actual format tag. They lie at offset
                // 24 of the chunk body, hence the need for 26 bytes.
                if (tag_ == 0xFFFE && available >= 26) tag_ = le16(chunk + 8 + 24);  // the extensible format's sub-format
                have_format = true;
            } else if (std::memcmp(chunk, "data", 4) == 0) {
                pcm_ = chunk + 8;
                pcm_bytes_ = available;  // a cut-off file plays what it holds
                break;
            }
            // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14.
            pos += 8 + static_cast<std::size_t>(length) + (length & 1);
        }
        if (!have_format || !pcm_) {
            error = "WAV file without format or data";
            return false;
        }
        // Tag 3 is IEEE float, taken only at 32 bits; other sizes fall to the error below.
        is_float_ = tag_ == 3 && bits_ == 32;
        if ((tag_ != 1 && !is_float_) || (tag_ == 1 && bits_ != 8 && bits_ != 16 && bits_ != 24 && bits_ != 32)) {
            error = "WAV data is not PCM";
            return false;
        }
        // Requires the block size to match the channels and bits, 4 for 16-bit stereo. Together
        // with the checks above this makes block nonzero for the division that follows.
        if (source_channels_ <= 0 || source_channels_ > 8 || rate_ <= 0 || block != source_channels_ * bits_ / 8) {
            error = "WAV format is inconsistent";
            return false;
        }
        // An incomplete last frame is dropped: 10 bytes in blocks of 4 make 2 frames.
        frames_ = pcm_bytes_ / static_cast<std::size_t>(block);
        if (frames_ == 0) {
            error = "WAV file holds no sound";
            return false;
        }
        block_ = static_cast<std::size_t>(block);
        channels_ = source_channels_ <= 2 ? source_channels_ : 1;
        format_ = "wav";
        declared_ = frames_;
        return true;
    }

    // Converts frames directly from the file's bytes and stops at frames_, so reads after the end
    // return 0.
    std::size_t read(std::int16_t* out, std::size_t frames) override {
        const std::size_t n = std::min(frames, frames_ - next_);
        for (std::size_t f = 0; f < n; ++f, ++next_) {
            const unsigned char* frame = pcm_ + next_ * block_;
            if (source_channels_ <= 2) {
                for (int c = 0; c < source_channels_; ++c) *out++ = sample(frame, c);
            } else {
                // More than two channels are averaged to mono, matching the count set in open.
                int sum = 0;
                for (int c = 0; c < source_channels_; ++c) sum += sample(frame, c);
                *out++ = static_cast<std::int16_t>(sum / source_channels_);
            }
        }
        return n;
    }

private:
    // Converts one channel's sample of a frame to 16 bits. Wider integers keep their two highest
    // bytes, which come last in little-endian order.
    std::int16_t sample(const unsigned char* frame, int channel) const {
        const unsigned char* s = frame + static_cast<std::size_t>(channel) * static_cast<std::size_t>(bits_ / 8);
        if (is_float_) {
            float f;
            std::uint32_t u = le32(s);
            // Copies the bit pattern into the float, which avoids an invalid pointer cast.
            std::memcpy(&f, &u, sizeof f);
            // Only NaN differs from itself; it becomes silence, as converting it to an integer is
            // undefined.
            if (!(f == f)) f = 0.0f;
            // Clamped first so that loud values cannot overflow: 1.5 gives 32767, 0.5 gives 16383
            // and -1.0 gives -32767.
            return static_cast<std::int16_t>(std::max(-1.0f, std::min(1.0f, f)) * 32767.0f);
        }
        // 8-bit WAV is unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        if (bits_ == 8) return static_cast<std::int16_t>((static_cast<int>(s[0]) - 128) * 256);  // a shift would be undefined below 128
        if (bits_ == 16) return static_cast<std::int16_t>(le16(s));
        // Skips the lowest byte: 56 34 12 in hex gives 0x1234.
        if (bits_ == 24) return static_cast<std::int16_t>(le16(s + 1));
        return static_cast<std::int16_t>(le16(s + 2));
    }

    const unsigned char* pcm_ = nullptr;
    std::size_t pcm_bytes_ = 0;
    std::size_t block_ = 0;
    std::size_t frames_ = 0;
    std::size_t next_ = 0;
    int tag_ = 0;
    int bits_ = 0;
    int source_channels_ = 0;
    bool is_float_ = false;
};

// --- MP3 (libmpg123), fed from memory a portion at a time ---

bool looks_like_mp3(const unsigned char* data, std::size_t size) {
    if (size >= 3 && std::memcmp(data, "ID3", 3) == 0) return true;
    // Tests for a frame header: eleven set sync bits, then no reserved layer, bit rate or sample
    // rate value. FF FB 90 in hex passes. Other data can match by chance, so open_sound_decoder
    // still tries the module loader if the MP3 decoder fails.
    return size >= 4 && data[0] == 0xFF && (data[1] & 0xE0) == 0xE0 && (data[1] & 0x06) != 0 &&
           (data[2] & 0xF0) != 0xF0 && (data[2] & 0x0C) != 0x0C;
}

class Mp3_Decoder : public Buffered_Decoder {
public:
    Mp3_Decoder(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
    ~Mp3_Decoder() override {
        if (mh_) mpg123_delete(mh_);
    }

    bool open(std::string& error) {
        // A function static, so the library is initialised once, at the first MP3 opened.
        static const bool initialised = mpg123_init() == MPG123_OK;
        (void)initialised;
        int err = 0;
        mh_ = mpg123_new(nullptr, &err);
        if (!mh_) {
            error = "MP3 decoder unavailable";
            return false;
        }
        mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Clears the accepted formats so that the loop below allows only signed 16-bit output, in
        // mono or stereo; refill reads into a buffer of that type.
        mpg123_format_none(mh_);
        const long* rates = nullptr;
        std::size_t count = 0;
        mpg123_rates(&rates, &count);
        for (std::size_t i = 0; i < count; ++i) mpg123_format(mh_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // The first sound decoded tells the format, and that it is an MP3 at all.
        if (mpg123_open_feed(mh_) != MPG123_OK || (!refill() && !has_pending()) || channels_ <= 0 || rate_ <= 0) {
            error = "not a decodable MP3 stream";
            return false;
        }
        // The sound decoded while probing stays in pending_, so the first read still starts at the
        // beginning.
        format_ = "mp3";
        // A length that is not positive is declared as 0.
        const off_t length = mpg123_length(mh_);
        declared_ = length > 0 ? static_cast<std::uint64_t>(length) : 0;
        return true;
    }

protected:
    // Alternates between taking decoded sound and feeding more of the file until there is
    // something to hand out.
    bool refill() override {
        std::int16_t buffer[8192];
        for (;;) {
            std::size_t done = 0;
            const int r = mpg123_read(mh_, reinterpret_cast<unsigned char*>(buffer), sizeof buffer, &done);
            if (r == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0, encoding = 0;
                mpg123_getformat(mh_, &rate, &channels, &encoding);
                // The first format met fixes the channels and rate, which open then checks.
                if (channels_ == 0) {
                    channels_ = channels;
                    rate_ = static_cast<int>(rate);
                } else if (channels != channels_) {
                    return false;  // the samples would no longer interleave as they did
                }
            }
            // Comes before the result is examined, because a call asking for more data may have
            // delivered sound as well. 4608 bytes of stereo are 1152 frames.
            if (done > 0 && channels_ > 0) push(buffer, done / 2 / static_cast<std::size_t>(channels_), channels_);
            if (r == MPG123_NEED_MORE) {
                // The library wants more but the whole file has been fed, so this is the normal
                // end.
                if (fed_ == size_) return false;
                const std::size_t n = std::min<std::size_t>(size_ - fed_, 16384);
                if (mpg123_feed(mh_, data_ + fed_, n) != MPG123_OK) return false;
                // Counts the bytes already fed, so each part of the file is passed on once and in
                // order.
                fed_ += n;
            } else if (r != MPG123_OK && r != MPG123_NEW_FORMAT) {
                return false;  // done, or an error
            }
            if (has_pending()) return true;
        }
    }

private:
    const unsigned char* data_;
    std::size_t size_;
    std::size_t fed_ = 0;
    mpg123_handle* mh_ = nullptr;
};

// --- Tracker modules (libxmp), rendered once through ---

class Module_Decoder : public Buffered_Decoder {
public:
    // Undoes just the steps open completed, in reverse order: player, module, context.
    ~Module_Decoder() override {
        if (!ctx_) return;
        if (playing_) xmp_end_player(ctx_);
        if (loaded_) xmp_release_module(ctx_);
        xmp_free_context(ctx_);
    }

    bool open(const unsigned char* data, std::size_t size, std::string& error) {
        ctx_ = xmp_create_context();
        if (!ctx_) {
            error = "module player unavailable";
            return false;
        }
        // No signature was checked for modules, so data of an unknown kind is refused at this
        // point.
        if (xmp_load_module_from_memory(ctx_, const_cast<unsigned char*>(data), static_cast<long>(size)) != 0) {
            error = "not a sound file of a known format";
            return false;
        }
        loaded_ = true;
        if (xmp_start_player(ctx_, module_rate, 0) != 0) {
            error = "module holds no sound";
            return false;
        }
        playing_ = true;
        // The player is started without format flags, which in libxmp means 16-bit stereo.
        channels_ = 2;
        rate_ = module_rate;
        format_ = "module";
        xmp_frame_info info;
        xmp_get_frame_info(ctx_, &info);
        const std::uint64_t limit = static_cast<std::uint64_t>(module_rate) * module_seconds_limit;
        // total_time is in milliseconds: 180000 gives 180000 * 44100 / 1000 = 7938000 frames. A
        // negative time counts as 0, and the time limit caps the result as it does in refill.
        declared_ = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::max(info.total_time, 0)) * module_rate / 1000, limit);
        return true;
    }

protected:
    bool refill() override {
        // One pass through the song: the player ends at its first loop back,
        // or the time limit does.
        std::int16_t buffer[4096];
        const std::uint64_t limit = static_cast<std::uint64_t>(module_rate) * module_seconds_limit;
        if (rendered_ >= limit || xmp_play_buffer(ctx_, buffer, sizeof buffer, 1) != 0) return false;
        // The buffer's 4096 samples make 2048 stereo frames.
        push(buffer, 2048, 2);
        // The limit is tested before each portion, so the last may overrun it by less than 2048
        // frames.
        rendered_ += 2048;
        return true;
    }

private:
    xmp_context ctx_ = nullptr;
    bool loaded_ = false;
    bool playing_ = false;
    std::uint64_t rendered_ = 0;
};

}  // namespace

// Returns an opened decoder, or null with the reason in error. After a failed MP3 attempt error
// may be set even though a module then opens, so judge by the pointer.
std::unique_ptr<Sound_Decoder> open_sound_decoder(const unsigned char* data, std::size_t size, std::string& error) {
    if (!data || size == 0) {
        error = "empty sound file";
        return nullptr;
    }
    // Ogg and WAV signatures are distinctive, so a failure there is final and its own message is
    // kept.
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) {
        auto d = std::make_unique<Ogg_Decoder>(data, size);
        if (!d->open(error)) return nullptr;
        return d;
    }
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0) {
        auto d = std::make_unique<Wav_Decoder>();
        if (!d->open(data, size, error)) return nullptr;
        return d;
    }
    if (looks_like_mp3(data, size)) {
        auto d = std::make_unique<Mp3_Decoder>(data, size);
        if (d->open(error)) return d;
    }
    auto d = std::make_unique<Module_Decoder>();
    if (!d->open(data, size, error)) return nullptr;
    return d;
}

// Decodes at most max_frames and records in out.whole whether that was the entire sound. On
// failure out is left unchanged.
bool decode_sound_file(const unsigned char* data, std::size_t size, Decoded_Sound& out, std::string& error,
                       std::size_t max_frames) {
    std::unique_ptr<Sound_Decoder> decoder = open_sound_decoder(data, size, error);
    if (!decoder) return false;
    const std::size_t ch = static_cast<std::size_t>(decoder->channels());
    // Nothing is sized from what the file claims: the samples grow as they decode.
    std::vector<std::int16_t> samples;
    std::size_t frames = 0;
    bool whole = false;
    for (;;) {
        // Shrinks to the room left: with a limit of 40000 the reads are 16384, 16384 and 7232, and
        // then 0 ends the loop.
        const std::size_t want = std::min<std::size_t>(max_frames - frames, 16384);
        if (want == 0) break;
        samples.resize((frames + want) * ch);
        const std::size_t got = decoder->read(samples.data() + frames * ch, want);
        frames += got;
        // A short read is the decoder's sign of the end, so no further probe is needed.
        if (got < want) {
            whole = true;
            break;
        }
    }
    // Cuts off the part of the last block that was not filled.
    samples.resize(frames * ch);
    if (!whole) {
        // At the limit, one more frame is tried, so that a sound exactly max_frames long still
        // counts as whole. The frame is thrown away.
        std::vector<std::int16_t> one(ch);
        whole = decoder->read(one.data(), 1) == 0;
    }
    if (frames == 0) {
        error = std::string(decoder->format()) + " file holds no sound";
        return false;
    }
    out.pcm = std::make_shared<Pcm_Data>();
    out.pcm->samples = std::move(samples);
    out.pcm->channels = static_cast<int>(ch);
    out.rate = decoder->rate();
    out.format = decoder->format();
    // This is what the file claims and may differ from the frames decoded, or be 0 when unknown.
    out.declared_frames = decoder->declared_frames();
    out.whole = whole;
    return true;
}

}  // namespace vemo_platform
