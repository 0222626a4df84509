/*
 * Plays numbered clips, whose pictures carry their own frame number, and compares the number a
 * player reports with the one its picture reads. The fixture installs the video runner and lends
 * the world a recording device; tests then call Play, Pause, Stop or SetFrame and step the world
 * to see the result. Together they cover rate, seeking, looping, pausing, output to textures and
 * materials, and a file that breaks off. One test repeats a whole scripted run in a fresh world,
 * since decoding happens on another thread.
 */
#include "platform/media/video_player.h"

#include <gmock/gmock.h>

#include "media_files.h"
#include "platform/media/numbered_clip.h"
#include "platform/media/video_clip.h"
#include "platform/media/video_runner.h"
#include "platform/render/material.h"
#include "platform/render/recording/recording_device.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"
#include "support/core_world_fixture.h"

namespace vztest {
namespace {

using engine::VideoPlayer;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// What a player shows: its frame number, and the number its picture reads.
struct Shown {
    // Both are -1 when there is nothing to show. Comparing the two together catches a right frame
    // number over a stale picture.
    int64_t frame, pixels;
    friend bool operator==(const Shown&, const Shown&) = default;
};
// Lets a failed comparison print both numbers.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << "frame " << s.frame << " (pixels " << s.pixels << ")";
}

class VideoPlayerTest : public CoreWorldTest {
  protected:
    VideoPlayerTest() { engine::VideoRunner::Install(world); }
    engine::render::RecordingDevice device;
    // Declared after the device, so it is destroyed before the device it lends.
    engine::Registration deviceLoan;
    void SetUp() override { deviceLoan = world.context().lend<engine::render::Device>(device); }

    VideoPlayer* Player(const std::string& file, bool loop = false) {
        // The node name "Screen" and the clip name "clip" appear in the log messages that tests
        // search for.
        auto* p = Node("Screen")->AddComponent<VideoPlayer>();
        p->clip = engine::VideoClip::FromFile(file, "clip");
        p->isLooping = loop;
        return p;
    }
    static Shown Of(const VideoPlayer* p) {
        // An empty picture has no number to read, so it is reported as -1 without calling the
        // reader.
        return {p->frame(), p->picture().empty() ? -1 : engine::ReadFrameNumber(p->picture())};
    }
    // Steps one frame and tells what the player shows after it.
    Shown Step(const VideoPlayer* p) {
        Frame();
        return Of(p);
    }
    // Counts matching log lines, not matches: a line that holds the fragment twice counts once.
    int Lines(const std::string& fragment) {
        int n = 0;
        for (const engine::LogLine& l : log().lines())
            n += l.text.find(fragment) != std::string::npos;
        return n;
    }
};

// frame floor(t × fps) of the playback time: one a frame at 30 fps, each
// frame twice at 15 fps.
TEST_F(VideoPlayerTest, PlaysAtTheClipsRateLockedToTheEngineClock) {
    struct Case {
        int fps, steps;
    };
    for (const Case c : {Case{30, 1}, Case{15, 2}}) {
        SCOPED_TRACE(std::to_string(c.fps) + " fps");
        engine::NumberedClipOptions o;
        o.frameRate = c.fps;
        o.frameCount = 40;
        VideoPlayer* p = Player(MediaFiles::Clip("rate" + std::to_string(c.fps) + ".mp4", o));
        EXPECT_EQ(p->frame(), -1);
        p->Play();
        // The first step after Play shows frame 0, hence k from 0. At 15 fps, k = 0 and 1 give
        // frame 0, and k = 2 and 3 give frame 1. The extra 5 steps run past the end, where the
        // minimum holds the expectation at 39.
        for (int k = 0; k < 40 * c.steps + 5; ++k) {
            const int64_t expected = std::min<int64_t>(k / c.steps, 39);
            ASSERT_EQ(Step(p), (Shown{expected, expected})) << "engine frame " << k + 1;
        }
        EXPECT_FALSE(p->isPlaying()) << "a player that does not loop stops on its last frame";
        world.Destroy(p->node());
    }
}

// A seek asked for in one frame is what readers see from the next on, exactly
// the frame asked for; playing goes on from it.
TEST_F(VideoPlayerTest, SeeksLandOnTheExactFrameOnALaterEngineFrame) {
    VideoPlayer* p = Player(MediaFiles::Gop30());
    p->Play();
    Frames(3);
    // 29, 30 and 31 lie around a key frame, 125 is a jump ahead, 5 and 0 go back, and from 59 the
    // following step crosses into the next key frame's group.
    for (int64_t target : {29, 30, 31, 125, 5, 0, 90, 59}) {
        SCOPED_TRACE("seek to " + std::to_string(target));
        const Shown before = Of(p);
        p->SetFrame(target);
        EXPECT_EQ(Of(p), before) << "nothing changes before the frame runs";
        EXPECT_EQ(Step(p), (Shown{target, target}));
        EXPECT_EQ(Step(p), (Shown{target + 1, target + 1}));
    }
    p->SetFrame(149);
    EXPECT_EQ(Step(p), (Shown{149, 149})) << "the last frame";
    // Frame 149 is a valid target, so playback simply ends there and no message about the end is
    // logged.
    EXPECT_EQ(Step(p), (Shown{149, 149}));
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(Lines("past the end"), 0);
}

TEST_F(VideoPlayerTest, ASeekPastTheEndShowsTheLastFrameAndSaysSoOnce) {
    VideoPlayer* p = Player(MediaFiles::Gop30());
    p->SetFrame(400);
    EXPECT_EQ(Step(p), (Shown{149, 149}));
    // A valid seek in between must not make the message due again for the next one past the end.
    p->SetFrame(30);
    EXPECT_EQ(Step(p), (Shown{30, 30}));
    p->SetFrame(1000);
    EXPECT_EQ(Step(p), (Shown{149, 149}));
    EXPECT_EQ(Lines("Screen': frame 400 is past the end of 'clip' (150 frames): showing frame 149"),
              1);
    // The fragment without a frame number also covers the seek to 1000, which must add no line.
    EXPECT_EQ(Lines("past the end"), 1);
}

TEST_F(VideoPlayerTest, ALoopingPlayerWrapsToFrameZero) {
    engine::NumberedClipOptions o;
    o.frameCount = 40;
    VideoPlayer* p = Player(MediaFiles::Clip("forty.mp4", o), true);
    p->Play();
    std::vector<Shown> shown;
    // 85 steps wrap twice, at k = 40 and k = 80, each time going straight from frame 39 to frame
    // 0.
    for (int k = 0; k < 85; ++k) shown.push_back(Step(p));
    for (int k = 0; k < 85; ++k) EXPECT_EQ(shown[size_t(k)], (Shown{k % 40, k % 40})) << k;
    EXPECT_TRUE(p->isPlaying());
}

TEST_F(VideoPlayerTest, PauseHoldsTheFrameAndPlayGoesOnFromIt) {
    VideoPlayer* p = Player(MediaFiles::Gop30());
    p->Play();
    Frames(10);
    // Ten steps show frames 0 to 9, as the first step does not advance the time.
    ASSERT_EQ(Of(p), (Shown{9, 9}));
    p->Pause();
    for (int k = 0; k < 5; ++k) EXPECT_EQ(Step(p), (Shown{9, 9}));
    EXPECT_FALSE(p->isPlaying());
    p->SetFrame(50);  // a paused player seeks and stays paused
    EXPECT_EQ(Step(p), (Shown{50, 50}));
    EXPECT_EQ(Step(p), (Shown{50, 50}));
    p->Play();
    EXPECT_EQ(Step(p), (Shown{50, 50})) << "Play shows the paused frame first";
    EXPECT_EQ(Step(p), (Shown{51, 51}));
    p->Stop();
    // Stop drops the frame at once, unlike a seek, which waits for the next step.
    EXPECT_EQ(p->frame(), -1);
    Frames(3);
    EXPECT_EQ(p->frame(), -1);
    p->Play();
    EXPECT_EQ(Step(p), (Shown{0, 0})) << "after Stop, Play starts over";
}

// The decoder runs on its own thread; the frames shown depend only on the
// run's script.
TEST(VideoPlayerRuns, TheSameRunShowsTheSameFramesEveryTime) {
    // Everything a run uses is created inside it, so the second run inherits no state from the
    // first.
    auto run = [] {
        engine::World world;
        engine::VideoRunner::Install(world);
        engine::render::RecordingDevice device;
        const engine::Registration deviceLoan =
            world.context().lend<engine::render::Device>(device);
        auto* p = world.CreateNode("Screen")->AddComponent<VideoPlayer>();
        p->clip = engine::VideoClip::FromFile(MediaFiles::Gop30(), "clip");
        p->isLooping = true;
        p->Play();
        std::vector<Shown> shown;
        for (int k = 1; k <= 120; ++k) {
            // Calls come before the step of the same k, so their effect is in shown[k - 1]: the
            // seek at k = 10 is seen in first[9].
            if (k == 10) p->SetFrame(100);
            if (k == 20) p->Pause();
            if (k == 25) p->Play();
            if (k == 40) p->SetFrame(7);
            if (k == 60) p->SetFrame(140);  // then past the end, around to 0
            world.Step(1.0 / 30);
            shown.push_back({p->frame(), engine::ReadFrameNumber(p->picture())});
        }
        return shown;
    };
    const std::vector<Shown> first = run();
    for (const Shown& s : first) EXPECT_EQ(s.frame, s.pixels);
    EXPECT_EQ(first[9].frame, 100);
    // The seek at k = 60 shows 140, k = 69 shows 149, and k = 70, stored at index 69, is the first
    // frame after the wrap.
    EXPECT_EQ(first[69].frame, 0) << "frame 150 wraps to 0";
    // Repeats the whole run and compares each entry, so a frame that depended on the decoder
    // thread's timing would show up as a difference.
    EXPECT_THAT(run(), ElementsAreArray(first));
}

TEST_F(VideoPlayerTest, DrawsIntoItsTargetTextureAndMaterial) {
    VideoPlayer* p = Player(MediaFiles::Gop30());
    auto* target = engine::RenderTexture::Create(64, 80, 0, "Screen");
    auto* material = engine::Material::Create(
        engine::Shader::FromSource("#pass A\nvoid main(){}\n", "Plain"), "Screen");
    p->targetTexture = target;
    p->targetMaterial = material;
    p->targetMaterialProperty = "_VideoTex";
    p->Play();
    Frames(2);
    // A seek gives a number that plain playback would not have reached by now, so 77 can come only
    // from this request.
    p->SetFrame(77);
    Frame();
    EXPECT_EQ(engine::ReadFrameNumber(target->ReadPixels()), 77);
    engine::Texture* picture = material->GetTexture("_VideoTex");
    ASSERT_NE(picture, nullptr);
    // The picture goes to the named property alone; the main texture stays unset.
    EXPECT_EQ(material->mainTexture(), nullptr);
    EXPECT_EQ(engine::ReadFrameNumber(device.Pixels(picture->deviceTexture())), 77);
    Frame();
    EXPECT_EQ(engine::ReadFrameNumber(target->ReadPixels()), 78);
    // The texture is updated in place, so a pointer taken earlier goes on showing the current
    // frame.
    EXPECT_EQ(material->GetTexture("_VideoTex"), picture) << "one texture, new pixels";
}

// The file's index promises 150 frames; its data ends early. Playback ends
// with one error naming the file, and the frames go on.
TEST_F(VideoPlayerTest, AVideoThatBreaksEndsItsPlaybackWithOneError) {
    engine::NumberedClipOptions o;
    o.frameCount = 150;
    o.keyFrameInterval = 30;
    // Puts the index at the front of the file, so cutting off the end leaves it whole and the clip
    // still opens.
    o.fastStart = true;
    const std::string whole = MediaFiles::Read(MediaFiles::Clip("whole.mp4", o));
    // Key frames are most of the bytes: three quarters hold about 90 frames.
    const std::string file = MediaFiles::Bytes("broken.mp4", whole.substr(0, whole.size() * 3 / 4));
    VideoPlayer* p = Player(file);
    p->Play();
    int64_t last = -1;
    // More steps than the 150 promised frames, so the run goes well past the break and shows that
    // stepping still works.
    for (int k = 0; k < 160; ++k) {
        const Shown s = Step(p);
        // Holds after the break too: whatever frame number remains, the picture must still match
        // it.
        EXPECT_EQ(s.frame, s.pixels);
        last = s.frame;
    }
    // Loose bounds, because how many frames survive the cut depends on their encoded sizes.
    EXPECT_GT(last, 10);
    EXPECT_LT(last, 149);
    EXPECT_FALSE(p->isPlaying());
    ASSERT_EQ(log().ErrorCount(), 1);
    EXPECT_EQ(Lines("VideoPlayer on 'Screen': " + file + ": the video breaks after frame "), 1);
    EXPECT_EQ(Lines("; its playback ends"), 1);
    p->Play();
    Frames(5);
    EXPECT_EQ(log().ErrorCount(), 1) << "a broken clip is not tried again";
}

}  // namespace
}  // namespace vztest
