#pragma once
// A World with the standard services, stepped at a fixed 30 frames per
// second, for behaviour tests.
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/services/standard_services.h"

namespace vztest {

class WorldTest : public ::testing::Test {
  protected:
    static constexpr double kDt = 1.0 / 30.0;
    engine::World world;
    WorldTest() { engine::InstallStandardServices(world); }

    void Frames(int n) { world.RunFrames(n, kDt); }
    void Frame() { world.Step(kDt); }
    // Steps until `seconds` more of unscaled time have passed.
    void Seconds(double s) { world.RunSeconds(s, kDt); }
    engine::Node* Node(const std::string& name, engine::Node* parent = nullptr) {
        return world.CreateNode(name, parent);
    }
    const engine::LogBuffer& log() { return world.log(); }
};

}  // namespace vztest
