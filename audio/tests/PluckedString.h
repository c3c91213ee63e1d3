#pragma once
// A synthesised plucked string for the tuner's tests and benchmark: harmonics shaped by the pluck
// position, each decaying, the higher ones faster, with a little noise, after an optional silence.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace veltano::test {

struct PluckedString {
    double frequency = 440.0;   // Hz
    double seconds = 1.0;       // of tone, after the silence
    double silence = 0.0;       // s before the pluck
    double peak = 0.5;          // of full scale
    double pluckPosition = 0.2; // along the string, 0 … 0.5
    double decay = 1.2;         // s, the fundamental's time constant
    double noise = 0.002;       // of full scale, white
    double sampleRate = 44100.0;
    unsigned seed = 1;

    std::vector<std::int16_t> samples() const {
        const auto lead = static_cast<std::size_t>(silence * sampleRate);
        const auto count = static_cast<std::size_t>(seconds * sampleRate);
        std::vector<double> tone(count, 0.0);
        const double pi = std::acos(-1.0);
        unsigned state = seed * 2654435761u + 12345u;
        auto random = [&state] { // 0 … 1
            state = state * 1664525u + 1013904223u;
            return (state >> 8) / 16777216.0;
        };
        for (int h = 1; h <= 40 && h * frequency < 0.45 * sampleRate; ++h) {
            const double amplitude = std::abs(std::sin(h * pi * pluckPosition)) / (h * h);
            if (amplitude < 1e-4) {
                continue;
            }
            const double tau = decay / (1.0 + 0.35 * (h - 1));
            const double phase = 2 * pi * random();
            const double w = 2 * pi * h * frequency / sampleRate;
            for (std::size_t i = 0; i < count; ++i) {
                tone[i] += amplitude * std::exp(-static_cast<double>(i) / (tau * sampleRate)) *
                           std::sin(w * static_cast<double>(i) + phase);
            }
        }
        double top = 0;
        for (double v : tone) {
            top = std::max(top, std::abs(v));
        }
        std::vector<std::int16_t> out(lead + count, 0);
        for (std::size_t i = 0; i < count; ++i) {
            const double v = (top > 0 ? tone[i] / top * peak : 0.0) + noise * (2 * random() - 1);
            out[lead + i] =
                static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
        }
        return out;
    }
};

/// A pure sine of full-scale fraction `peak`.
inline std::vector<std::int16_t> sine(double frequency, std::size_t count, double peak = 0.5,
                                      double sampleRate = 44100.0) {
    std::vector<std::int16_t> out(count);
    const double w = 2 * std::acos(-1.0) * frequency / sampleRate;
    for (std::size_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::int16_t>(std::lround(peak * 32767.0 * std::sin(w * i)));
    }
    return out;
}

} // namespace veltano::test
