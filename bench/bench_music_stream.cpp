// Long music, streamed against decoded whole, in one run.
//   BM_LongMusic/ogg: 20 minutes of stereo at 44100 Hz, encoded by oggenc -q 3
//   BM_LongMusic/mp3: 12 minutes, encoded by lame -b 160
// The pieces are made once (the encoders get the frames on a pipe) and kept
// in VEMO_BENCH_MUSIC_DIR (default /tmp/vemo-bench-music). Each is read in a
// child process of its own, so each peak is its own:
//   after: FSOUND_Sample_Load from memory, the caller's bytes dropped as the
//     engine drops them, then played looping through its end and on past the
//     loop, pulled as fast as the decoder fills;
//   before: the whole piece decoded at once, as FSOUND_Sample_Load did.
// Counters: the file's MB, each child's peak resident MB and seconds, the
// frames each decoded (and the encoder's frames), and whether the streamed
// samples, the first time through and after the loop, equal the whole decoding's.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "audio_out/AudioOutput.h"
#include "fmod/Fmod.h"
#include "fmod/FmodDecode.h"
#include "fmod/FmodStream.h"

namespace {

using namespace vemo_platform;

constexpr int rate = 44100;

std::string music_dir() {
    const char* d = std::getenv("VEMO_BENCH_MUSIC_DIR");
    return d && *d ? d : "/tmp/vemo-bench-music";
}

// Something an encoder has to work at: three voices wandering in pitch over a
// slow chord, with a little noise, different on each side.
void write_music(std::FILE* out, long frames) {
    const double pi = 3.14159265358979323846;
    double phase[3] = {0, 0, 0};
    unsigned noise = 12345;
    std::vector<std::int16_t> block(2 * 4096);
    for (long f = 0; f < frames;) {
        const long n = std::min<long>(4096, frames - f);
        for (long i = 0; i < n; ++i, ++f) {
            const double t = static_cast<double>(f) / rate;
            double l = 0, r = 0;
            for (int v = 0; v < 3; ++v) {
                const double freq = 110.0 * (v + 2) * (1.0 + 0.25 * std::sin(t * (0.05 + 0.03 * v)));
                phase[v] += 2 * pi * freq / rate;
                const double s = std::sin(phase[v]);
                l += s * (v == 0 ? 0.3 : 0.15);
                r += s * (v == 2 ? 0.3 : 0.15);
            }
            noise = noise * 1103515245u + 12345u;
            const double hiss = (static_cast<double>((noise >> 16) & 0x7FFF) / 32768.0 - 0.5) * 0.02;
            block[2 * i] = static_cast<std::int16_t>(std::lround((l + hiss) * 20000));
            block[2 * i + 1] = static_cast<std::int16_t>(std::lround((r - hiss) * 20000));
        }
        std::fwrite(block.data(), sizeof(std::int16_t), static_cast<std::size_t>(2 * n), out);
    }
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// Encodes the piece unless it is there already; the encoders take raw frames.
std::string piece(const std::string& kind, long frames) {
    const std::string path = music_dir() + "/piece_" + std::to_string(frames) + "." + kind;
    if (exists(path)) return path;
    if (std::system(("mkdir -p '" + music_dir() + "'").c_str()) != 0) return "";
    const std::string part = path + ".part";
    const std::string command =
        kind == "ogg" ? "oggenc -Q -r -R 44100 -C 2 -B 16 -q 3 -o '" + part + "' -"
                      : "lame --quiet -r -s 44.1 --bitwidth 16 --signed --little-endian -m j -b 160 - '" + part + "'";
    std::FILE* pipe = popen(command.c_str(), "w");
    if (!pipe) return "";
    write_music(pipe, frames);
    if (pclose(pipe) != 0 || std::rename(part.c_str(), path.c_str()) != 0) return "";
    return path;
}

using vemo_bench::read_file;

// FNV-1a over samples.
struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    void add(const std::int16_t* s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            h ^= static_cast<std::uint16_t>(s[i]);
            h *= 1099511628211ull;
        }
    }
};

// What a child reports back on its pipe.
struct Report {
    std::uint64_t frames = 0;       // decoded the first time through
    std::uint64_t hash = 0;         // of those frames
    std::uint64_t loop_hash = 0;    // of the frames after the loop, as many as the head
    std::uint64_t head_hash = 0;    // of the first head frames
    double load_seconds = 0;
    double seconds = 0;
    int ok = 0;
};

Report streamed(const std::string& path) {
    Report r;
    audio_set_manual(true);
    FSOUND_Init(rate, 32, 0);
    const auto start = std::chrono::steady_clock::now();
    FSOUND_SAMPLE* s = nullptr;
    {
        std::vector<char> bytes = read_file(path);
        s = FSOUND_Sample_Load(0, bytes.data(), FSOUND_LOADMEMORY, 0, static_cast<int>(bytes.size()));
    }  // the engine hands its bytes back once the sample is made
    r.load_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!s) return r;
    FSOUND_SetLoopMode(0, FSOUND_LOOP_NORMAL);
    FSOUND_PlaySound(0, s);
    Hash whole, head, loop;
    std::vector<std::int16_t> out(2 * 32768);
    std::uint64_t pulled = 0, after_loop = 0;
    bool looped = false;
    unsigned last_position = 0;
    while (after_loop < whole_sound_frames) {
        stream_wait_filled();
        audio_pull(out.data(), 32768);
        for (std::size_t f = 0; f < 32768; ++f, ++pulled) {
            // The position goes back to the start at the loop: frames before it
            // are the first time through.
            if (!looped && pulled == FSOUND_Sample_GetLength(s) && pulled > 0) looped = true;
            if (!looped) {
                whole.add(&out[2 * f], 2);
                if (pulled < whole_sound_frames) head.add(&out[2 * f], 2);
            } else if (after_loop < whole_sound_frames) {
                loop.add(&out[2 * f], 2);
                ++after_loop;
            }
        }
        const unsigned position = FSOUND_GetCurrentPosition(0);
        if (!looped && position < last_position && position < 32768) {
            looped = true;  // a length that came out shorter than declared
        }
        last_position = position;
        if (pulled > 4ull * 3600 * rate) return r;  // never looped
    }
    r.frames = FSOUND_Sample_GetLength(s);
    r.hash = whole.h;
    r.head_hash = head.h;
    r.loop_hash = loop.h;
    r.ok = FSOUND_IsPlaying(0) ? 1 : 0;
    FSOUND_Sample_Free(s);
    FSOUND_Close();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

Report whole(const std::string& path) {
    Report r;
    const auto start = std::chrono::steady_clock::now();
    std::vector<char> bytes = read_file(path);
    Decoded_Sound d;
    std::string why;
    if (!decode_sound_file(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d, why)) return r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.load_seconds = r.seconds;
    std::vector<std::int16_t> stereo;
    const std::size_t frames = d.pcm->frames();
    Hash h, head;
    for (std::size_t f = 0; f < frames; ++f) {
        std::int16_t s[2];
        s[0] = d.pcm->samples[f * static_cast<std::size_t>(d.pcm->channels)];
        s[1] = d.pcm->samples[f * static_cast<std::size_t>(d.pcm->channels) + (d.pcm->channels == 2 ? 1 : 0)];
        h.add(s, 2);
        if (f < whole_sound_frames) head.add(s, 2);
    }
    r.frames = frames;
    r.hash = h.h;
    r.head_hash = head.h;
    r.ok = 1;
    return r;
}

// Runs one reading in a child; its peak resident size comes back with it.
Report in_child(Report (*reading)(const std::string&), const std::string& path, double& peak_mb) {
    int fds[2];
    Report r;
    if (pipe(fds) != 0) return r;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        const Report mine = reading(path);
        if (write(fds[1], &mine, sizeof mine) != static_cast<ssize_t>(sizeof mine)) _exit(2);
        _exit(0);
    }
    close(fds[1]);
    if (read(fds[0], &r, sizeof r) != static_cast<ssize_t>(sizeof r)) r = Report();
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    peak_mb = usage.ru_maxrss / 1024.0;
    return r;
}

void BM_LongMusic(benchmark::State& state, const std::string& kind, long frames) {
    const std::string path = piece(kind, frames);
    if (path.empty()) {
        state.SkipWithError(("could not encode the piece with " + std::string(kind == "ogg" ? "oggenc" : "lame")).c_str());
        return;
    }
    for (auto _ : state) {
        double after_mb = 0, before_mb = 0;
        const Report after = in_child(streamed, path, after_mb);
        const Report before = in_child(whole, path, before_mb);
        state.counters["file_MB"] = static_cast<double>(read_file(path).size()) / 1048576.0;
        state.counters["minutes"] = static_cast<double>(after.frames) / rate / 60.0;
        state.counters["after_peak_MB"] = after_mb;
        state.counters["before_peak_MB"] = before_mb;
        state.counters["after_load_s"] = after.load_seconds;
        state.counters["after_play_s"] = after.seconds;
        state.counters["before_decode_s"] = before.seconds;
        state.counters["encoded_frames"] = static_cast<double>(frames);
        state.counters["streamed_frames"] = static_cast<double>(after.frames);
        state.counters["whole_frames"] = static_cast<double>(before.frames);
        state.counters["same_samples"] = after.ok && before.ok && after.frames == before.frames && after.hash == before.hash;
        state.counters["loop_exact"] = after.ok && after.loop_hash == before.head_hash;
        if (!after.ok || !before.ok) state.SkipWithError("a reading failed");
    }
}

BENCHMARK_CAPTURE(BM_LongMusic, ogg_20min, std::string("ogg"), 20L * 60 * rate)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LongMusic, mp3_12min, std::string("mp3"), 12L * 60 * rate)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
