// The demo's end-to-end check: plays the demo headless through a scripted
// session (menu, a click on Play, playing, pausing, back to the menu, a
// round played with a gamepad, Quit) and checks what came out.
//
//   demo_check <demo program> <script> <output folder> <golden folder>
//   demo_check --shots <screenshot folder> <golden folder> [name ...]   (pictures made on Windows)
//
// - the demo exits with status 0;
// - its screenshots match the golden pictures (pad.png: the ship steered by
//   a gamepad): at most 2 in 255 mean difference per channel, and at most 1% of pixels off by more than 48
//   in any channel (room for rounding in blending, not for a moved sprite);
// - its sound recording holds the menu music, then the click of the Play
//   button at the frame the script presses it, and silence while loading and
//   while paused.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

#include <stb_image.h>

namespace {

int failures = 0;

void check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++failures;
}

// The frame length of a headless run, and the frames of the script's events.
const double frame_ms = 16.0;
const int menu_frame = 62;       // the menu replaces the loading screen
const int play_click_frame = 161;  // the press on Play reaches the game
const int pause_frame = 421;
const int leave_frame = 471;

// Loads a screenshot and its golden picture as RGBA and, when both are there
// and of one size, hands them to `judge`.
template <class Judge>
bool compare_pictures(const std::string& shot, const std::string& golden, std::string& detail, Judge judge) {
    int w1, h1, n1, w2, h2, n2;
    unsigned char* a = stbi_load(shot.c_str(), &w1, &h1, &n1, 4);
    unsigned char* b = stbi_load(golden.c_str(), &w2, &h2, &n2, 4);
    bool ok = false;
    if (!a || !b) {
        detail = !a ? "cannot read " + shot : "cannot read " + golden;
    } else if (w1 != w2 || h1 != h2) {
        detail = "size differs";
    } else {
        ok = judge(a, b, w1, h1);
    }
    stbi_image_free(a);
    stbi_image_free(b);
    return ok;
}

bool compare_png(const std::string& shot, const std::string& golden, std::string& detail) {
    return compare_pictures(shot, golden, detail, [&](const unsigned char* a, const unsigned char* b, int w1, int h1) {
        double sum = 0;
        long far = 0;
        const long pixels = static_cast<long>(w1) * h1;
        for (long i = 0; i < pixels; ++i) {
            int worst = 0;
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(a[i * 4 + c] - b[i * 4 + c]);
                sum += d;
                worst = std::max(worst, d);
            }
            if (worst > 48) ++far;
        }
        const double mean = sum / (pixels * 3.0);
        const double far_share = static_cast<double>(far) / pixels;
        char text[128];
        std::snprintf(text, sizeof text, "mean difference %.2f, %.2f%% of pixels far off", mean, far_share * 100);
        detail = text;
        return mean <= 2.0 && far_share <= 0.01;
    });
}

// Another rasterizer's picture (Windows' Direct3D under Wine): RGB within 2
// on at least 99.9% of pixels, and every pixel beyond that on an edge of the
// golden picture (its colour changes within one pixel).
bool compare_across(const std::string& shot, const std::string& golden, std::string& detail) {
    return compare_pictures(shot, golden, detail, [&](const unsigned char* a, const unsigned char* b, int w1, int h1) {
        auto same = [&](long i, long j) {
            return b[i * 4] == b[j * 4] && b[i * 4 + 1] == b[j * 4 + 1] && b[i * 4 + 2] == b[j * 4 + 2];
        };
        long off = 0, inside = 0;
        for (int y = 0; y < h1; ++y) {
            for (int x = 0; x < w1; ++x) {
                const long i = static_cast<long>(y) * w1 + x;
                int worst = 0;
                for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(a[i * 4 + c] - b[i * 4 + c]));
                if (worst <= 2) continue;
                ++off;
                bool edge = false;
                for (int dy = -1; dy <= 1 && !edge; ++dy)
                    for (int dx = -1; dx <= 1 && !edge; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < w1 && ny < h1 && !same(i, static_cast<long>(ny) * w1 + nx))
                            edge = true;
                    }
                if (!edge) ++inside;
            }
        }
        const long pixels = static_cast<long>(w1) * h1;
        char text[128];
        std::snprintf(text, sizeof text, "%ld pixels off by more than 2, %ld of them away from edges", off, inside);
        detail = text;
        return off * 1000 <= pixels && inside == 0;
    });
}

struct Wav {
    int rate = 0, channels = 0;
    std::vector<float> mono;  // -1 .. 1
};

bool read_wav(const std::string& path, Wav& wav) {
    std::ifstream f(path, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) { return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24); };
    auto u16 = [&](size_t at) { return static_cast<unsigned>(b[at] | (b[at + 1] << 8)); };
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return false;
    size_t at = 12;
    int bits = 0;
    while (at + 8 <= b.size()) {
        const std::string id(b.begin() + at, b.begin() + at + 4);
        const std::uint32_t size = u32(at + 4);
        if (id == "fmt ") {
            wav.channels = static_cast<int>(u16(at + 10));
            wav.rate = static_cast<int>(u32(at + 12));
            bits = static_cast<int>(u16(at + 22));
        } else if (id == "data") {
            if (bits != 16 || wav.channels < 1) return false;
            const size_t frames = std::min<size_t>(size, b.size() - at - 8) / (2 * wav.channels);
            for (size_t i = 0; i < frames; ++i) {
                float s = 0;
                for (int c = 0; c < wav.channels; ++c)
                    s += static_cast<std::int16_t>(u16(at + 8 + (i * wav.channels + c) * 2)) / 32768.0f;
                wav.mono.push_back(s / wav.channels);
            }
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

// Loudness of the stretch [from, to) seconds.
double rms(const Wav& w, double from, double to) {
    const size_t a = static_cast<size_t>(std::max(0.0, from) * w.rate);
    const size_t b = std::min(w.mono.size(), static_cast<size_t>(to * w.rate));
    if (b <= a) return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += w.mono[i] * w.mono[i];
    return std::sqrt(sum / (b - a));
}

// Loudness of the high-passed signal (sample differences): the click is
// bright, the music mellow.
double bright(const Wav& w, double from, double to) {
    const size_t a = static_cast<size_t>(std::max(0.0, from) * w.rate) + 1;
    const size_t b = std::min(w.mono.size(), static_cast<size_t>(to * w.rate));
    if (b <= a) return 0;
    double sum = 0;
    for (size_t i = a; i < b; ++i) {
        const double d = w.mono[i] - w.mono[i - 1];
        sum += d * d;
    }
    return std::sqrt(sum / (b - a));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--shots") {
        // Screenshots made elsewhere (the Windows build under Wine), checked
        // against the golden pictures with another rasterizer's tolerance;
        // names after the folders check only those (a session cut short).
        std::vector<std::string> names = {"loading_half", "menu", "game", "pause", "pad"};
        if (argc > 4) names.assign(argv + 4, argv + argc);
        for (const std::string& name : names) {
            std::string detail;
            const bool same = compare_across(std::string(argv[2]) + "/" + name + ".png",
                                             std::string(argv[3]) + "/" + name + ".png", detail);
            check(same, name + ".png matches the golden picture (" + detail + ")");
        }
        return failures ? 1 : 0;
    }
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: %s <demo> <script> <output folder> <golden folder>\n"
                     "       %s --shots <screenshot folder> <golden folder> [name ...]\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::string demo = argv[1], script = argv[2], out = argv[3], golden = argv[4];
    const std::string command = "'" + demo + "' --headless --script '" + script + "' --out '" + out + "'";
    std::printf("running %s\n", command.c_str());
    std::fflush(stdout);
    const int status = std::system(command.c_str());
    check(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0, "the demo exits with status 0");

    for (const char* name : {"loading_half", "menu", "game", "pause", "pad"}) {
        std::string detail;
        const bool same = compare_png(out + "/" + name + ".png", golden + "/" + name + ".png", detail);
        check(same, std::string(name) + ".png matches the golden picture (" + detail + ")");
    }

    Wav wav;
    if (!read_wav(out + "/sound.wav", wav)) {
        check(false, "sound.wav is a 16-bit WAV file");
        return 1;
    }
    check(wav.rate == 44100, "sound.wav is recorded at 44100 Hz");
    const double s = frame_ms / 1000.0;
    const double menu = menu_frame * s, click = (play_click_frame - 1) * s, pause = pause_frame * s,
                 leave = leave_frame * s;
    std::printf("loudness: loading %.4f, menu %.4f, game %.4f, paused %.4f\n", rms(wav, 0.1, menu - 0.05),
                rms(wav, menu + 0.8, click - 0.05), rms(wav, click + 1.0, pause - 0.05), rms(wav, pause + 0.4, leave - 0.05));
    check(rms(wav, 0.1, menu - 0.05) < 0.002, "silence while loading");
    check(rms(wav, menu + 0.8, click - 0.05) > 0.02, "the menu music plays");
    check(rms(wav, click + 1.0, pause - 0.05) > 0.02, "the game music plays");
    check(rms(wav, pause + 0.4, leave - 0.05) < 0.002, "the music is paused with the game");
    // The click: bright sound within 20 ms of the press, far brighter than
    // the music just before it.
    const double before = bright(wav, click - 0.5, click - 0.01);
    const double at = bright(wav, click, click + 0.02);
    std::printf("brightness: before the click %.4f, at the click %.4f\n", before, at);
    check(at > 4 * before && at > 0.02, "the click sounds when Play is pressed");
    std::printf("%s\n", failures ? "demo check FAILED" : "demo check passed");
    return failures ? 1 : 0;
}
