/*
 * Mixes voices into 16-bit stereo: mix() has render() or render_stream() add each playing voice
 * into a float accumulator, then applies the master gain, rounds and clamps. A voice id is an
 * index into voices_, and freed slots are reused through free_slots_. Stops, pauses, jumps and
 * source changes leave a fading copy, a tail, in a slot of its own, so the voice itself can change
 * at once. Helpers such as find, new_slot and spawn_tail expect lock_ to be held by their caller.
 * new_slot can move the vector, so a Voice pointer must be looked up again after spawn_tail.
 */
#include "mixer/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mixer/PcmStream.h"

namespace vemo_platform {

namespace {
// One whole frame in 32.32 fixed point: the high half of a position is the frame index, the low
// half the fraction.
constexpr std::uint64_t one = std::uint64_t(1) << 32;
// Turns the low 32 bits into a fraction for interpolation: 0x80000000 becomes 0.5.
constexpr float frac_scale = 1.0f / 4294967296.0f;
}  // namespace

Mixer::Mixer(int output_rate) : output_rate_(output_rate > 0 ? output_rate : 44100) {}

Mixer::Voice* Mixer::find(int id) {
    if (id < 0 || id >= static_cast<int>(voices_.size())) return nullptr;
    Voice& v = voices_[static_cast<std::size_t>(id)];
    // Tails are hidden from callers: their slots are freed by mix() alone, so no outside id may
    // control one.
    return v.used && !v.tail ? &v : nullptr;
}

const Mixer::Voice* Mixer::find(int id) const { return const_cast<Mixer*>(this)->find(id); }

std::uint64_t Mixer::step_for(int rate) const {
    if (rate <= 0) return one;
    // Rounded to the nearest step. A rate of 22050 at an output of 44100 gives 2^31, half a frame
    // of data per output frame. A rate of zero or less, above, plays one frame per output frame.
    return static_cast<std::uint64_t>(static_cast<double>(rate) / output_rate_ * static_cast<double>(one) + 0.5);
}

int Mixer::new_slot() {
    if (!free_slots_.empty()) {
        int id = free_slots_.back();
        free_slots_.pop_back();
        // A reused slot is cleared first, so nothing of the former voice's gains or position
        // carries over.
        voices_[static_cast<std::size_t>(id)] = Voice();
        return id;
    }
    voices_.emplace_back();
    return static_cast<int>(voices_.size() - 1);
}

void Mixer::step_ramp(Voice& v) {
    // Call only with ramp above 0. The last step assigns the target instead of adding, so rounding
    // errors in the deltas don't remain in the gain.
    if (--v.ramp == 0) {
        v.gain[0] = v.target[0];
        v.gain[1] = v.target[1];
    } else {
        v.gain[0] += v.delta[0];
        v.gain[1] += v.delta[1];
    }
}

void Mixer::start_ramp(Voice& v, float left, float right) {
    v.target[0] = left;
    v.target[1] = right;
    // The ramp leaves from the gain reached so far, so a change during a running ramp doesn't
    // jump. From 1 to 0 the gain falls by 1/64 per frame.
    v.delta[0] = (left - v.gain[0]) / ramp_frames;
    v.delta[1] = (right - v.gain[1]) / ramp_frames;
    v.ramp = ramp_frames;
}

Pcm_Ptr Mixer::stream_excerpt(const Voice& v) {
    Pcm_Stream& st = *v.stream;
    Pcm_Ptr out = std::make_shared<Pcm_Data>();
    out->channels = st.channels();
    // Enough frames for a whole ramp, with one more for the partial frame and one for the
    // interpolation partner. At step 1.0 and fraction 0 that is 64 + 2 = 66; at half speed, 32 + 2
    // = 34.
    const std::uint64_t needed = (((v.pos & 0xFFFFFFFFu) + v.step * ramp_frames) >> 32) + 2;
    std::uint64_t frame = v.pos >> 32;
    for (std::uint64_t k = 0; k < needed; ++k, ++frame) {
        if (frame >= st.end()) {
            if (!v.loop) break;
            frame = 0;
        }
        const std::int16_t* s = st.peek(frame);
        // Frames not available cut the excerpt short; render() then ends the tail early.
        if (!s) break;
        out->samples.insert(out->samples.end(), s, s + st.channels());
    }
    return out;
}

void Mixer::spawn_tail(const Voice& v) {
    // A voice that is stopped, paused or at zero gain makes no sound, so there is nothing to fade.
    if (!v.playing || v.paused || (v.gain[0] == 0.0f && v.gain[1] == 0.0f)) return;
    // Copied before new_slot, which may grow the vector and leave v dangling when it refers to an
    // element.
    Voice copy = v;
    if (copy.stream) {
        copy.data = stream_excerpt(v);
        copy.stream.reset();
        // The excerpt begins at the current frame, so only the fraction of the position still
        // applies. It was already unrolled across a loop, so the copy must not loop again.
        copy.pos &= 0xFFFFFFFFu;
        copy.loop = false;
    }
    int id = new_slot();
    Voice& t = voices_[static_cast<std::size_t>(id)];
    t = copy;
    t.used = true;
    t.tail = true;
    start_ramp(t, 0.0f, 0.0f);
}

int Mixer::add_voice(Pcm_Ptr data, int rate) {
    std::lock_guard<std::mutex> guard(lock_);
    int id = new_slot();
    Voice& v = voices_[static_cast<std::size_t>(id)];
    v.used = true;
    v.data = std::move(data);
    v.rate = rate;
    v.step = step_for(rate);
    return id;
}

void Mixer::remove_voice(int id) {
    std::lock_guard<std::mutex> guard(lock_);
    Voice* v = find(id);
    if (!v) return;
    spawn_tail(*v);
    // spawn_tail may have grown the vector.
    voices_[static_cast<std::size_t>(id)] = Voice();
    // Freed only after the tail was spawned, so the tail cannot have taken this very slot.
    free_slots_.push_back(id);
}

bool Mixer::has_voice(int id) const {
    std::lock_guard<std::mutex> guard(lock_);
    return find(id) != nullptr;
}

void Mixer::play(int id, bool loop) {
    std::lock_guard<std::mutex> guard(lock_);
    Voice* v = find(id);
    if (!v) return;
    v->loop = loop;
    // A paused voice also counts as playing, so play() changes its loop flag but does not resume
    // it.
    if (v->playing) return;
    const std::uint64_t frames = v->stream ? v->stream->end() : v->data ? v->data->frames() : 0;
    if ((v->pos >> 32) >= frames) v->pos = 0;
    v->playing = true;
    v->paused = false;
    if (v->pos == 0) {
        // From the start the sound's own attack plays untouched.
        v->gain[0] = v->target[0];
        v->gain[1] = v->target[1];
        v->ramp = 0;
    } else {
        // Starting in the middle of a sound could click, so the gain rises from silence to its
        // target.
        v->gain[0] = v->gain[1] = 0.0f;
        start_ramp(*v, v->target[0], v->target[1]);
    }
}

void Mixer::stop(int id) {
    std::lock_guard<std::mutex> guard(lock_);
    Voice* v = find(id);
    if (!v) return;
    // The tail carries the fade, so the voice itself can fall silent at once and keep its
    // position.
    spawn_tail(*find(id));
    v = find(id);
    v->playing = false;
    v->paused = false;
}

void Mixer::set_paused(int id, bool paused) {
    std::lock_guard<std::mutex> guard(lock_);
    Voice* v = find(id);
    if (!v || v->paused == paused) return;
    if (paused) {
        spawn_tail(*v);
        v = find(id);
        v->paused = true;
    } else {
        v->paused = false;
        // Resuming fades in from silence, the counterpart of the tail left when pausing.
        v->gain[0] = v->gain[1] = 0.0f;
        start_ramp(*v, v->target[0], v->target[1]);
    }
}

bool Mixer::is_paused(int id) const {
    std::lock_guard<std::mutex> guard(lock_);
    const Voice* v = find(id);
    return v && v->paused;
}

void Mixer::set_loop(int id, bool loop) {
    std::lock_guard<std::mutex> guard(lock_);
    if (Voice* v = find(id)) v->loop = loop;
}

bool Mixer::is_looping(int id) const {
    std::lock_guard<std::mutex> guard(lock_);
    const Voice* v = find(id);
    return v && v->loop;
}

bool Mixer::is_playing(int id) const {
    std::lock_guard<std::mutex> guard(lock_);
    const Voice* v = find(id);
    return v && v->playing;
}

void Mixer::set_position(int id, std::uint32_t frame) {
    std::lock_guard<std::mutex> guard(lock_);
    Voice* v = find(id);
    if (!v) return;
    const std::uint64_t frames = v->stream ? v->stream->end() : v->data ? v->data->frames() : 0;
    // Clamped to the end, not refused. A voice started there begins again from 0, by the check in
    // play().
    if (frame > frames) frame = static_cast<std::uint32_t>(frames);
    if (v->playing && !v->paused) {
        // A jump while playing: fade the old place out and the new one in.
        spawn_tail(*v);
        v = find(id);
        v->gain[0] = v->gain[1] = 0.0f;
        start_ramp(*v, v->target[0], v->target[1]);
    }
    if (v->stream) {
        // After the tail took its frames from the old place.
        const std::uint32_t head = v->stream->head_frames();
        // The stream is left alone only when both the old and the new place lie within its head;
        // otherwise it has to seek.
        if ((v->pos >> 32) >= head || frame >= head) v->stream->seek(frame);
    }
    v->pos = static_cast<std::uint64_t>(frame) << 32;
}

std::uint32_t Mixer::position(int id) const {
    std::lock_guard<std::mutex> guard(lock_);
    const Voice* v = find(id);
    return v ? static_cast<std::uint32_t>(v->pos >> 32) : 0;
}

void Mixer::set_gain(int id, float left, float right) {
    std::lock_guard<std::mutex> guard(lock_);
    Voice* v = find(id);
    if (!v) return;
    if (v->playing && !v->paused) {
        // Audible changes are ramped. In the other branch nothing is heard, so the gain is set at
        // once and play() or a resume starts from the new target.
        start_ramp(*v, left, right);
    } else {
        v->target[0] = v->gain[0] = left;
        v->target[1] = v->gain[1] = right;
        v->ramp = 0;
    }
}

void Mixer::set_rate(int id, int rate) {
    std::lock_guard<std::mutex> guard(lock_);
    if (Voice* v = find(id)) {
        v->rate = rate;
        // Only the step changes; the position counts frames of data, so it stays valid at the new
        // rate.
        v->step = step_for(rate);
    }
}

int Mixer::rate(int id) const {
    std::lock_guard<std::mutex> guard(lock_);
    const Voice* v = find(id);
    return v ? v->rate : 0;
}

// No lock is taken here or in set_stream: set_source takes it, and the mutex is not recursive.
void Mixer::set_data(int id, Pcm_Ptr data, int rate) { set_source(id, std::move(data), nullptr, rate); }

void Mixer::set_stream(int id, std::shared_ptr<Pcm_Stream> stream, int rate) {
    set_source(id, nullptr, std::move(stream), rate);
}

void Mixer::set_source(int id, Pcm_Ptr data, std::shared_ptr<Pcm_Stream> stream, int rate) {
    std::lock_guard<std::mutex> guard(lock_);
    Voice* v = find(id);
    if (!v) return;
    spawn_tail(*v);
    v = find(id);
    v->playing = false;
    v->paused = false;
    // Loop flag and gains survive the change of source; position and play state do not.
    v->pos = 0;
    v->data = std::move(data);
    v->stream = std::move(stream);
    v->rate = rate;
    v->step = step_for(rate);
}

void Mixer::write_pcm(const Pcm_Ptr& data, std::size_t first, const std::int16_t* src, std::size_t count) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!data || first >= data->samples.size()) return;
    // Offsets and counts are in samples, not frames. Writing 20 samples at 90 into a buffer of 100
    // stores the first 10 and drops the rest.
    count = std::min(count, data->samples.size() - first);
    std::memcpy(data->samples.data() + first, src, count * sizeof(std::int16_t));
}

void Mixer::read_pcm(const Pcm_Ptr& data, std::size_t first, std::int16_t* dst, std::size_t count) const {
    std::lock_guard<std::mutex> guard(lock_);
    if (!data || first >= data->samples.size()) return;
    count = std::min(count, data->samples.size() - first);
    // When the range is cut short, the remainder of dst is left untouched.
    std::memcpy(dst, data->samples.data() + first, count * sizeof(std::int16_t));
}

void Mixer::set_master_gain(float gain) {
    std::lock_guard<std::mutex> guard(lock_);
    // Only the target is set; mix() glides to it over its next block. A negative gain becomes 0.
    master_target_ = std::max(0.0f, gain);
}

float Mixer::master_gain() const {
    std::lock_guard<std::mutex> guard(lock_);
    return master_target_;
}

int Mixer::audible_voices() const {
    std::lock_guard<std::mutex> guard(lock_);
    int n = 0;
    for (const Voice& v : voices_) {
        if (v.used && v.playing && !v.paused) ++n;
    }
    return n;
}

std::uint64_t Mixer::frames_mixed() const {
    std::lock_guard<std::mutex> guard(lock_);
    return frames_mixed_;
}

bool Mixer::render_stream(Voice& v, float* acc, int frames) {
    Pcm_Stream& st = *v.stream;
    const bool stereo = st.channels() == 2;
    for (int f = 0; f < frames; ++f) {
        std::uint64_t i = v.pos >> 32;
        const std::int16_t* a = st.at(i);
        if (!a) {
            // Not decoded yet: silence, and the voice waits where it is.
            if (i < st.end()) return true;
            st.wrapped();
            if (!v.loop) return false;
            // Subtracting the length keeps the overshoot, so loops don't drift: with 1000 frames,
            // position 1000.25 becomes 0.25.
            v.pos -= st.end() << 32;
            i = v.pos >> 32;
            a = st.at(i);
            if (!a) return true;
        }
        const std::int16_t* b = st.peek(i + 1);
        // At the end of a loop the interpolation partner is the sound's first frame, which makes
        // the seam smooth. Otherwise the current frame is repeated.
        if (!b) b = i + 1 >= st.end() && v.loop ? st.head_samples() : a;
        const float frac = static_cast<float>(v.pos & 0xFFFFFFFFu) * frac_scale;
        float l, r;
        if (stereo) {
            const float l0 = a[0], r0 = a[1];
            l = l0 + (b[0] - l0) * frac;
            r = r0 + (b[1] - r0) * frac;
        } else {
            const float a0 = a[0];
            l = r = a0 + (b[0] - a0) * frac;
        }
        // Unlike render(), this needs no check for tails, as spawn_tail gives them copied data
        // instead of a stream.
        if (v.ramp > 0) step_ramp(v);
        acc[2 * f] += l * v.gain[0];
        acc[2 * f + 1] += r * v.gain[1];
        v.pos += v.step;
    }
    // Reports the end within this block, so is_playing() turns false without waiting for another
    // mix().
    if (!v.loop && (v.pos >> 32) >= st.end()) {
        st.wrapped();
        return false;
    }
    return true;
}

bool Mixer::render(Voice& v, float* acc, int frames) {
    if (v.stream) return render_stream(v, acc, frames);
    const Pcm_Data* d = v.data.get();
    const std::uint32_t len = d ? d->frames() : 0;
    if (len == 0) return false;
    const std::int16_t* s = d->samples.data();
    const std::uint64_t end = static_cast<std::uint64_t>(len) << 32;
    const bool stereo = d->channels == 2;
    for (int f = 0; f < frames; ++f) {
        if (v.pos >= end) {
            if (!v.loop) return false;
            // A remainder, since a large step can pass the end by more than one length: with 3
            // frames, position 5 becomes 2.
            v.pos %= end;
        }
        const std::uint32_t i = static_cast<std::uint32_t>(v.pos >> 32);
        const float frac = static_cast<float>(v.pos & 0xFFFFFFFFu) * frac_scale;
        std::uint32_t j = i + 1;
        if (j >= len) j = v.loop ? 0 : i;
        float l, r;
        if (stereo) {
            const float l0 = s[2 * i], r0 = s[2 * i + 1];
            l = l0 + (s[2 * j] - l0) * frac;
            r = r0 + (s[2 * j + 1] - r0) * frac;
        } else {
            const float a0 = s[i];
            l = r = a0 + (s[j] - a0) * frac;
        }
        if (v.ramp > 0) {
            step_ramp(v);
            // The tail has reached gain 0 here, so it ends without adding this frame, and mix()
            // frees its slot.
            if (v.tail && v.ramp == 0) return false;
        }
        acc[2 * f] += l * v.gain[0];
        acc[2 * f + 1] += r * v.gain[1];
        v.pos += v.step;
    }
    // A one-shot that has played its last frame is over now, not at the next pull.
    return v.loop || v.pos < end;
}

void Mixer::mix(std::int16_t* out, int frames) {
    if (frames <= 0) return;
    std::lock_guard<std::mutex> guard(lock_);
    // Voices are summed as floats in the 16-bit scale, so a loud sum passes its limits unharmed
    // until the clamp below.
    acc_.assign(static_cast<std::size_t>(frames) * output_channels, 0.0f);
    float* acc = acc_.data();
    for (std::size_t k = 0; k < voices_.size(); ++k) {
        Voice& v = voices_[k];
        if (!v.used || !v.playing || v.paused) continue;
        if (!render(v, acc, frames)) {
            if (v.tail) {
                v = Voice();
                free_slots_.push_back(static_cast<int>(k));
            } else {
                // A one-shot ran out: stopped, and ready to start again from the top.
                v.playing = false;
                v.pos = 0;
            }
        }
    }
    const float start = master_gain_;
    const float step = (master_target_ - start) / static_cast<float>(frames);
    for (int f = 0; f < frames; ++f) {
        // The master gain moves evenly over the block and lands exactly on the target. From 1 to 0
        // in 4 frames the factors are 0.75, 0.5, 0.25 and 0.
        const float g = f + 1 == frames ? master_target_ : start + step * static_cast<float>(f + 1);
        for (int c = 0; c < output_channels; ++c) {
            float x = acc[output_channels * f + c];
            if (g != 1.0f) x *= g;
            x = std::nearbyint(x);
            // Clamping comes before the cast, because converting a float outside the range of
            // int16_t is undefined.
            if (x > 32767.0f) x = 32767.0f;
            if (x < -32768.0f) x = -32768.0f;
            out[output_channels * f + c] = static_cast<std::int16_t>(x);
        }
    }
    master_gain_ = master_target_;
    frames_mixed_ += static_cast<std::uint64_t>(frames);
}

}  // namespace vemo_platform
