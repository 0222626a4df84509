// Writes an example's sounds: short synthesised tones as mono 16-bit WAV
// files at 22 050 Hz. Each is a sum of notes with a short attack and an
// exponential decay, so nothing clicks. The slope's scenes have arpeggios, a
// bell, a chirp and a pulse; the facade's characters a greeting, a meow, a
// bird's tweets, a bubble's pop, the fizz of the bubble burst, a chime and a
// creak; the motion containers' four motions a sound each and the glitch
// burst a crackle. Seeded: the same files come out on every run.
//
//     make_sounds --out examples/slope/sounds
//     make_sounds --set facade --out examples/facade/sounds
//     make_sounds --set containers --out examples/containers/sounds
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <random>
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

using Sounds = std::vector<std::pair<std::string, std::vector<float>>>;

Sounds SlopeSounds() {
    return {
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
        {"ding.wav", Render(1.2, {{0.0, 1318.5, 0, 0.25, 0.3, 2}, {0.2, 987.77, 0, 0.5, 0.3, 2}})},
    };
}

// Bubbles bursting in turn: short upward bloops at seeded random moments.
std::vector<Note> Fizz(double seconds, int count) {
    std::mt19937 rng(2020);
    std::uniform_real_distribution<double> when(0, seconds - 0.15), pitch(500, 1400);
    std::vector<Note> notes;
    for (int i = 0; i < count; ++i) notes.push_back({when(rng), pitch(rng), 2.5, 0.035, 0.2, 1});
    return notes;
}

Sounds FacadeSounds() {
    return {
        // "Hel-lo": a rising third, sung.
        {"hello.wav",
         Render(1.0, {{0.00, 587.33, 0, 0.18, 0.4, 4}, {0.22, 739.99, 0, 0.35, 0.4, 4}})},
        // A meow: up, then down.
        {"meow.wav",
         Render(0.9, {{0.00, 520.0, 1.2, 0.20, 0.4, 5}, {0.30, 780.0, -1.4, 0.30, 0.35, 5}})},
        // A bird's three tweets.
        {"tweet.wav", Render(0.8, {{0.00, 2400, 1.5, 0.05, 0.3, 1},
                                   {0.18, 2600, 1.5, 0.05, 0.3, 1},
                                   {0.36, 2200, 2.0, 0.08, 0.3, 1}})},
        // One big bubble's pop.
        {"pop.wav", Render(0.4, {{0.0, 300.0, 4.0, 0.05, 0.6, 2}})},
        // The burst: 1.2 s of bubbles.
        {"fizz.wav", Render(1.3, Fizz(1.3, 40))},
        // The shop sign's chime.
        {"chime.wav", Render(1.2, {{0.0, 1046.5, 0, 0.5, 0.3, 2}, {0.12, 1318.5, 0, 0.6, 0.3, 2}})},
        // Shutters creaking on their hinges.
        {"creak.wav",
         Render(0.8, {{0.0, 180.0, 0.8, 0.25, 0.5, 6}, {0.3, 210.0, -0.6, 0.3, 0.4, 6}})},
    };
}
// A digital crackle: very short square-ish blips at seeded pitches, falling.
std::vector<Note> Crackle(double seconds, int count) {
    std::mt19937 rng(4020);
    std::uniform_real_distribution<double> when(0, seconds - 0.05), pitch(900, 3200);
    std::vector<Note> notes{{0.0, 160.0, -1.5, 0.12, 0.5, 7}};
    for (int i = 0; i < count; ++i) notes.push_back({when(rng), pitch(rng), -3.0, 0.015, 0.3, 7});
    return notes;
}

// Each motion's sound loops while the motion shows: every one lasts whole
// bars of its own beat and fades at its end.
Sounds ContainerSounds() {
    return {
        // A: the orbit, a pentatonic figure going round.
        {"motion_a.wav", Render(2.0, {{0.0, 523.25, 0, 0.3, 0.3, 3},
                                      {0.5, 587.33, 0, 0.3, 0.3, 3},
                                      {1.0, 783.99, 0, 0.3, 0.3, 3},
                                      {1.5, 659.25, 0, 0.3, 0.3, 3}})},
        // B: the flock, soft wing beats under a call.
        {"motion_b.wav", Render(2.4, {{0.0, 120.0, 0, 0.08, 0.4, 2},
                                      {0.4, 120.0, 0, 0.08, 0.4, 2},
                                      {0.8, 120.0, 0, 0.08, 0.4, 2},
                                      {1.2, 120.0, 0, 0.08, 0.4, 2},
                                      {1.6, 120.0, 0, 0.08, 0.4, 2},
                                      {2.0, 120.0, 0, 0.08, 0.4, 2},
                                      {0.2, 1800.0, 1.2, 0.06, 0.25, 1},
                                      {1.4, 2000.0, 1.0, 0.06, 0.25, 1}})},
        // C: the spiral, a tone gliding up.
        {"motion_c.wav",
         Render(2.0, {{0.0, 220.0, 1.0, 0.9, 0.4, 3}, {1.0, 330.0, 1.0, 0.5, 0.3, 3}})},
        // D: the bounce, a low thump and its echo.
        {"motion_d.wav", Render(1.6, {{0.0, 90.0, -0.8, 0.1, 0.6, 4},
                                      {0.4, 180.0, -0.8, 0.08, 0.3, 4},
                                      {0.8, 90.0, -0.8, 0.1, 0.6, 4},
                                      {1.2, 180.0, -0.8, 0.08, 0.3, 4}})},
        // The burst: 0.3 s, as long as the glitch.
        {"glitch.wav", Render(0.3, Crackle(0.3, 14))},
    };
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Writes an example's sounds."};
    std::string out, set = "slope";
    app.add_option("--out", out, "folder for the WAV files")->required();
    app.add_option("--set", set, "which example's sounds: slope, facade or containers");
    CLI11_PARSE(app, argc, argv);
    try {
        const std::filesystem::path folder(out);
        std::filesystem::create_directories(folder);
        const Sounds sounds = set == "slope"        ? SlopeSounds()
                              : set == "facade"     ? FacadeSounds()
                              : set == "containers" ? ContainerSounds()
                                                    : Sounds{};
        if (sounds.empty())
            throw std::runtime_error("no sound set '" + set + "' (slope, facade, containers)");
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
