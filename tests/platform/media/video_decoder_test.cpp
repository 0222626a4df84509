#include "platform/media/video_decoder.h"

#include <gtest/gtest.h>

#include "media_files.h"
#include "platform/media/media_error.h"
#include "platform/media/numbered_clip.h"
#include "platform/media/video_decode_worker.h"

namespace vztest {
namespace {

using engine::Image;
using engine::ReadFrameNumber;
using engine::VideoDecoder;

TEST(NumberedFrames, ReadBackTheirNumberAndRefuseOtherPictures) {
    for (int64_t n : {0, 1, 0x5a5a, 65535})
        EXPECT_EQ(ReadFrameNumber(engine::NumberedFrame(n, 64, 80)), n);
    Image swapped = engine::NumberedFrame(7, 64, 80);
    for (size_t i = 0; i < swapped.rgba.size(); i += 4)
        std::swap(swapped.rgba[i], swapped.rgba[i + 2]);
    EXPECT_EQ(ReadFrameNumber(swapped), -1) << "red and blue swapped";
    EXPECT_EQ(ReadFrameNumber(Image(64, 80)), -1) << "a black picture";
}

TEST(VideoDecoder, ReadsEveryFrameInOrderWithItsNumber) {
    auto decoder = VideoDecoder::Open(MediaFiles::Gop30());
    const engine::VideoInfo& info = decoder->info();
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 80);
    EXPECT_DOUBLE_EQ(info.frameRate, 30.0);
    EXPECT_EQ(info.frameCount, 150);
    EXPECT_NEAR(info.length, 5.0, 1e-9);
    EXPECT_EQ(info.codec, "h264");
    Image picture;
    int64_t number = -1;
    for (int64_t expected = 0; expected < 150; ++expected) {
        ASSERT_TRUE(decoder->Next(&picture, number)) << expected;
        ASSERT_EQ(number, expected);
        ASSERT_EQ(ReadFrameNumber(picture), expected) << "the pixels of frame " << expected;
    }
    EXPECT_FALSE(decoder->Next(&picture, number));
}

// Planes are the decoded samples, numbered as the RGB pictures are: the luma
// is the RGB picture's grey before range expansion, the chroma half size.
TEST(VideoDecoder, GivesFramesAsPlanesNumberedAsTheirRgbPictures) {
    auto rgb = VideoDecoder::Open(MediaFiles::Gop30());
    auto planar = VideoDecoder::Open(MediaFiles::Gop30());
    engine::PlanarDecodeWorker worker(VideoDecoder::Open(MediaFiles::Gop30()), 30.0);
    for (int64_t target : {0, 31, 149}) {
        SCOPED_TRACE("frame " + std::to_string(target));
        rgb->Seek(target);
        planar->Seek(target);
        Image picture;
        engine::PlanarImage planes, taken;
        int64_t a = -1, b = -1;
        ASSERT_TRUE(rgb->Next(&picture, a));
        ASSERT_TRUE(planar->NextPlanes(&planes, b));
        EXPECT_EQ(a, target);
        EXPECT_EQ(b, target);
        EXPECT_EQ(planes.layout, engine::PlaneLayout::I420);
        EXPECT_EQ(planes.matrix, engine::ColourMatrix::Bt601) << "the clip reports none";
        EXPECT_FALSE(planes.fullRange);
        EXPECT_EQ(planes.luma.width, 64);
        EXPECT_EQ(planes.luma.height, 80);
        EXPECT_EQ(planes.chroma1.width, 32);
        EXPECT_EQ(planes.chroma2.height, 40);
        for (int y = 2; y < 80; y += 11)
            for (int x = 2; x < 64; x += 9) {
                const uint8_t* p = picture.at(x, y);
                const double grey = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
                EXPECT_NEAR(grey, (planes.luma.at(x, y)[0] - 16) * 255.0 / 219.0, 4.0)
                    << x << "," << y;
            }
        const auto took = worker.Take(target, taken);
        ASSERT_TRUE(took.got);
        EXPECT_EQ(took.number, target);
        EXPECT_TRUE(taken.luma.data == planes.luma.data) << "the worker gives the same planes";
    }
}

// Each seek decodes from the key frame at or before its target (key frames
// every 30), never from the start of the file; past the end it gives the last
// frame.
TEST(VideoDecoder, SeeksLandOnTheFrameFromTheKeyFrameBeforeIt) {
    struct Case {
        int64_t target, expected;
    };
    const Case cases[] = {
        {29, 29},                // just before a key frame
        {30, 30},                // a key frame
        {31, 31},                // just after one
        {125, 125},              // far ahead
        {5, 5},                  // back
        {0, 0},                  // the first frame
        {149, 149},              // the last frame
        {90, 90},   {400, 149},  // past the end: the last frame
    };
    auto decoder = VideoDecoder::Open(MediaFiles::Gop30());
    Image picture;
    int64_t number = -1;
    for (const Case& c : cases) {
        SCOPED_TRACE("seek to " + std::to_string(c.target));
        const int64_t before = decoder->framesDecoded();
        decoder->Seek(c.target);
        ASSERT_TRUE(decoder->Next(&picture, number));
        EXPECT_EQ(number, c.expected);
        EXPECT_EQ(ReadFrameNumber(picture), c.expected);
        const int64_t decoded = decoder->framesDecoded() - before;
        EXPECT_LE(decoded, c.expected % 30 + 1) << "decoded from an earlier key frame";
        // Playing on from the sought frame.
        if (c.expected < 149) {
            ASSERT_TRUE(decoder->Next(&picture, number));
            EXPECT_EQ(number, c.expected + 1);
            EXPECT_EQ(ReadFrameNumber(picture), c.expected + 1);
        }
    }
}

}  // namespace
}  // namespace vztest

namespace vztest {
namespace {

// A video whose frames are past the picture limits (a side, or the pixels in
// all) is refused when it is opened, before a frame of it is decoded; one at
// the limits opens.
TEST(VideoDecoder, FramesPastThePictureLimitsAreRefusedAtOpen) {
    struct Case {
        int width, height;
        std::string reason;  // "" when it opens
    };
    const std::vector<Case> cases{
        {8200, 64,
         "frames of 8200 × 64 pixels: a video frame is at most 8192 pixels a side and 16777216 "
         "pixels in all"},
        {4098, 4096, "frames of 4098 × 4096 pixels"},
        {8192, 2048, ""},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(name);
        engine::NumberedClipOptions o;
        o.width = c.width;
        o.height = c.height;
        o.frameCount = 2;
        o.preset = "ultrafast";
        const std::string clip = MediaFiles::Clip(name + ".mp4", o);
        try {
            const auto decoder = VideoDecoder::Open(clip);
            EXPECT_EQ(c.reason, "") << "opened";
            EXPECT_EQ(decoder->info().width, c.width);
        } catch (const engine::MediaError& e) {
            EXPECT_NE(c.reason, "") << e.what();
            EXPECT_EQ(std::string(e.what()).rfind(clip + ": " + c.reason, 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace vztest
