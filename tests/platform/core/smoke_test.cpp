/*
 * Makes a World with one node and steps it once.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"

TEST(Smoke, WorldSteps) {
    engine::World w;
    auto* n = w.CreateNode("a");
    EXPECT_TRUE(engine::Ref<engine::Node>(n));
    w.Step(1.0 / 30);
}
