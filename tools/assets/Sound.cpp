/*
 * Synthesises the effects and music by adding tones and filtered noise into one float buffer, then
 * encodes such a buffer as Ogg Vorbis. Each make function follows the same path: silence fixes the
 * length, add_tone and add_noise mix into it at given times, and normalise scales the sum last,
 * because overlapping sounds can exceed 1. Sounds running past the end of the buffer are cut off,
 * so the length chosen at the start is final. write_ogg is independent of the synthesis and takes
 * any mono buffer.
 */
#include "Sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <vorbis/vorbisenc.h>

#include "Canvas.h"

namespace assets {

namespace {

const float two_pi = 6.28318531f;

// Equal temperament: 12 semitones double the frequency, so 0 is 440 Hz, 12 is 880 Hz and 3 is
// about 523 Hz.
float note(int semitones_from_a4) { return 440.0f * std::pow(2.0f, semitones_from_a4 / 12.0f); }

Samples silence(float seconds) { return Samples(static_cast<size_t>(seconds * sample_rate), 0.0f); }

// Phase counts whole cycles, not radians. The wave starts at -1, passes 0 at a quarter and peaks
// at 1 at half a cycle.
float triangle(float phase) {
    const float p = phase - std::floor(phase);
    return p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
}

float square(float phase, float duty = 0.5f) {
    const float p = phase - std::floor(phase);
    return p < duty ? 1.0f : -1.0f;
}

// Adds a tone starting at `at` seconds: waveform, attack and decay in seconds.
enum class Wave { sine, triangle, square };

void add_tone(Samples& out, float at, float length, float freq, float volume, Wave wave, float attack,
              float release, float glide = 0.0f) {
    const size_t start = static_cast<size_t>(at * sample_rate);
    const size_t count = static_cast<size_t>(length * sample_rate);
    float phase = 0;
    for (size_t i = 0; i < count && start + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / sample_rate;
        float env = 1.0f;
        if (t < attack) env = t / attack;
        // Multiplies rather than assigns, so a tone shorter than attack plus release still fades
        // at both ends.
        if (t > length - release) env *= std::max(0.0f, (length - t) / release);
        const float f = freq * (1.0f + glide * t / length);
        // Phase is accumulated step by step because the frequency may change; computing it as f *
        // t would bend the pitch wrongly during a glide.
        phase += f / sample_rate;
        float s = 0;
        switch (wave) {
            case Wave::sine: s = std::sin(two_pi * phase); break;
            case Wave::triangle: s = triangle(phase); break;
            // Halved because a square wave carries more energy than a sine of the same peak.
            case Wave::square: s = square(phase) * 0.5f; break;
        }
        out[start + i] += s * env * volume;
    }
}

// Decay is a rate per second: 200 over 0.015 s fades to exp(-3), about 5 percent. A smooth value
// near 1 lets almost all the noise through, while a small one leaves a dull rumble.
void add_noise(Samples& out, float at, float length, float volume, float decay, float smooth, std::uint32_t seed) {
    Random rnd(seed);
    const size_t start = static_cast<size_t>(at * sample_rate);
    const size_t count = static_cast<size_t>(length * sample_rate);
    float low = 0;
    for (size_t i = 0; i < count && start + i < out.size(); ++i) {
        const float t = static_cast<float>(i) / sample_rate;
        const float white = rnd.range(-1, 1);
        low += (white - low) * smooth;  // one-pole low pass
        out[start + i] += low * volume * std::exp(-t * decay);
    }
}

void normalise(Samples& s, float peak) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // A silent buffer has no peak to scale by and is left alone.
    if (m > 0)
        for (float& v : s) v *= peak / m;
}

}  // namespace

Samples make_click() {
    Samples s = silence(0.09f);
    add_tone(s, 0, 0.06f, 1760, 0.8f, Wave::sine, 0.001f, 0.05f, -0.3f);
    add_tone(s, 0, 0.03f, 3520, 0.3f, Wave::sine, 0.001f, 0.025f);
    add_noise(s, 0, 0.015f, 0.4f, 200, 0.6f, 11);
    normalise(s, 0.8f);
    return s;
}

// Two notes a fifth apart, 880 and about 1319 Hz; the second starts at 0.07 s, before the first
// ends at 0.10 s.
Samples make_pickup() {
    Samples s = silence(0.32f);
    add_tone(s, 0.00f, 0.10f, note(12), 0.5f, Wave::square, 0.003f, 0.05f);
    add_tone(s, 0.07f, 0.22f, note(19), 0.5f, Wave::square, 0.003f, 0.18f);
    add_tone(s, 0.07f, 0.22f, note(31), 0.15f, Wave::sine, 0.003f, 0.2f);
    normalise(s, 0.7f);
    return s;
}

Samples make_hit() {
    Samples s = silence(0.45f);
    add_noise(s, 0, 0.45f, 1.0f, 9, 0.15f, 5);
    // The thump under the noise slides from 140 down to 56 Hz.
    add_tone(s, 0, 0.35f, 140, 0.9f, Wave::sine, 0.002f, 0.25f, -0.6f);
    normalise(s, 0.8f);
    return s;
}

Samples make_start() {
    Samples s = silence(0.75f);
    const int steps[4] = {3, 7, 10, 15};  // C E G C above A4
    for (int i = 0; i < 4; ++i) {
        add_tone(s, i * 0.11f, 0.3f, note(steps[i]), 0.4f, Wave::triangle, 0.004f, 0.22f);
        add_tone(s, i * 0.11f, 0.3f, note(steps[i] + 12), 0.12f, Wave::sine, 0.004f, 0.22f);
    }
    normalise(s, 0.75f);
    return s;
}

Samples make_menu_music() {
    // Eight bars at 80 bpm in A minor: Am F C G, a soft arpeggio over pads.
    const float beat = 60.0f / 80.0f;
    const int bars = 4;
    // A beat is 0.75 s, so four bars of four beats make 12 s.
    Samples s = silence(bars * 4 * beat);
    // One row per bar, lowest note first, in semitones from A4. The pads play it an octave lower
    // and the bass takes the first note two octaves lower: -12 - 24 = -36 is 55 Hz.
    const int chords[4][3] = {{-12, -9, -5}, {-16, -12, -9}, {-9, -5, -2}, {-14, -10, -7}};
    for (int bar = 0; bar < bars; ++bar) {
        const float t0 = bar * 4 * beat;
        for (int v = 0; v < 3; ++v)
            add_tone(s, t0, 4 * beat, note(chords[bar][v] - 12), 0.10f, Wave::triangle, 0.6f, 0.8f);
        add_tone(s, t0, 4 * beat, note(chords[bar][0] - 24), 0.22f, Wave::sine, 0.05f, 0.5f);
        for (int step = 0; step < 8; ++step) {
            // Cycles through the three chord notes and moves up an octave at the half bar, so the
            // indices run 0 1 2 0, then 1 2 0 1 higher.
            const int tone = chords[bar][step % 3] + (step >= 4 ? 12 : 0);
            add_tone(s, t0 + step * beat * 0.5f, beat * 0.9f, note(tone), 0.14f, Wave::sine, 0.01f, 0.5f);
        }
    }
    normalise(s, 0.6f);
    return s;
}

Samples make_game_music() {
    // Four bars at 128 bpm in E minor: a bouncing bass, hats and a lead riff.
    const float beat = 60.0f / 128.0f;
    const int bars = 4;
    Samples s = silence(bars * 4 * beat);
    const int roots[4] = {-17, -17, -21, -19};  // E E C D
    // -100 marks a rest; the test against -50 below relies on real notes staying well above that.
    const int riff[16] = {7, 10, 12, 10, 7, 5, 7, -100, 7, 10, 12, 14, 12, 10, 7, -100};
    for (int bar = 0; bar < bars; ++bar) {
        const float t0 = bar * 4 * beat;
        for (int e = 0; e < 8; ++e) {
            const int octave = (e % 2) ? 12 : 0;
            add_tone(s, t0 + e * beat * 0.5f, beat * 0.45f, note(roots[bar] - 12 + octave), 0.35f, Wave::square, 0.003f,
                     0.08f);
            // The seed differs for each hat, from 100 to 131, so the hits do not repeat the same
            // noise.
            add_noise(s, t0 + e * beat * 0.5f, 0.05f, 0.12f, 60, 0.9f, 100u + bar * 8 + e);
        }
        add_tone(s, t0, 0.18f, 70, 0.8f, Wave::sine, 0.002f, 0.15f, -0.5f);  // kick on one and three
        add_tone(s, t0 + 2 * beat, 0.18f, 70, 0.8f, Wave::sine, 0.002f, 0.15f, -0.5f);
        for (int q = 0; q < 16; ++q) {
            // Sixteen quarter-beat steps fill a bar, and each bar enters the riff four steps
            // later: bar 1 starts at riff[4]. In bar 2 the lead drops by 4 semitones, as the bass
            // root does from -17 to -21.
            const int n = riff[(q + bar * 4) % 16];
            if (n < -50) continue;
            add_tone(s, t0 + q * beat * 0.25f, beat * 0.24f, note(n + (bar == 2 ? -4 : 0)), 0.18f, Wave::triangle,
                     0.004f, 0.05f);
        }
    }
    normalise(s, 0.6f);
    return s;
}

bool write_ogg(const std::string& path, const Samples& samples, float quality) {
    std::ofstream file(path, std::ios::binary);
    if (!file) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    // Nothing but vi has been set up at this point, so it is the only thing to clear on failure.
    if (vorbis_encode_init_vbr(&vi, 1, sample_rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "vemo asset tool");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x56454d4f);  // a fixed serial number keeps builds identical
    ogg_page og;
    ogg_packet op;
    auto write_page = [&](const ogg_page& page) {
        file.write(reinterpret_cast<const char*>(page.header), page.header_len);
        file.write(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    {
        ogg_packet header, comments, codebooks;
        // Vorbis needs these three packets before any audio. Flushing them forces the pages out
        // even when not full, so the audio starts on a fresh page.
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &codebooks);
        while (ogg_stream_flush(&os, &og) != 0) write_page(og);
    }
    const size_t chunk = 1024;
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // Feeds up to 1024 samples per round; 1984 samples go in as 1024, 960 and then 0.
        const size_t n = std::min(chunk, samples.size() - done);
        if (n == 0) {
            // A count of zero tells the encoder that the input has ended, so it can mark the last
            // packet.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::memcpy(buffer[0], samples.data() + done, n * sizeof(float));
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // With no packet passed, the result goes through the bitrate manager, which hands out
            // the finished packets below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                // pageout yields a page only once enough data has gathered, so short input may
                // produce none for several rounds.
                while (!eos && ogg_stream_pageout(&os, &og) != 0) {
                    write_page(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            // Everything is flushed once the last packet has gone out.
            while (ogg_stream_flush(&os, &og) != 0) write_page(og);
            eos = true;
        }
    }
    // The info goes last because the encoder state refers to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return static_cast<bool>(file);
}

}  // namespace assets
