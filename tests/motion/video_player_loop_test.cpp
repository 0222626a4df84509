// The segment loop on the real video player, over a clip whose frames show
// their own numbers: what the player shows, frame by frame, tells every jump
// the loop asked for.
#include "motion/video_player_loop.h"

#include <gmock/gmock.h>

#include "platform/media/media_files.h"
#include "platform/media/numbered_clip.h"
#include "platform/media/video_clip.h"
#include "platform/media/video_player.h"
#include "platform/render/recording/recording_device.h"
#include "support/world_fixture.h"

namespace vztest {
namespace {

using engine::VideoPlayer;

// Four 10-second segments at 30 fps, a key frame every second.
std::string SegmentsClip() {
    engine::NumberedClipOptions o;
    o.frameCount = 1200;
    o.keyFrameInterval = 30;
    return MediaFiles::Clip("segments.mp4", o);
}

// One segment only: too short for any segment after the first.
std::string OneSegmentClip() {
    engine::NumberedClipOptions o;
    o.frameCount = 300;
    o.keyFrameInterval = 30;
    return MediaFiles::Clip("one-segment.mp4", o);
}

class VideoLoopTest : public WorldTest {
  protected:
    engine::render::RecordingDevice device;
    engine::Registration deviceLoan;
    VideoPlayer* player = nullptr;
    VideoPlayerLoop* loop = nullptr;

    void SetUp() override { deviceLoan = world.context().lend<engine::render::Device>(device); }

    void Build(const std::string& clip, bool looping = false) {
        engine::Node* n = Node("Video");
        player = n->AddComponent<VideoPlayer>();
        player->clip = engine::VideoClip::FromFile(clip, "clip");
        player->isLooping = looping;
        loop = n->AddComponent<VideoPlayerLoop>();
    }
    // Steps one frame; the frame the player shows after it, checked against
    // the number its picture reads, so a seek that lands elsewhere shows.
    int64_t Step() {
        Frame();
        const int64_t shown = player->frame();
        if (shown >= 0) {
            EXPECT_EQ(engine::ReadFrameNumber(player->picture()), shown);
        }
        return shown;
    }
};

TEST_F(VideoLoopTest, LoopsSegmentTwoBeforeAnySegmentIsChosen) {
    Build(SegmentsClip());
    player->Play();
    // The first frame's step sees no frame yet (-1): that is before the
    // window, so the player is sent to 600 and the loop waits for it.
    EXPECT_EQ(Step(), 600);
    EXPECT_TRUE(loop->isSeeking());
    EXPECT_EQ(Step(), 601);
    EXPECT_FALSE(loop->isSeeking());
    for (int64_t expected = 602; expected <= 898; ++expected) ASSERT_EQ(Step(), expected);
    // 898 is the segment's last frame but one: back to its start, once.
    EXPECT_EQ(Step(), 600);
    EXPECT_EQ(Step(), 601);
    EXPECT_EQ(Step(), 602);
    EXPECT_EQ(loop->videoIndex(), 2);
}

// The window of segment i is i × 300 − 1 to i × 300 + 297. A paused (or
// stopped) player holds its frame, so the only change the next frame can
// bring is the loop's jump.
TEST_F(VideoLoopTest, JumpsOnlyFromFramesOutsideTheWindow) {
    struct Case {
        int segment;
        int64_t reported;  // -1: the player is stopped and shows nothing
        int64_t after;
    };
    const Case cases[] = {
        {2, -1, 600},  {2, 598, 600},   {2, 599, 599},  {2, 897, 897}, {2, 898, 600},
        {0, -1, -1},   {0, 297, 297},   {0, 298, 0},    {0, 1199, 0},  {3, 898, 900},
        {3, 899, 899}, {3, 1197, 1197}, {3, 1198, 900}, {1, 0, 300},   {1, 299, 299},
    };
    const std::string clip = SegmentsClip();
    for (const Case& c : cases) {
        SCOPED_TRACE("segment " + std::to_string(c.segment) + ", frame " +
                     std::to_string(c.reported));
        Build(clip);
        Frame();
        loop->SetEnabled(false);
        loop->setVideoIndex(c.segment);
        player->Pause();
        if (c.reported < 0)
            player->Stop();
        else
            player->SetFrame(c.reported);
        ASSERT_EQ(Step(), c.reported);
        loop->SetEnabled(true);
        EXPECT_EQ(Step(), c.after);
        EXPECT_EQ(Step(), c.after) << "one jump, no more";
        EXPECT_FALSE(loop->isSeeking());
        world.Destroy(player->node());
        Frame();
    }
}

TEST_F(VideoLoopTest, ChoosingASegmentSendsThePlayerToItsStartAndPlaysIt) {
    Build(SegmentsClip());
    player->Play();
    for (int k = 0; k < 100; ++k) Frame();
    ASSERT_EQ(player->frame(), 699);
    player->Pause();

    loop->setVideoIndex(3);
    // The loop's step in this frame still sees 699, a frame of the old
    // segment, and asks for 900 a second time; the player shows 900 at once.
    EXPECT_EQ(Step(), 900);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_TRUE(loop->isSeeking());
    EXPECT_EQ(Step(), 901);
    EXPECT_FALSE(loop->isSeeking());
    for (int64_t expected = 902; expected <= 1198; ++expected) ASSERT_EQ(Step(), expected);
    EXPECT_EQ(Step(), 900);
    EXPECT_EQ(Step(), 901);
}

TEST_F(VideoLoopTest, AClipTooShortForItsSegmentStaysSeekingWithoutFurtherJumps) {
    Build(OneSegmentClip(), /*looping=*/true);
    Frame();
    loop->setVideoIndex(3);
    // 900 is past the end: the player shows its last frame, then wraps and
    // plays on. Every frame it shows is before the window, but the loop has
    // asked once and waits; another jump would show 299 again.
    EXPECT_EQ(Step(), 299);
    for (int64_t expected = 0; expected < 60; ++expected) {
        ASSERT_EQ(Step(), expected);
        ASSERT_TRUE(loop->isSeeking());
    }
}

TEST_F(VideoLoopTest, ASegmentChosenBeforeTheFirstFrameFindsThePlayer) {
    Build(SegmentsClip());
    // A target found in the very first frame reaches the loop before its
    // first-frame call.
    loop->setVideoIndex(1);
    EXPECT_EQ(Step(), 300);
    EXPECT_EQ(Step(), 301);
    EXPECT_EQ(log().ErrorCount(), 0);
}

TEST_F(VideoLoopTest, WithoutAPlayerEveryStepEndsWithAMissingReferenceError) {
    auto* lonely = Node("Video")->AddComponent<VideoPlayerLoop>();
    EXPECT_THROW(lonely->setVideoIndex(0), engine::MissingReferenceError);
    Frames(2);
    int errors = 0;
    for (const engine::LogLine& l : log().lines())
        errors += l.level == engine::LogLevel::Error &&
                  l.text.find("VideoPlayerLoop") != std::string::npos &&
                  l.text.find("VideoPlayer") != std::string::npos;
    EXPECT_EQ(errors, 2) << "one per frame; the frames go on";
}

}  // namespace
}  // namespace vztest
