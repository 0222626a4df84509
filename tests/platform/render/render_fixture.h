#pragma once
// Fixtures for rendering tests: a World with the recording device installed,
// and one with a GL device (skipped when no EGL context can be made here).
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/render/gl/gl_device.h"
#include "platform/render/image.h"
#include "platform/render/recording/recording_device.h"
#include "platform/services/standard_services.h"

namespace vztest {

class RecordingRenderTest : public ::testing::Test {
  protected:
    engine::render::RecordingDevice device;
    engine::World world;
    engine::Registration deviceLoan = world.context().lend<engine::render::Device>(device);
    RecordingRenderTest() { engine::InstallStandardServices(world); }
};

class GlRenderTest : public ::testing::Test {
  protected:
    std::unique_ptr<engine::render::GlDevice> device;
    std::unique_ptr<engine::World> world;
    engine::Registration deviceLoan;
    void SetUp() override {
        std::string why;
        device = engine::render::GlDevice::TryCreate(&why);
        if (!device) GTEST_SKIP() << "no EGL display: " << why;
        world = std::make_unique<engine::World>();
        engine::InstallStandardServices(*world);
        deviceLoan = world->context().lend<engine::render::Device>(*device);
    }
    // The World goes first: its objects free their device resources.
    void TearDown() override {
        world.reset();
        device.reset();
    }
};

inline engine::Image SolidImage(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    engine::Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.at(x, y);
            p[0] = r, p[1] = g, p[2] = b, p[3] = a;
        }
    return image;
}

// "r,g,b,a" of one pixel, for readable failures.
inline std::string PixelText(const engine::Image& image, int x, int y) {
    const uint8_t* p = image.at(x, y);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
           std::to_string(p[3]);
}

}  // namespace vztest
