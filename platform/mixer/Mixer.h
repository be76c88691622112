// The software mixer under every audio API of the platform layer.
//
// Voices play 16-bit PCM (mono or stereo, any rate) resampled to the output
// rate and summed into interleaved 16-bit stereo. The game's thread changes
// voices; the output's thread (or a test) pulls mixed frames with mix(). Both
// go through one lock that is held only while voice state is read or written,
// never around a device call or a decode: a streamed voice reads blocks that a
// decoder filled beforehand (PcmStream.h).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vemo_platform {

// Interleaved signed 16-bit samples. Voices that share one buffer share the
// data (duplicated DirectSound buffers).
struct Pcm_Data {
    std::vector<std::int16_t> samples;
    int channels = 1;

    std::uint32_t frames() const {
        return channels > 0 ? static_cast<std::uint32_t>(samples.size() / static_cast<std::size_t>(channels)) : 0;
    }
};
using Pcm_Ptr = std::shared_ptr<Pcm_Data>;

class Pcm_Stream;

class Mixer {
public:
    static constexpr int output_channels = 2;
    // Length of the gain ramps that keep volume changes, stops and pauses free of clicks.
    static constexpr int ramp_frames = 64;

    explicit Mixer(int output_rate = 44100);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int output_rate() const { return output_rate_; }

    // A new stopped voice at position 0 with gain 1 on both sides; returns its id.
    int add_voice(Pcm_Ptr data, int rate);
    // Stops the voice (fading out what it was playing) and forgets it.
    void remove_voice(int id);
    bool has_voice(int id) const;

    // Starts from the current position. A voice that reached its end starts again from 0.
    void play(int id, bool loop);
    // Silences the voice over a short ramp; the position stays where it was.
    void stop(int id);
    void set_paused(int id, bool paused);
    bool is_paused(int id) const;
    void set_loop(int id, bool loop);
    bool is_looping(int id) const;
    // Playing: started, not stopped, not at the end of a one-shot. A paused voice is playing.
    bool is_playing(int id) const;
    void set_position(int id, std::uint32_t frame);
    std::uint32_t position(int id) const;
    // Linear gains of the left and right output channels.
    void set_gain(int id, float left, float right);
    void set_rate(int id, int rate);
    int rate(int id) const;
    // Replaces the data a voice plays (a channel given another sample); stops it first.
    void set_data(int id, Pcm_Ptr data, int rate);
    // Gives the voice a sound decoded as it plays; stops it first. Its
    // position runs over the whole sound, and it ends or loops where the
    // decoder found the sound's end.
    void set_stream(int id, std::shared_ptr<Pcm_Stream> stream, int rate);

    // Writes samples into shared data, under the lock, so a voice playing it never
    // reads a half-written buffer.
    void write_pcm(const Pcm_Ptr& data, std::size_t first_sample, const std::int16_t* src, std::size_t count);
    void read_pcm(const Pcm_Ptr& data, std::size_t first_sample, std::int16_t* dst, std::size_t count) const;

    // Linear factor on the whole output (the system's wave volume).
    void set_master_gain(float gain);
    float master_gain() const;

    // Mixes the next frames into out (interleaved stereo, 2 x frames samples).
    void mix(std::int16_t* out, int frames);
    // Number of voices that produce sound now (playing voices and fading tails).
    int audible_voices() const;
    // Frames mixed so far.
    std::uint64_t frames_mixed() const;

private:
    struct Voice {
        Pcm_Ptr data;
        std::shared_ptr<Pcm_Stream> stream;  // instead of data, for a sound decoded as it plays
        std::uint64_t pos = 0;   // 32.32 fixed-point frame position
        std::uint64_t step = 0;  // 32.32 frames of data per output frame
        int rate = 0;
        bool used = false;
        bool playing = false;
        bool paused = false;
        bool loop = false;
        bool tail = false;  // a fading copy of a stopped voice, freed when silent
        float target[2] = {1.0f, 1.0f};
        float gain[2] = {1.0f, 1.0f};
        float delta[2] = {0.0f, 0.0f};
        int ramp = 0;
    };

    Voice* find(int id);
    const Voice* find(int id) const;
    std::uint64_t step_for(int rate) const;
    void start_ramp(Voice& v, float left, float right);
    // One frame of a running gain ramp: the gain steps, or lands on its target.
    static void step_ramp(Voice& v);
    // Leaves a short fade-out of what the voice was playing.
    void spawn_tail(const Voice& v);
    // A voice's samples, held whole or streamed (one of the two), from the start, stopped.
    void set_source(int id, Pcm_Ptr data, std::shared_ptr<Pcm_Stream> stream, int rate);
    // The frames a fading tail of a streamed voice plays, copied, since the
    // voice goes on reading its stream.
    static Pcm_Ptr stream_excerpt(const Voice& v);
    int new_slot();
    // Adds one voice's frames into the accumulator; false when the voice ended.
    bool render(Voice& v, float* acc, int frames);
    bool render_stream(Voice& v, float* acc, int frames);

    int output_rate_;
    mutable std::mutex lock_;
    std::vector<Voice> voices_;
    std::vector<int> free_slots_;
    std::vector<float> acc_;
    float master_target_ = 1.0f;
    float master_gain_ = 1.0f;
    std::uint64_t frames_mixed_ = 0;
};

}  // namespace vemo_platform
