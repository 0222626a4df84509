#pragma once
// A World with a GL device, skipped when no EGL context can be made here: the
// GL back end and the test framework, for the tests of pixels. A test whose
// World runs behaviours passes the call that installs their services
// (InstallStandardServices).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/render/gl/gl_device.h"
#include "support/pixels.h"

namespace vztest {

class GlRenderTest : public ::testing::Test {
  protected:
    std::unique_ptr<engine::render::GlDevice> device;
    std::unique_ptr<engine::World> world;
    engine::Registration deviceLoan;
    explicit GlRenderTest(void (*installServices)(engine::World&) = nullptr)
        : _installServices(installServices) {}
    void SetUp() override {
        std::string why;
        device = engine::render::GlDevice::TryCreate(&why);
        if (!device) GTEST_SKIP() << "no EGL display: " << why;
        world = std::make_unique<engine::World>();
        if (_installServices) _installServices(*world);
        deviceLoan = world->context().lend<engine::render::Device>(*device);
    }
    // The World goes first: its objects free their device resources.
    void TearDown() override {
        world.reset();
        device.reset();
    }

  private:
    void (*_installServices)(engine::World&);
};

}  // namespace vztest
