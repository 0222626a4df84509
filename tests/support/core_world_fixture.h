#pragma once
// A World stepped at a fixed 30 frames per second, with no service installed:
// for the tests of the core and of what needs no runner.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/engine.h"
#include "platform/core/world.h"

namespace vztest {

class CoreWorldTest : public ::testing::Test {
  protected:
    static constexpr double kDt = 1.0 / 30.0;
    engine::World world;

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
