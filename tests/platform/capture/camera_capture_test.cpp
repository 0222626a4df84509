// The live camera opened on a file, as the tests open it without a device: a
// camera whose pictures are past the picture limits is refused when it opens,
// with the reason, before its pictures are converted; one within opens with
// its size, and hands out its pictures as the 4:2:0 planes a video decoder
// gives of the same file.
#include "platform/capture/camera_capture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/media/numbered_clip.h"
#include "platform/media/video_decoder.h"

namespace {

using engine::capture::CameraCapture;

TEST(CameraCapture, PicturesPastThePictureLimitsAreRefusedAtOpen) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vuruz-capture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        int width, height;
        std::string error;  // "" when it opens
    };
    const std::vector<Case> cases{
        {8200, 64,
         "frames of 8200 × 64 pixels: a video frame is at most 8192 pixels a side and 16777216 "
         "pixels in all"},
        {96, 64, ""},
    };
    for (const Case& c : cases) {
        const std::string clip =
            (dir / (std::to_string(c.width) + "x" + std::to_string(c.height) + ".mp4")).string();
        SCOPED_TRACE(clip);
        engine::NumberedClipOptions o;
        o.width = c.width;
        o.height = c.height;
        o.frameCount = 3;
        o.preset = "ultrafast";
        engine::WriteNumberedClip(clip, o);
        std::string error;
        CameraCapture::Failure failure{};
        const std::unique_ptr<CameraCapture> camera = CameraCapture::Open(clip, "", error, failure);
        if (c.error.empty()) {
            ASSERT_TRUE(camera) << error;
            EXPECT_EQ(camera->width(), c.width);
            EXPECT_EQ(camera->height(), c.height);
            // The newest picture: the camera reads the file as fast as it
            // decodes, so any of its frames.
            engine::PlanarImage taken, decoded;
            ASSERT_TRUE(camera->TakeNewest(taken));
            EXPECT_EQ(taken.width, c.width);
            bool same = false;
            int64_t number = 0;
            for (auto video = engine::VideoDecoder::Open(clip);
                 !same && video->NextPlanes(&decoded, number);)
                same = taken.layout == decoded.layout && taken.fullRange == decoded.fullRange &&
                       taken.luma.data == decoded.luma.data &&
                       taken.chroma1.data == decoded.chroma1.data &&
                       taken.chroma2.data == decoded.chroma2.data;
            EXPECT_TRUE(same) << "the camera's planes are none of the video's";
        } else {
            EXPECT_FALSE(camera);
            EXPECT_EQ(error, "'" + clip + "': " + c.error);
            EXPECT_EQ(failure, CameraCapture::Failure::Unusable);
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
