#include "platform/media/audio_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/media/audio_clip.h"
#include "platform/media/audio_runner.h"
#include "platform/media/audio_source.h"
#include "platform/media/sound_conversion.h"
#include "support/core_world_fixture.h"

namespace vztest {
namespace {

using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioSource;

class Mixing : public CoreWorldTest {
  protected:
    Mixing() { engine::AudioRunner::Install(world); }
    // The sound of every frame, in order.
    std::vector<float> stream;
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            Frame();
            const auto& block = engine::AudioRunner::Of(world).mixer().block();
            stream.insert(stream.end(), block.begin(), block.end());
        }
    }
    // A 48 kHz stereo clip: left `f(i)`, right `-f(i)` for sample frame i.
    template <class F>
    AudioClip* Clip(const std::string& name, int frames, F f) {
        std::vector<float> s;
        for (int i = 0; i < frames; ++i) s.push_back(f(i)), s.push_back(-f(i));
        return AudioClip::FromSamples(name, std::move(s), 2, 48000);
    }
    AudioSource* Source(const std::string& name) { return Node(name)->AddComponent<AudioSource>(); }
    float Left(size_t frame) const { return stream[2 * frame]; }
    float Right(size_t frame) const { return stream[2 * frame + 1]; }
};

TEST_F(Mixing, EveryFrameGetsExactlyItsSamples) {
    Run(1);  // the runner is made on first use: from the first frame on
    Run(89);
    EXPECT_EQ(stream.size(), size_t(90 * 1600 * 2));
    EXPECT_EQ(engine::AudioRunner::Of(world).mixer().position(), 90 * 1600);
}

// A looping source and a one-shot, each at its volume, from the first sample
// of the block mixed after their start, the loop wrapping sample-exactly.
TEST_F(Mixing, AOneShotAndALoopingSourceMixAtTheirVolumes) {
    AudioClip* ramp = Clip("ramp", 700, [](int i) { return float(i) / 1000; });
    AudioClip* step = Clip("step", 2000, [](int) { return 0.125f; });
    AudioSource* hum = Source("hum");
    hum->clip = ramp;
    hum->loop = true;
    hum->volume = 0.5f;
    AudioSource* voice = Source("voice");
    voice->volume = 0.8f;
    Run(2);
    hum->Play();  // between frames 2 and 3: from sample 3200 on
    Run(1);
    voice->PlayOneShot(step, 0.5f);  // between frames 3 and 4: 4800 to 6800
    Run(4);
    const size_t humStart = 3200, shotStart = 4800;
    for (size_t i = 0; i < stream.size() / 2; ++i) {
        float expected = 0;
        if (i >= humStart) expected += float((i - humStart) % 700) / 1000 * 0.5f;
        if (i >= shotStart && i < shotStart + 2000) expected += 0.125f * 0.8f * 0.5f;
        ASSERT_NEAR(Left(i), expected, 1e-6f) << "sample " << i;
        ASSERT_NEAR(Right(i), -expected, 1e-6f) << "sample " << i;
    }
    const auto& played = engine::AudioRunner::Of(world).log();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_TRUE(played[1].oneShot);
    EXPECT_FLOAT_EQ(played[1].volume, 0.4f);
    EXPECT_TRUE(played[1].stopped) << "the one-shot's entry closes when its sound ends";
    EXPECT_FALSE(played[0].stopped);
    EXPECT_FALSE(voice->isPlaying()) << "one-shots do not count as playing";
}

TEST_F(Mixing, VolumeChangesAndStopAreHeardFromTheNextBlock) {
    AudioSource* s = Source("speaker");
    s->clip = Clip("tone", 48000, [](int) { return 0.5f; });
    s->Play();
    Run(1);
    s->volume = 0.25f;
    Run(1);
    s->PlayOneShot(s->clip.get());
    Run(1);
    s->Stop();  // ends the one-shot too
    Run(1);
    EXPECT_FLOAT_EQ(Left(0), 0.5f);
    EXPECT_FLOAT_EQ(Left(1600), 0.125f);
    EXPECT_FLOAT_EQ(Left(3200), 0.25f);
    EXPECT_FLOAT_EQ(Left(4800), 0.0f);
}

// The clip's own clock and its samples end together: a source that plays a
// whole clip is heard to its last sample.
TEST_F(Mixing, AClipIsHeardToItsLastSample) {
    AudioSource* s = Source("speaker");
    s->clip = Clip("second", 48000, [](int) { return 0.5f; });
    s->Play();
    Run(31);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(Left(47999), 0.5f);
    EXPECT_FLOAT_EQ(Left(48000), 0.0f);
}

// A behaviour that, in its Update of frame `frame`, plays, plays once or stops
// a source: what a scene does in the middle of a frame.
enum class CueKind { Play, PlayOneShot, Stop };
class Cue : public engine::Behaviour {
    VZ_BEHAVIOUR(Cue)
  public:
    AudioSource* source = nullptr;
    CueKind kind = CueKind::Play;
    uint64_t frame = 0;
    void Update() override {
        if (engine::Time::frameCount() != int(frame)) return;
        if (kind == CueKind::Play) source->Play();
        if (kind == CueKind::PlayOneShot) source->PlayOneShot(source->clip.get());
        if (kind == CueKind::Stop) source->Stop();
    }
};

struct OnsetCase {
    const char* name;
    std::vector<std::pair<CueKind, int>> cues;  // in the Update of these frames
    int playBetweenFramesAfter = -1;            // also Play() after this frame
};
void PrintTo(const OnsetCase& c, std::ostream* os) {
    *os << c.name;
}

class SoundOnset : public Mixing, public ::testing::WithParamInterface<OnsetCase> {};

// Where a sound starts and stops in the mixed stream is where the audio log
// puts its start and its end: sample = seconds x 48,000. A ramp that starts at
// once shows each play's first sample.
TEST_P(SoundOnset, TheStreamAndTheLogAgree) {
    const OnsetCase& c = GetParam();
    AudioSource* s = Source("speaker");
    s->clip = Clip("ramp", 24000, [](int i) { return float(i + 1) / 100000; });
    for (const auto& [kind, frame] : c.cues) {
        Cue* cue = Node("cue")->AddComponent<Cue>();
        cue->source = s;
        cue->kind = kind;
        cue->frame = uint64_t(frame);
    }
    if (c.playBetweenFramesAfter >= 0) {
        Run(c.playBetweenFramesAfter);
        s->Play();
    }
    Run(40 - std::max(0, c.playBetweenFramesAfter));
    const auto& log = engine::AudioRunner::Of(world).log();
    ASSERT_FALSE(log.empty());
    const size_t frames = stream.size() / 2;
    for (const engine::AudioLogEntry& e : log) {
        const size_t start = size_t(std::llround(e.startTime * 48000));
        ASSERT_LT(start, frames);
        // The play's first sample is the ramp's first; the one before is not
        // (silence, or another play's ramp further on).
        EXPECT_FLOAT_EQ(Left(start), 1.0f / 100000)
            << "start of the play logged at " << e.startTime;
        if (start > 0) {
            EXPECT_NE(Left(start - 1), 1.0f / 100000);
        }
        if (e.stopped && e.stopTime > e.startTime) {
            const size_t stop = size_t(std::llround(e.stopTime * 48000));
            const float last = float(stop - start) / 100000;  // the ramp's value before the stop
            EXPECT_FLOAT_EQ(Left(stop - 1), last) << "end of the play logged at " << e.stopTime;
            const bool restarted = std::any_of(log.begin(), log.end(), [&](const auto& o) {
                return std::llround(o.startTime * 48000) == std::llround(e.stopTime * 48000);
            });
            if (!restarted) {
                EXPECT_EQ(Left(stop), 0.0f) << "silent from the stop on";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cues, SoundOnset,
    ::testing::Values(OnsetCase{"PlayInAFrame", {{CueKind::Play, 5}}},
                      OnsetCase{"OneShotInAFrame", {{CueKind::PlayOneShot, 7}}},
                      OnsetCase{"PlayBetweenFrames", {}, 3},
                      OnsetCase{"StopInAFrame", {{CueKind::Play, 2}, {CueKind::Stop, 9}}},
                      OnsetCase{"PlayAgainWhilePlaying", {{CueKind::Play, 2}, {CueKind::Play, 6}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SoundConversion, ClipsBecome48kHzStereo) {
    struct Case {
        int channels, rate;
    };
    for (const Case c : {Case{1, 22050}, Case{2, 44100}, Case{1, 48000}, Case{6, 48000}}) {
        SCOPED_TRACE(std::to_string(c.channels) + " channels at " + std::to_string(c.rate));
        // One second of a 440 Hz sine of amplitude 0.5 on the front channels.
        std::vector<float> in;
        for (int i = 0; i < c.rate; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                in.push_back(ch < 2 ? 0.5f * std::sin(6.2831853f * 440 * float(i) / float(c.rate))
                                    : 0.0f);
        const std::vector<float> out = engine::ToStereo(in, c.channels, c.rate, 48000);
        EXPECT_NEAR(double(out.size()) / 2, 48000, 48) << "one second";
        float peak = 0, sideDifference = 0;
        for (size_t i = 1000; i + 1000 < out.size() / 2; ++i) {
            peak = std::max(peak, std::abs(out[2 * i]));
            sideDifference = std::max(sideDifference, std::abs(out[2 * i] - out[2 * i + 1]));
        }
        if (c.channels <= 2) {
            EXPECT_NEAR(peak, 0.5f, 0.01f) << "the level is kept";
        }
        EXPECT_GT(peak, 0.2f);
        EXPECT_LT(sideDifference, 1e-4f) << "both sides alike";
    }
}

}  // namespace
}  // namespace vztest
