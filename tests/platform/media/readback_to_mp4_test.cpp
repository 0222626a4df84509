// Pictures read back from a render device without waiting, written as they
// lie in memory (bottom-up from the GL device), come out of the MP4 whole, in
// order, none dropped: every decoded frame shows its own number.
#include <gtest/gtest.h>

#include <memory>

#include "media_files.h"
#include "platform/media/mp4_writer.h"
#include "platform/media/numbered_clip.h"
#include "platform/media/video_decoder.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/recording/recording_device.h"

namespace vztest {
namespace {

using namespace engine;

// Rows of 360 bytes: not a whole number of the converter's vector steps.
constexpr int W = 90, H = 80, FRAMES = 40;

// Frame n drawn into a target, its read queued; the oldest written once two
// wait, the rest at the end, as the player does.
void WriteThroughReadback(render::Device& device, Mp4Writer& writer) {
    const render::TargetId target = device.CreateTarget(W, H, 0);
    const render::TextureId picture = device.CreateTexture(NumberedFrame(0, W, H));
    int queued = 0;
    auto takeOne = [&] {
        ImageView rows;
        ASSERT_TRUE(device.TakePixels(rows));
        ASSERT_EQ(rows.width, W);
        writer.WriteFrame(rows);
        --queued;
    };
    for (int n = 0; n < FRAMES; ++n) {
        device.UploadTexture(picture, NumberedFrame(n, W, H));
        device.Copy(picture, target);
        device.QueuePixels(target);
        if (++queued == 2) takeOne();
    }
    while (queued > 0) takeOne();
    ImageView none;
    EXPECT_FALSE(device.TakePixels(none)) << "every read was taken";
    device.DestroyTexture(picture);
    device.DestroyTarget(target);
}

std::vector<int64_t> DecodedNumbers(const std::string& file) {
    std::vector<int64_t> numbers;
    auto video = VideoDecoder::Open(file);
    Image picture;
    int64_t frame = -1;
    while (video->Next(&picture, frame)) numbers.push_back(ReadFrameNumber(picture));
    return numbers;
}

std::vector<int64_t> Expected() {
    std::vector<int64_t> numbers;
    for (int n = 0; n < FRAMES; ++n) numbers.push_back(n);
    return numbers;
}

std::unique_ptr<Mp4Writer> Writer(const std::string& file) {
    Mp4Options o;
    o.width = W, o.height = H, o.sound = false;
    return Mp4Writer::Create(file, o);
}

TEST(ReadbackToMp4, EveryFrameOfTheRecordingDeviceArrivesInOrder) {
    render::RecordingDevice device;
    const std::string file = (MediaFiles::Dir() / "recording_readback.mp4").string();
    auto writer = Writer(file);
    WriteThroughReadback(device, *writer);
    writer->Close();
    EXPECT_EQ(DecodedNumbers(file), Expected());
}

TEST(ReadbackToMp4, EveryFrameOfTheGlDeviceArrivesInOrderTheRightWayUp) {
    std::string why;
    auto device = render::GlDevice::TryCreate(&why);
    if (!device) GTEST_SKIP() << "no EGL display: " << why;
    const std::string file = (MediaFiles::Dir() / "gl_readback.mp4").string();
    auto writer = Writer(file);
    WriteThroughReadback(*device, *writer);
    writer->Close();
    // An upside-down picture has its guard row at the top: no number reads.
    EXPECT_EQ(DecodedNumbers(file), Expected());
}

// Rows that are not next to each other (a window of a wider picture) are
// copied row by row.
TEST(ReadbackToMp4, AWindowOfAWiderPictureIsWrittenRowByRow) {
    const std::string file = (MediaFiles::Dir() / "window.mp4").string();
    auto writer = Writer(file);
    for (int n = 0; n < FRAMES; ++n) {
        const Image frame = NumberedFrame(n, W, H);
        Image wide(W * 2, H);
        for (int y = 0; y < H; ++y)
            std::copy(frame.at(0, y), frame.at(0, y) + W * 4, wide.at(W, y));
        writer->WriteFrame(ImageView(W, H, wide.at(W, 0), ptrdiff_t(W) * 8));
    }
    writer->Close();
    EXPECT_EQ(DecodedNumbers(file), Expected());
}

}  // namespace
}  // namespace vztest
