// The software mixer and the decoders.
//   BM_Mix32Voices: 32 looping voices (mono and stereo, 8 to 48 kHz, panned,
//     at different volumes) mixed to 44100 Hz stereo in device-sized blocks;
//     one iteration is one second of output, so its CPU time over one second
//     is the share of one core the mixing takes.
//   BM_DecodeOggPiece: a 3-minute Ogg Vorbis piece decoded whole from memory
//     by the decoder behind FSOUND_Sample_Load; the rate is MB of PCM per second.
//   BM_LoadOggPiece: the same piece through FSOUND_Sample_Load, which decodes
//     only its head and keeps the file to decode the rest as it plays.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "audio_out/AudioOutput.h"
#include "fmod/Fmod.h"
#include "fmod/FmodDecode.h"
#include "mixer/Mixer.h"

namespace {

using namespace vemo_platform;

void BM_Mix32Voices(benchmark::State& state) {
    Mixer mixer(44100);
    const int rates[] = {8000, 11025, 22050, 44100, 48000, 32000, 16000, 24000};
    for (int v = 0; v < 32; ++v) {
        auto pcm = std::make_shared<Pcm_Data>();
        pcm->channels = v % 3 == 0 ? 2 : 1;
        const int rate = rates[v % 8];
        const int frames = rate / 2 + v * 37;
        for (int f = 0; f < frames; ++f) {
            const auto s = static_cast<std::int16_t>(3000 * std::sin(0.05 * (v + 1) * f));
            for (int c = 0; c < pcm->channels; ++c) pcm->samples.push_back(s);
        }
        const int id = mixer.add_voice(pcm, rate);
        mixer.set_gain(id, 0.2f + 0.02f * v, 0.9f - 0.02f * v);
        mixer.play(id, true);
    }
    std::vector<std::int16_t> block(1024 * 2);
    for (auto _ : state) {
        for (int done = 0; done < 44100; done += 1024) {
            const int n = std::min(1024, 44100 - done);
            mixer.mix(block.data(), n);
        }
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["audio_seconds"] = benchmark::Counter(static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMillisecond);

using vemo_bench::read_file;

// tests/data, found beside this source file.
std::string data_dir() {
    std::string here = __FILE__;
    return here.substr(0, here.rfind("bench/")) + "tests/data";
}

// 360 chained half-second stereo links at 44100 Hz: three minutes. Empty,
// with the benchmark skipped, when the link is missing.
std::vector<char> three_minute_piece(benchmark::State& state) {
    const std::vector<char> link = read_file(data_dir() + "/audio/tone1000_stereo44100.ogg");
    std::vector<char> piece;
    if (link.empty()) {
        state.SkipWithError("missing tests/data/audio/tone1000_stereo44100.ogg");
        return piece;
    }
    for (int i = 0; i < 360; ++i) piece.insert(piece.end(), link.begin(), link.end());
    return piece;
}

void BM_DecodeOggPiece(benchmark::State& state) {
    const std::vector<char> piece = three_minute_piece(state);
    if (piece.empty()) return;
    double pcm_bytes = 0;
    for (auto _ : state) {
        Decoded_Sound d;
        std::string why;
        if (!decode_sound_file(reinterpret_cast<const unsigned char*>(piece.data()), piece.size(), d, why)) {
            state.SkipWithError("decoding failed");
            break;
        }
        pcm_bytes += d.pcm->samples.size() * 2.0;
        state.counters["piece_seconds"] = d.pcm->frames() / 44100.0;
    }
    state.counters["PCM_MB_per_s"] = benchmark::Counter(pcm_bytes / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeOggPiece)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadOggPiece(benchmark::State& state) {
    const std::vector<char> piece = three_minute_piece(state);
    if (piece.empty()) return;
    audio_set_manual(true);
    FSOUND_Init(44100, 32, 0);
    for (auto _ : state) {
        FSOUND_SAMPLE* s = FSOUND_Sample_Load(FSOUND_UNMANAGED, piece.data(), FSOUND_LOADMEMORY, 0,
                                              static_cast<int>(piece.size()));
        if (!s) {
            state.SkipWithError("loading failed");
            break;
        }
        state.counters["piece_seconds"] = FSOUND_Sample_GetLength(s) / 44100.0;
        FSOUND_Sample_Free(s);
    }
    FSOUND_Close();
}
BENCHMARK(BM_LoadOggPiece)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
