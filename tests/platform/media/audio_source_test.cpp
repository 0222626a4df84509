/*
 * Checks the playing state and clock of an AudioSource and the entries its plays leave in the
 * AudioRunner's log. The fixture installs the runner and builds silent clips, of which only the
 * length matters here. Time moves only when a test steps the world, at 30 frames a second, so the
 * frame in which a play ends can be stated exactly.
 */
#include "platform/media/audio_source.h"

#include <gtest/gtest.h>

#include "platform/media/audio_clip.h"
#include "platform/media/audio_runner.h"
#include "support/core_world_fixture.h"

namespace vztest {
namespace {

using engine::AudioSource;

class Audio : public CoreWorldTest {
  protected:
    Audio() { engine::AudioRunner::Install(world); }
    // A silent clip of `seconds` at 100 samples per second.
    engine::AudioClip* Clip(const std::string& name, double seconds) {
        // One channel at rate 100 makes the sample count the length: 1 s is 100 samples.
        return engine::AudioClip::FromSamples(name, std::vector<float>(size_t(seconds * 100), 0.0f),
                                              1, 100);
    }
    AudioSource* Source(const std::string& node, engine::AudioClip* clip) {
        auto* s = Node(node)->AddComponent<AudioSource>();
        s->clip = clip;
        return s;
    }
    // Entries stand in the order the plays began. An entry is there from the start of its play and
    // is filled in when the play stops.
    const std::vector<engine::AudioLogEntry>& Played() {
        return engine::AudioRunner::Of(world).log();
    }
};

TEST_F(Audio, PlayingEndsWhenTheClipsLengthHasPassed) {
    AudioSource* s = Source("speaker", Clip("chime", 1));
    s->Play();
    EXPECT_TRUE(s->isPlaying());
    // 29 frames of 1/30 s reach 0.967 s, just short of the clip's 1 s. The thirtieth reaches it,
    // which ends the play and sets time() back to 0.
    Frames(29);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 29.0 / 30, 1e-5);
    Frame();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0);
}

TEST_F(Audio, PlayRestartsFromTheBeginning) {
    AudioSource* s = Source("speaker", Clip("chime", 1));
    s->Play();
    Frames(20);
    s->Play();
    EXPECT_EQ(s->time(), 0);
    Frames(29);
    EXPECT_TRUE(s->isPlaying());
    Frame();
    EXPECT_FALSE(s->isPlaying());
    ASSERT_EQ(Played().size(), 2u);
    EXPECT_EQ(Played()[0].stopFrame, 20u);  // cut by the restart
    EXPECT_EQ(Played()[1].startFrame, 20u);
    // Restarted at frame 20, the clip needs its full 30 frames again: 20 + 30 = 50.
    EXPECT_EQ(Played()[1].stopFrame, 50u);
}

TEST_F(Audio, ALoopingSourcePlaysUntilStopped) {
    AudioSource* s = Source("speaker", Clip("hum", 1));
    s->loop = true;
    s->Play();
    Seconds(2.5);
    EXPECT_TRUE(s->isPlaying());
    // The clock wraps with the loop: 2.5 s into a clip of 1 s is 0.5 s into its third pass.
    EXPECT_NEAR(s->time(), 0.5, 1e-4);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0);
}

TEST_F(Audio, TheClockRunsOnScaledTime) {
    AudioSource* s = Source("speaker", Clip("chime", 1));
    engine::Time::SetTimeScale(0.5f);
    s->Play();
    // Seconds counts unscaled time, so at scale 0.5 the clip has advanced by only 0.5 s.
    Seconds(1);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.5, 1e-4);
}

TEST_F(Audio, WithoutAClipOrWhileDisabledPlayDoesNothing) {
    AudioSource* none = Source("mute", nullptr);
    none->Play();
    EXPECT_FALSE(none->isPlaying());

    engine::AudioClip* destroyed = Clip("gone", 1);
    AudioSource* stale = Source("stale", destroyed);
    // The source still refers to the clip when it is destroyed, and Play has to treat that like
    // having no clip.
    world.Destroy(destroyed);
    stale->Play();
    EXPECT_FALSE(stale->isPlaying());

    AudioSource* off = Source("off", Clip("chime", 1));
    off->SetEnabled(false);
    off->Play();
    EXPECT_FALSE(off->isPlaying());
    EXPECT_TRUE(log().Contains("AudioSource.Play: cannot play a disabled audio source on 'off'"));

    // A refused play leaves no entry, and the message about the disabled source does not count as
    // an error.
    Frames(2);
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(log().ErrorCount(), 0);
}

TEST_F(Audio, DisablingOrDestroyingStopsTheSoundAndClosesItsLogEntry) {
    AudioSource* a = Source("a", Clip("one", 5));
    AudioSource* b = Source("b", Clip("two", 5));
    a->volume = 0.5f;
    a->Play();
    b->Play();
    Frames(3);
    // Deactivating the node closes the entry at once, at frame 3 or 3/30 = 0.1 s. The sound on the
    // destroyed node is closed in the frame stepped afterwards, hence stopFrame 4.
    a->node()->SetActive(false);
    EXPECT_FALSE(a->isPlaying());
    world.Destroy(b->node());
    Frame();
    ASSERT_EQ(Played().size(), 2u);
    const auto& one = Played()[0];
    EXPECT_EQ(one.clip, "one");
    EXPECT_EQ(one.source, "a");
    EXPECT_FLOAT_EQ(one.volume, 0.5f);
    EXPECT_TRUE(one.stopped);
    EXPECT_EQ(one.startFrame, 0u);
    EXPECT_EQ(one.stopFrame, 3u);
    EXPECT_NEAR(one.stopTime, 0.1, 1e-9);
    EXPECT_TRUE(Played()[1].stopped);
    EXPECT_EQ(Played()[1].stopFrame, 4u);
}

TEST_F(Audio, PlayOnAwakePlaysWheneverTheSourceIsEnabled) {
    engine::Node* n = Node("speaker");
    // The node is inactive while the clip and the flag are set, so SetActive(true) is what starts
    // the play.
    n->SetActive(false);
    auto* s = n->AddComponent<AudioSource>();
    s->clip = Clip("chime", 1);
    s->playOnAwake = true;
    n->SetActive(true);
    EXPECT_TRUE(s->isPlaying());
    Frames(30);
    EXPECT_FALSE(s->isPlaying());
    s->SetEnabled(false);
    s->SetEnabled(true);
    EXPECT_TRUE(s->isPlaying());
    ASSERT_EQ(Played().size(), 2u);
    EXPECT_FALSE(Played()[1].stopped);
}

TEST(AudioClip, FromSamplesChecksItsInput) {
    engine::World world;
    auto* clip =
        engine::AudioClip::FromSamples("beep", std::vector<float>(441 * 2, 0.0f), 2, 44100);
    // The 882 values are 441 for each of two channels, and 441 / 44100 = 0.01 s; samples() counts
    // per channel.
    EXPECT_FLOAT_EQ(clip->length, 0.01f);
    EXPECT_EQ(clip->samples(), 441);
    // Three values cannot be shared out between two channels; zero channels or a zero rate are
    // refused even without samples.
    EXPECT_THROW(engine::AudioClip::FromSamples("odd", {0, 0, 0}, 2, 100), engine::EngineError);
    EXPECT_THROW(engine::AudioClip::FromSamples("mute", {}, 0, 100), engine::EngineError);
    EXPECT_THROW(engine::AudioClip::FromSamples("slow", {}, 1, 0), engine::EngineError);
}

}  // namespace
}  // namespace vztest
