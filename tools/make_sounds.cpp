// Writes the scenes' sounds: short synthesised tones (arpeggios, a bell, a
// chirp, a pulse) as mono 16-bit WAV files at 22 050 Hz. Each is a sum of
// notes with a short attack and an exponential decay, so nothing clicks.
//
//     make_sounds --out examples/slope/sounds
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <vector>

#include "common/wav_writer.h"

namespace {

constexpr int RATE = 22050;
constexpr double TAU = 6.283185307179586;

struct Note {
    double start;  // seconds
    double hz;     // pitch at the start
    double glide;  // pitch change per second, in octaves
    double decay;  // seconds to fall to 1/e
    double gain;
    int harmonics;  // partials 1..n, each quieter
};

std::vector<float> Render(double seconds, const std::vector<Note>& notes) {
    std::vector<float> out(size_t(seconds * RATE), 0.0f);
    for (const Note& n : notes) {
        double phase = 0;
        for (size_t i = size_t(n.start * RATE); i < out.size(); ++i) {
            const double t = double(i) / RATE - n.start;
            const double hz = n.hz * std::pow(2.0, n.glide * t);
            phase += TAU * hz / RATE;
            const double envelope = std::min(1.0, t / 0.01) * std::exp(-t / n.decay);
            double s = 0;
            for (int h = 1; h <= n.harmonics; ++h) s += std::sin(phase * h) / (h * h);
            out[i] += float(n.gain * envelope * s);
        }
    }
    // Peak at 0.8, whatever the notes add up to: no clipping.
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::abs(v));
    if (peak > 0)
        for (float& v : out) v *= 0.8f / peak;
    // Fade out the last 20 ms so every file ends in silence.
    const size_t fade = RATE / 50;
    for (size_t i = 0; i < fade && i < out.size(); ++i) out[out.size() - 1 - i] *= float(i) / fade;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes the slope scenes' sounds."};
    std::string out;
    app.add_option("--out", out, "folder for the WAV files")->required();
    CLI11_PARSE(app, argc, argv);
    try {
        const std::filesystem::path folder(out);
        std::filesystem::create_directories(folder);
        const std::vector<std::pair<std::string, std::vector<float>>> sounds = {
            // Rising C major arpeggio.
            {"arpeggio.wav", Render(1.4, {{0.00, 523.25, 0, 0.35, 0.30, 3},
                                          {0.15, 659.25, 0, 0.35, 0.30, 3},
                                          {0.30, 783.99, 0, 0.35, 0.30, 3},
                                          {0.45, 1046.5, 0, 0.50, 0.30, 3}})},
            // A bell: inharmonic partials, long decay.
            {"bell.wav", Render(2.0, {{0.0, 440.0, 0, 0.8, 0.35, 1},
                                      {0.0, 440.0 * 2.76, 0, 0.4, 0.15, 1},
                                      {0.0, 440.0 * 5.40, 0, 0.2, 0.08, 1}})},
            // A chirp gliding up an octave and a half.
            {"chirp.wav", Render(0.9, {{0.0, 330.0, 1.6, 0.30, 0.40, 2}})},
            // Three low pulses.
            {"pulse.wav", Render(1.5, {{0.0, 110.0, 0, 0.12, 0.55, 4},
                                       {0.4, 110.0, 0, 0.12, 0.55, 4},
                                       {0.8, 146.8, 0, 0.25, 0.55, 4}})},
            // Two falling notes.
            {"ding.wav",
             Render(1.2, {{0.0, 1318.5, 0, 0.25, 0.3, 2}, {0.2, 987.77, 0, 0.5, 0.3, 2}})},
        };
        for (const auto& [name, samples] : sounds) {
            const std::string path = (folder / name).string();
            slopetools::WriteWavMono16(path, samples, RATE);
            std::cout << path << "\n";
        }
    } catch (const std::exception& e) {
        std::cerr << "make_sounds: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
