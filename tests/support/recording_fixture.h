#pragma once
// A World with the recording device installed, for the tests of what is drawn
// (the device's operations, not pixels). A test whose World runs behaviours
// passes the call that installs their services (InstallStandardServices),
// made before anything else is built on the World.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/render/recording/recording_device.h"
#include "support/pixels.h"

namespace vztest {

class RecordingRenderTest : public ::testing::Test {
  protected:
    engine::render::RecordingDevice device;
    engine::World world;
    engine::Registration deviceLoan = world.context().lend<engine::render::Device>(device);
    explicit RecordingRenderTest(void (*installServices)(engine::World&) = nullptr) {
        if (installServices) installServices(world);
    }
};

}  // namespace vztest
