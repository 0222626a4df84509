// The mixer's peak limiter: nothing past the ceiling, quiet sound untouched,
// the gain back to 1 after a loud moment, both channels alike.
#include "platform/media/peak_limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/core/world.h"
#include "platform/media/audio_clip.h"
#include "platform/media/audio_mixer.h"

namespace {

using engine::PeakLimiter;
constexpr int RATE = 48000;
constexpr int BLOCK = 1600;  // one frame at 30 frames per second
constexpr float PI = 3.14159265f;

// `seconds` of interleaved stereo: left f(t), right g(t).
std::vector<float> Stream(double seconds, const std::function<float(double)>& left,
                          const std::function<float(double)>& right) {
    std::vector<float> s;
    for (int i = 0; i < int(seconds * RATE); ++i) {
        const double t = double(i) / RATE;
        s.push_back(left(t));
        s.push_back(right(t));
    }
    return s;
}
float Sine(double t, float hz, float amplitude) {
    return amplitude * std::sin(2 * PI * hz * float(t));
}

// Through the limiter in frame-sized blocks, as the mixer hands them over.
std::vector<float> Limited(std::vector<float> s) {
    PeakLimiter limiter;
    std::vector<float> out;
    for (size_t at = 0; at < s.size(); at += BLOCK * 2) {
        std::vector<float> block(s.begin() + long(at),
                                 s.begin() + long(std::min(s.size(), at + BLOCK * 2)));
        limiter.Process(block);
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(s[i]));
    return p;
}

struct LoudCase {
    const char* name;
    std::function<float(double)> left, right;
};
void PrintTo(const LoudCase& c, std::ostream* os) {
    *os << c.name;
}
class LimiterLoud : public ::testing::TestWithParam<LoudCase> {};

// Sounds that meet past full scale: every sample stays at or under the
// ceiling, and the loud part still reaches it (limited, not muted).
TEST_P(LimiterLoud, NothingPassesTheCeiling) {
    const LoudCase& c = GetParam();
    const std::vector<float> in = Stream(1.0, c.left, c.right);
    const std::vector<float> out = Limited(in);
    ASSERT_GT(Peak(in), 1.0f);
    EXPECT_LE(Peak(out), PeakLimiter::CEILING + 1e-6f);
    EXPECT_GT(Peak(out), 0.95f * PeakLimiter::CEILING);
}

INSTANTIATE_TEST_SUITE_P(
    Meetings, LimiterLoud,
    ::testing::Values(
        // Two full-scale tones that add up to nearly 2.
        LoudCase{"TwoTones", [](double t) { return Sine(t, 440, 1) + Sine(t, 445, 0.95f); },
                 [](double t) { return Sine(t, 440, 1) + Sine(t, 445, 0.95f); }},
        // A click of 1.6 on the right only, at a block's first sample after
        // quiet: no ramp can lie ahead of it.
        LoudCase{"PeakAtABlocksStart", [](double t) { return Sine(t, 200, 0.2f); },
                 [](double t) {
                     const int i = int(std::lround(t * RATE));
                     return i == 10 * BLOCK ? 1.6f : Sine(t, 200, 0.2f);
                 }},
        // A burst in the middle of a block over a quiet bed.
        LoudCase{"BurstMidBlock",
                 [](double t) { return Sine(t, 300, 0.3f) + (t > 0.41 && t < 0.45 ? 1.2f : 0); },
                 [](double t) { return -Sine(t, 300, 0.3f); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Below the ceiling nothing changes, to the bit.
TEST(Limiter, QuietSoundIsUntouched) {
    const std::vector<float> in = Stream(
        1.0, [](double t) { return Sine(t, 440, 0.85f); },
        [](double t) { return Sine(t, 660, 0.5f); });
    EXPECT_EQ(Limited(in), in);
}

// After a loud moment the gain comes back: half a second later the quiet
// sound is what it was, and during the loud moment the two channels keep
// their ratio (one gain for both).
TEST(Limiter, GainReturnsAfterALoudMomentAndIsTheSameOnBothSides) {
    auto left = [](double t) { return Sine(t, 440, t < 0.2 ? 1.5f : 0.3f); };
    auto right = [&](double t) { return 0.5f * left(t); };
    const std::vector<float> in = Stream(1.0, left, right);
    const std::vector<float> out = Limited(in);
    for (size_t i = 0; i < out.size(); i += 2) {
        if (std::abs(in[i]) < 0.01f) continue;
        ASSERT_NEAR(out[i + 1] / out[i], 0.5f, 1e-4f) << "sample frame " << i / 2;
    }
    const size_t later = size_t(0.7 * RATE) * 2;
    EXPECT_EQ(std::vector<float>(out.begin() + long(later), out.end()),
              std::vector<float>(in.begin() + long(later), in.end()));
    EXPECT_LT(Peak(out, size_t(0.25 * RATE) * 2, size_t(0.3 * RATE) * 2), 0.3f)
        << "just after the loud part the gain is still coming back";
}

// The mixer limits what its voices add up to.
TEST(Limiter, TheMixersBlocksAreLimited) {
    std::vector<float> tone;
    for (int i = 0; i < RATE; ++i) {
        const float v = Sine(double(i) / RATE, 440, 0.9f);
        tone.push_back(v), tone.push_back(v);
    }
    engine::World world;
    engine::AudioClip* clip = engine::AudioClip::FromSamples("tone", tone, 2, RATE);
    engine::AudioMixer mixer;
    mixer.Start(*clip, 1, false);
    mixer.Start(*clip, 1, false);  // the same tone twice: up to 1.8
    float peak = 0;
    for (int f = 0; f < 30; ++f) {
        mixer.Mix(BLOCK);
        peak = std::max(peak, Peak(mixer.block()));
    }
    EXPECT_LE(peak, PeakLimiter::CEILING + 1e-6f);
    EXPECT_GT(peak, 0.95f * PeakLimiter::CEILING);
}

}  // namespace
