// Measurements on mixed sound for the audio tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace audio_probe {

constexpr double pi = 3.14159265358979323846;

// Interleaved sine of the given channel count.
inline std::vector<std::int16_t> sine(double freq, int rate, int frames, double amplitude, int channels = 1) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(frames) * channels);
    for (int f = 0; f < frames; ++f) {
        const auto v = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * pi * freq * f / rate)));
        for (int c = 0; c < channels; ++c) s[static_cast<std::size_t>(f) * channels + c] = v;
    }
    return s;
}

// One channel out of interleaved stereo.
inline std::vector<double> channel(const std::vector<std::int16_t>& stereo, int c, std::size_t from = 0,
                                   std::size_t count = SIZE_MAX) {
    std::vector<double> out;
    for (std::size_t f = from; f < stereo.size() / 2 && out.size() < count; ++f) out.push_back(stereo[2 * f + c]);
    return out;
}

inline int zero_crossings(const std::vector<double>& x) {
    int n = 0;
    for (std::size_t i = 1; i < x.size(); ++i) {
        if ((x[i - 1] < 0 && x[i] >= 0) || (x[i - 1] >= 0 && x[i] < 0)) ++n;
    }
    return n;
}

// Amplitude of the given frequency (a single DFT bin), in sample units.
inline double tone_amplitude(const std::vector<double>& x, double freq, int rate) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double a = 2 * pi * freq * static_cast<double>(i) / rate;
        re += x[i] * std::cos(a);
        im -= x[i] * std::sin(a);
    }
    return 2 * std::sqrt(re * re + im * im) / static_cast<double>(x.size());
}

inline double peak(const std::vector<double>& x) {
    double p = 0;
    for (double v : x) p = std::max(p, std::fabs(v));
    return p;
}

// Largest step between neighbouring samples: a click shows as a big one.
inline double largest_step(const std::vector<double>& x) {
    double d = 0;
    for (std::size_t i = 1; i < x.size(); ++i) d = std::max(d, std::fabs(x[i] - x[i - 1]));
    return d;
}

}  // namespace audio_probe
