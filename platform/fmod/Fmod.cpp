/*
 * Implements the FSOUND calls on the shared software mixer. One process-wide state holds the
 * mutex, the last error, the channels and the managed samples, and each channel owns a mixer voice
 * until the channels are closed. Loading decodes bytes into a sample, either whole or as a head
 * plus a source for streaming; playing gives that sample to a channel's voice, with a decoding
 * feed if it streams. FSOUND_Init has to come before loading or playing. The public functions take
 * the lock where they use the state, and the helpers working on it expect it held, since the mutex
 * is not recursive.
 */
#include "fmod/Fmod.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio_out/AudioOutput.h"
#include "fmod/FmodDecode.h"
#include "fmod/FmodStream.h"
#include "mixer/Mixer.h"
#include "mixer/PcmStream.h"

namespace vemo_platform {

// Managed samples are owned by the sample list, unmanaged ones by the caller until
// FSOUND_Sample_Free. The PCM is held by shared pointer, and a streamed sample's source holds the
// same head.
struct FSOUND_SAMPLE {
    Pcm_Ptr pcm;                            // the whole sound, or a streamed one's head
    std::shared_ptr<Stream_Source> stream;  // set for a sound decoded as it plays
    int rate = 0;
    unsigned int mode = 0;
    // A negative index means the sample is not in the managed list, which free_sample relies on.
    int index = FSOUND_UNMANAGED;
};

namespace {

// Volume, pause and loop mode belong to the channel and outlast the sample played on it; new
// channels from FSOUND_Init bring back these defaults.
struct Channel {
    int voice = -1;
    // Not owned. detach_sample clears it before the sample is deleted, so it does not dangle.
    FSOUND_SAMPLE* sample = nullptr;
    std::shared_ptr<Stream_Feed> feed;  // decoding the sample, when it streams
    int volume = 255;
    bool paused = false;
    unsigned int loop_mode = 0;  // 0: the sample's own
};

struct Fsound_State {
    std::mutex lock;
    bool initialised = false;
    // Successful FSOUND_Init, FSOUND_Sample_Load and FSOUND_PlaySound reset this; other calls
    // leave an earlier error standing even when they succeed.
    int error = FMOD_ERR_NONE;
    std::vector<Channel> channels;
    std::map<int, FSOUND_SAMPLE*> samples;  // the managed sample list
};

Fsound_State& state() {
    // Allocated once and not destroyed, so calls made while static objects are torn down at exit
    // still find a live mutex.
    static Fsound_State* s = new Fsound_State();
    return *s;
}

// The channel's own mode wins when set: FSOUND_LOOP_OFF is 1, not 0, so it silences the loop flag
// of a sample loaded with FSOUND_LOOP_NORMAL. Normal and bidirectional loops both give true.
bool loops(const Channel& c) {
    unsigned int mode = c.loop_mode ? c.loop_mode : (c.sample ? c.sample->mode : 0);
    return (mode & (FSOUND_LOOP_NORMAL | FSOUND_LOOP_BIDI)) != 0;
}

// Maps 0..255 to a linear gain, the same on both sides: 255 gives 1.0 and 51 gives 0.2.
void apply_gain(const Channel& c) {
    const float g = static_cast<float>(c.volume) / 255.0f;
    audio_mixer().set_gain(c.voice, g, g);
}

// The channel for a call on one channel; sets the error when there is none.
Channel* channel_at(Fsound_State& s, int channel) {
    if (!s.initialised) {
        s.error = FMOD_ERR_UNINITIALIZED;
        return nullptr;
    }
    // Negative values such as FSOUND_FREE and FSOUND_ALL end here too, so callers must handle them
    // first.
    if (channel < 0 || channel >= static_cast<int>(s.channels.size())) {
        s.error = FMOD_ERR_INVALID_PARAM;
        return nullptr;
    }
    // The pointer is good only while the lock is held, because FSOUND_Init and FSOUND_Close
    // rebuild the vector.
    return &s.channels[static_cast<std::size_t>(channel)];
}

// Closes before dropping the reference, as another holder may keep the feed alive after the reset.
// Does nothing for a channel without a feed.
void close_feed(Channel& c) {
    if (c.feed) c.feed->close();
    c.feed.reset();
}

// Empties each voice that plays the sample, since one sample may be on several channels at once.
// The voices themselves remain for later plays.
void detach_sample(Fsound_State& s, FSOUND_SAMPLE* sample) {
    for (Channel& c : s.channels) {
        if (c.sample == sample) {
            audio_mixer().set_data(c.voice, nullptr, 0);
            close_feed(c);
            c.sample = nullptr;
        }
    }
}

// Channels let go first, then the list entry goes, and only then the memory; any other order would
// leave a pointer to a deleted sample.
void free_sample(Fsound_State& s, FSOUND_SAMPLE* sample) {
    detach_sample(s, sample);
    if (sample->index >= 0) s.samples.erase(sample->index);
    delete sample;
}

// Removes each voice before closing its feed, so the mixer no longer draws on a feed being closed.
// The voice numbers are lost with the cleared vector.
void close_channels(Fsound_State& s) {
    for (Channel& c : s.channels) {
        audio_mixer().remove_voice(c.voice);
        close_feed(c);
    }
    s.channels.clear();
}

}  // namespace

// mixrate is only checked for range, because the mixer has its own rate. A failed check leaves
// running channels untouched.
signed char FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned int /*flags*/) {
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (mixrate < 4000 || mixrate > 192000 || maxsoftwarechannels < 1 || maxsoftwarechannels > 1024) {
        s.error = FMOD_ERR_INVALID_PARAM;
        return 0;
    }
    if (s.initialised) {
        // Initialising again starts over with fresh channels; samples stay.
        close_channels(s);
    } else {
        // Done only on the first initialisation, so that the single audio_release in FSOUND_Close
        // balances it.
        audio_acquire();
    }
    s.initialised = true;
    // The vector is empty here on both paths, so each channel starts with default settings.
    s.channels.resize(static_cast<std::size_t>(maxsoftwarechannels));
    for (Channel& c : s.channels) c.voice = audio_mixer().add_voice(nullptr, 0);
    s.error = FMOD_ERR_NONE;
    return 1;
}

// Unmanaged samples are not in the list and stay the caller's to free. A second call returns at
// once, which keeps the output from being released twice.
void FSOUND_Close() {
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.initialised) return;
    close_channels(s);
    while (!s.samples.empty()) free_sample(s, s.samples.begin()->second);
    // Comes after the channels and managed samples are gone, when no channel has a feed open.
    stream_shutdown();
    s.initialised = false;
    audio_release();
}

int FSOUND_GetError() {
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.error;
}

// Gives 0 before FSOUND_Init and after FSOUND_Close, when the vector is empty.
int FSOUND_GetMaxChannels() {
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return static_cast<int>(s.channels.size());
}

// Gets the bytes, decodes them, and only then touches the sample list, so a load that fails in
// reading or decoding leaves the sample already in that slot alone. The lock is held throughout,
// so other calls wait for the decoding.
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* name_or_data, unsigned int inputmode, int offset,
                                  int length) {
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.initialised) {
        s.error = FMOD_ERR_UNINITIALIZED;
        return nullptr;
    }
    if (!name_or_data || index < FSOUND_UNMANAGED || offset < 0) {
        s.error = FMOD_ERR_INVALID_PARAM;
        return nullptr;
    }
    std::vector<unsigned char> file;
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    // The sound starts at name_or_data + offset, and length counts from there, not from the start
    // of the memory.
    if (inputmode & FSOUND_LOADMEMORY) {
        if (length <= 0) {
            s.error = FMOD_ERR_INVALID_PARAM;
            return nullptr;
        }
        bytes = reinterpret_cast<const unsigned char*>(name_or_data) + offset;
        size = static_cast<std::size_t>(length);
    } else {
        std::FILE* f = std::fopen(name_or_data, "rb");
        if (!f) {
            s.error = FMOD_ERR_FILE_NOTFOUND;
            return nullptr;
        }
        unsigned char chunk[65536];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) file.insert(file.end(), chunk, chunk + n);
        std::fclose(f);
        // An offset equal to the file size passes with nothing left to read, and the decoder then
        // turns it down as FMOD_ERR_FILE_FORMAT.
        if (static_cast<std::size_t>(offset) > file.size()) {
            s.error = FMOD_ERR_FILE_BAD;
            return nullptr;
        }
        bytes = file.data() + offset;
        size = file.size() - static_cast<std::size_t>(offset);
        // A length of 0, or one beyond the end, means the rest of the file: with 1000 bytes and
        // offset 200, length 0 gives 800 bytes and length 300 gives 300.
        if (length > 0 && static_cast<std::size_t>(length) < size) size = static_cast<std::size_t>(length);
    }
    // A short sound decodes whole; a longer one keeps its head decoded and
    // the file, and decodes the rest as it plays.
    Decoded_Sound decoded;
    std::shared_ptr<Stream_Source> stream;
    std::string why;
    try {
        if (!decode_sound_file(bytes, size, decoded, why, whole_sound_frames)) {
            s.error = FMOD_ERR_FILE_FORMAT;
            return nullptr;
        }
        if (!decoded.whole) {
            stream = std::make_shared<Stream_Source>();
            // Copied because the local file buffer dies on return, while the stream goes on
            // decoding from these bytes.
            stream->bytes.assign(bytes, bytes + size);
            stream->rate = decoded.rate;
            // Taken before any folding to mono below, so it is the channel count the decoder
            // delivers.
            stream->decoded_channels = decoded.pcm->channels;
            stream->declared_frames = decoded.declared_frames;
        }
    } catch (const std::bad_alloc&) {
        // Like the real call: no sample, an error code, nothing thrown.
        s.error = FMOD_ERR_MEMORY;
        return nullptr;
    }
    if (inputmode & FSOUND_FORCEMONO && decoded.pcm->channels == 2) {
        std::vector<std::int16_t>& v = decoded.pcm->samples;
        // Folding in place works because frame f is written at f and read from 2f and 2f + 1,
        // which are not yet overwritten. The sum is made in int, so two loud samples do not
        // overflow: 30000 and 20000 give 25000.
        for (std::size_t f = 0; f < v.size() / 2; ++f) v[f] = static_cast<std::int16_t>((v[2 * f] + v[2 * f + 1]) / 2);
        v.resize(v.size() / 2);
        decoded.pcm->channels = 1;
    }
    // Set after the folding, so the source and the sample share the same head.
    if (stream) stream->head = decoded.pcm;
    // Finds the lowest unused slot: with 0, 1 and 3 taken the sample gets 2.
    if (index == FSOUND_FREE) {
        index = 0;
        while (s.samples.count(index)) ++index;
    } else if (index >= 0) {
        auto old = s.samples.find(index);
        // Freeing the old sample also silences the channels still playing it.
        if (old != s.samples.end()) free_sample(s, old->second);
    }
    FSOUND_SAMPLE* sample = new FSOUND_SAMPLE();
    sample->pcm = decoded.pcm;
    sample->stream = stream;
    sample->rate = decoded.rate;
    // Decoded sound is 16-bit signed whatever the file held. Loop flags come from inputmode, with
    // FSOUND_LOOP_OFF when it has none.
    sample->mode = FSOUND_16BITS | FSOUND_SIGNED | FSOUND_2D | (decoded.pcm->channels == 2 ? FSOUND_STEREO : FSOUND_MONO) |
                   (inputmode & (FSOUND_LOOP_NORMAL | FSOUND_LOOP_BIDI) ? (inputmode & (FSOUND_LOOP_NORMAL | FSOUND_LOOP_BIDI))
                                                                          : FSOUND_LOOP_OFF);
    sample->index = index;
    if (index >= 0) s.samples[index] = sample;
    s.error = FMOD_ERR_NONE;
    return sample;
}

void FSOUND_Sample_Free(FSOUND_SAMPLE* sample) {
    if (!sample) return;
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    free_sample(s, sample);
}

// Unmanaged samples are not found here, since only indexes from 0 up are entered in the list.
FSOUND_SAMPLE* FSOUND_Sample_Get(int index) {
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.samples.find(index);
    return it == s.samples.end() ? nullptr : it->second;
}

// For a streamed sample the PCM is just the head, so the length has to come from the source.
unsigned int FSOUND_Sample_GetLength(FSOUND_SAMPLE* sample) {
    if (!sample) return 0;
    return sample->stream ? sample->stream->length() : sample->pcm->frames();
}

// Only the rate comes from the sample; full volume, centre pan and middle priority are fixed.
// Output pointers may be null.
signed char FSOUND_Sample_GetDefaults(FSOUND_SAMPLE* sample, int* frequency, int* volume, int* pan, int* priority) {
    if (!sample) return 0;
    if (frequency) *frequency = sample->rate;
    if (volume) *volume = 255;
    if (pan) *pan = 128;
    if (priority) *priority = 128;
    return 1;
}

unsigned int FSOUND_Sample_GetMode(FSOUND_SAMPLE* sample) { return sample ? sample->mode : 0; }

// Replaces whatever the channel played, then puts the channel's kept volume, loop mode and pause
// on the voice. Returns the real channel number, which matters when FSOUND_FREE was passed.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample) {
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.initialised) {
        s.error = FMOD_ERR_UNINITIALIZED;
        return -1;
    }
    if (!sample) {
        s.error = FMOD_ERR_INVALID_PARAM;
        return -1;
    }
    if (channel == FSOUND_FREE) {
        for (std::size_t i = 0; i < s.channels.size(); ++i) {
            if (!audio_mixer().is_playing(s.channels[i].voice)) {
                channel = static_cast<int>(i);
                break;
            }
        }
        // Still FSOUND_FREE means the search found no idle voice; no playing sound is cut off to
        // make room.
        if (channel == FSOUND_FREE) {
            s.error = FMOD_ERR_CHANNEL_ALLOC;
            return -1;
        }
    }
    Channel* c = channel_at(s, channel);
    if (!c) return -1;
    Mixer& m = audio_mixer();
    c->sample = sample;
    // The previous sound's feed has to go even if the new sample does not stream.
    close_feed(*c);
    if (sample->stream) {
        // The channel's own decoder and ring; the head plays while the decoder catches up.
        try {
            // Each play gets its own ring and feed, so one streamed sample can run on several
            // channels at different positions.
            auto ring = std::make_shared<Pcm_Stream>(sample->pcm, Stream_Feed::block_frames, Stream_Feed::block_count);
            c->feed = std::make_shared<Stream_Feed>(sample->stream, ring);
            m.set_stream(c->voice, ring, sample->rate);
            stream_start(c->feed);
        } catch (const std::exception&) {
            // No memory for the ring, or no thread to decode: nothing plays.
            m.set_data(c->voice, nullptr, 0);
            close_feed(*c);
            // Undoes the assignment above, so the channel does not report a sample that failed to
            // start.
            c->sample = nullptr;
            s.error = FMOD_ERR_MEMORY;
            return -1;
        }
    } else {
        m.set_data(c->voice, sample->pcm, sample->rate);
    }
    apply_gain(*c);
    m.play(c->voice, loops(*c));
    // A pause set before the play is kept, so the sound waits until FSOUND_SetPaused lifts it.
    if (c->paused) m.set_paused(c->voice, true);
    s.error = FMOD_ERR_NONE;
    return channel;
}

signed char FSOUND_StopSound(int channel) {
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // Before FSOUND_Init, FSOUND_ALL falls through to channel_at, which reports the uninitialised
    // state.
    if (channel == FSOUND_ALL && s.initialised) {
        for (Channel& c : s.channels) audio_mixer().stop(c.voice);
        return 1;
    }
    Channel* c = channel_at(s, channel);
    if (!c) return 0;
    audio_mixer().stop(c->voice);
    audio_mixer().set_position(c->voice, 0);
    return 1;
}

signed char FSOUND_SetVolume(int channel, int volume) {
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // Out-of-range volumes are clamped, not refused: 300 becomes 255 and -5 becomes 0.
    volume = volume < 0 ? 0 : volume > 255 ? 255 : volume;
    if (channel == FSOUND_ALL && s.initialised) {
        for (Channel& c : s.channels) {
            c.volume = volume;
            apply_gain(c);
        }
        return 1;
    }
    Channel* c = channel_at(s, channel);
    if (!c) return 0;
    c->volume = volume;
    apply_gain(*c);
    return 1;
}

// Returns 0 for a bad channel as well as for a silent one; only the bad channel sets the error.
int FSOUND_GetVolume(int channel) {
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    Channel* c = channel_at(s, channel);
    return c ? c->volume : 0;
}

signed char FSOUND_SetPaused(int channel, signed char paused) {
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (channel == FSOUND_ALL && s.initialised) {
        for (Channel& c : s.channels) {
            c.paused = paused != 0;
            audio_mixer().set_paused(c.voice, c.paused);
        }
        return 1;
    }
    Channel* c = channel_at(s, channel);
    if (!c) return 0;
    c->paused = paused != 0;
    audio_mixer().set_paused(c->voice, c->paused);
    return 1;
}

signed char FSOUND_GetPaused(int channel) {
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    Channel* c = channel_at(s, channel);
    return c && c->paused ? 1 : 0;
}

// Changes the voice at once and is kept for later plays, overriding the loop flags of the samples.
signed char FSOUND_SetLoopMode(int channel, unsigned int loopmode) {
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    Channel* c = channel_at(s, channel);
    if (!c) return 0;
    const unsigned int mode = loopmode & (FSOUND_LOOP_OFF | FSOUND_LOOP_NORMAL | FSOUND_LOOP_BIDI);
    // Bits outside the three loop flags are ignored, but at least one loop flag must be there.
    // This also keeps 0 free to mean the sample's own mode.
    if (mode == 0) {
        s.error = FMOD_ERR_INVALID_PARAM;
        return 0;
    }
    c->loop_mode = mode;
    audio_mixer().set_loop(c->voice, loops(*c));
    return 1;
}

signed char FSOUND_IsPlaying(int channel) {
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    Channel* c = channel_at(s, channel);
    return c && audio_mixer().is_playing(c->voice) ? 1 : 0;
}

// Stopping does not clear the sample, so this may name one that is no longer heard.
FSOUND_SAMPLE* FSOUND_GetCurrentSample(int channel) {
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    Channel* c = channel_at(s, channel);
    return c ? c->sample : nullptr;
}

// Also 0 for a bad channel, which sets the error.
unsigned int FSOUND_GetCurrentPosition(int channel) {
    Fsound_State& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    Channel* c = channel_at(s, channel);
    return c ? audio_mixer().position(c->voice) : 0;
}

}  // namespace vemo_platform
