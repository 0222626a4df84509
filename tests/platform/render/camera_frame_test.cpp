// The World's camera frame: what its decoders fill is what its readers get
// (the planes, their luma with its range, the frame's number and time), each
// new picture tells itself apart, and planes without a luma of the frame's
// size are refused rather than read past.
#include "platform/render/camera_frame.h"

#include <gtest/gtest.h>

#include "platform/core/errors.h"
#include "platform/core/world.h"

namespace {

using namespace engine;

void FillI420(PlanarImage& p, int width, int height, bool fullRange) {
    p.width = width, p.height = height;
    p.layout = PlaneLayout::I420;
    p.fullRange = fullRange;
    p.luma = Plane(width, height, 1);
    p.chroma1 = Plane(PlanarImage::ChromaSize(width), PlanarImage::ChromaSize(height), 1);
    p.chroma2 = p.chroma1;
    p.luma.data[0] = 42;
}

TEST(CameraFrame, ReadersGetWhatTheDecoderFilled) {
    World world;
    CameraFrame& frame = CameraFrame::Install(world);
    EXPECT_EQ(CameraFrame::Find(world), &frame);
    EXPECT_EQ(frame.format(), CameraFrame::Format::None);
    EXPECT_TRUE(frame.luma().empty());
    EXPECT_EQ(frame.serial(), 0u);

    FillI420(frame.planesToFill(), 6, 4, false);
    frame.PlanesFilled(7, 7 / 30.0);
    EXPECT_EQ(frame.format(), CameraFrame::Format::I420);
    EXPECT_EQ(frame.number(), 7);
    EXPECT_DOUBLE_EQ(frame.seconds(), 7 / 30.0);
    const LumaView luma = frame.luma();
    EXPECT_EQ(luma.data, frame.planes().luma.data.data()) << "read in place, not copied";
    EXPECT_EQ(luma.width, 6);
    EXPECT_EQ(luma.height, 4);
    EXPECT_EQ(luma.stride, 6);
    EXPECT_FALSE(luma.fullRange);
    const uint64_t planesSerial = frame.serial();

    Image still(3, 2);
    std::fill(still.rgba.begin(), still.rgba.end(), uint8_t(255));
    frame.Show(still, 8, 8 / 30.0);
    EXPECT_GT(frame.serial(), planesSerial);
    EXPECT_EQ(frame.format(), CameraFrame::Format::Rgba);
    EXPECT_EQ(frame.width(), 3);
    EXPECT_TRUE(frame.luma().fullRange);
    EXPECT_EQ(frame.luma().data[5], 255) << "white stays white";
}

TEST(CameraFrame, PlanesWithoutTheFramesLumaAreRefused) {
    CameraFrame frame;
    PlanarImage& p = frame.planesToFill();
    FillI420(p, 6, 4, true);
    p.luma = Plane(5, 4, 1);  // narrower than the frame
    EXPECT_THROW(frame.PlanesFilled(0, 0.0), EngineError);
    p.luma = Plane();
    EXPECT_THROW(frame.PlanesFilled(0, 0.0), EngineError);
    EXPECT_EQ(frame.format(), CameraFrame::Format::None) << "nothing is shown";
}

}  // namespace
