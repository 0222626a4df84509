// The motion-container example's video: four 10-second segments at 30 fps,
// each frame carrying its number in the block code of its top-left corner
// (128 x 160 pixels). Looped segment by segment as the experience loops it.
#include <gtest/gtest.h>

#include "motion/video_player_loop.h"
#include "platform/media/numbered_clip.h"
#include "platform/media/video_clip.h"
#include "platform/media/video_player.h"
#include "platform/render/recording/recording_device.h"
#include "support/world_fixture.h"

namespace vztest {
namespace {

// Each segment is selected in turn on a looping player, and the world is stepped one frame at a
// time. After every step the player's reported frame and the number read from the picture must
// both match, so a correct counter over a stale picture still fails.
constexpr int CODE_WIDTH = 128, CODE_HEIGHT = 160;
constexpr int SEGMENT_FRAMES = VideoPlayerLoop::EACH_VIDEO_SEC * VideoPlayerLoop::VIDEO_FPS;

int64_t CodeOf(const engine::Image& picture) {
    engine::Image code(CODE_WIDTH, CODE_HEIGHT);
    // Copied row by row at 4 bytes a pixel; the picture must measure at least 128 x 160.
    for (int y = 0; y < CODE_HEIGHT; ++y)
        std::copy_n(picture.at(0, y), CODE_WIDTH * 4, code.at(0, y));
    return engine::ReadFrameNumber(code);
}

class ContainersClip : public WorldTest {
  protected:
    engine::render::RecordingDevice device;
    // Declared after the device, so it is destroyed first, while the device still exists.
    engine::Registration deviceLoan;
    void SetUp() override { deviceLoan = world.context().lend<engine::render::Device>(device); }
};

TEST_F(ContainersClip, EachTargetsSegmentLoopsOnItsOwnFrames) {
    engine::Node* n = Node("Video");
    auto* player = n->AddComponent<engine::VideoPlayer>();
    player->clip = engine::VideoClip::FromFile(
        std::string(VUZ_SOURCE_DIR) + "/examples/containers/video/segments.mp4", "segments");
    auto* loop = n->AddComponent<VideoPlayerLoop>();
    ASSERT_EQ(player->frameCount(), 4 * SEGMENT_FRAMES);
    ASSERT_DOUBLE_EQ(player->frameRate(), 30.0);

    // Out of order, so the jumps go both backwards and forwards.
    for (int target : {3, 0, 2, 1}) {
        SCOPED_TRACE("target " + std::to_string(target));
        const int64_t start = int64_t(target) * SEGMENT_FRAMES;
        loop->setVideoIndex(target);
        // With 300-frame segments, target 3 runs from 900 to 1198; the next step must give 900, so
        // 1199 is never shown.
        for (int64_t expected = start; expected <= start + SEGMENT_FRAMES - 2; ++expected) {
            Frame();
            ASSERT_EQ(player->frame(), expected);
            ASSERT_EQ(CodeOf(player->picture()), expected);
        }
        Frame();
        EXPECT_EQ(player->frame(), start) << "back to the segment's start";
        EXPECT_EQ(CodeOf(player->picture()), start);
    }
}

}  // namespace
}  // namespace vztest
