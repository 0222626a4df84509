/*
 * Drives a particle system through a GL world and reads pixels back, so simulation and drawing are
 * checked together. The same centre pixel is read before Play, while particles live and after a
 * clear, and a corner pixel shows that the light stays local.
 */
#include "platform/media/particles/particle_drawer.h"

#include <gtest/gtest.h>

#include "platform/media/particles/particle_runner.h"
#include "platform/media/particles/particle_system.h"
#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/render_texture.h"
#include "support/gl_fixture.h"

namespace vztest {

// The particle runner moves the particles.
class ParticleDrawing : public GlRenderTest {
  protected:
    ParticleDrawing()
        : GlRenderTest([](engine::World& w) { engine::ParticleRunner::Install(w); }) {}
};

// A burst of white particles 3 m in front of the camera lights the middle of
// the picture; without particles it stays the background colour.
TEST_F(ParticleDrawing, LiveParticlesLightTheSceneAndNothingElseDoes) {
    engine::FrameRenderer renderer(*world, *device, 64, 64);
    engine::ParticleDrawer::Install(renderer);
    auto* camera = world->CreateNode("Camera")->AddComponent<engine::Camera>();
    camera->backgroundColor = {0, 0, 0, 1};
    auto* ps = world->CreateNode("Sparks")->AddComponent<engine::ParticleSystem>();
    ps->node()->SetPosition({0, 0, 3});
    ps->burstCount = 50;
    // With no rate and no speed, the burst is the sole source and its particles stay where they
    // were born, well away from pixel (1, 1).
    ps->emissionRate = 0;
    ps->startSpeed = 0;
    ps->startSize = 1.0f;
    ps->startLifetime = 5;
    ps->startColor = {1, 1, 1, 1};
    world->Step(1.0 / 30);
    const engine::Image before = renderer.screen()->ReadPixels();
    EXPECT_EQ(PixelText(before, 32, 32), "0,0,0,255");
    ps->Play();
    // Play alone emits nothing; the burst comes with a step. Two steps are far below the 5 s
    // lifetime.
    world->RunFrames(2, 1.0 / 30);
    ASSERT_GT(ps->particleCount(), 0);
    const engine::Image after = renderer.screen()->ReadPixels();
    EXPECT_GT(after.at(32, 32)[0], 100) << PixelText(after, 32, 32);
    EXPECT_EQ(PixelText(after, 1, 1), "0,0,0,255");
    // The clear empties the system, but the screen needs another step to be drawn without it.
    ps->Stop(true, engine::ParticleSystemStopBehavior::StopEmittingAndClear);
    world->Step(1.0 / 30);
    EXPECT_EQ(PixelText(renderer.screen()->ReadPixels(), 32, 32), "0,0,0,255");
}

}  // namespace vztest
