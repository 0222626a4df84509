// Cost of the animation phase: animators posing a small rig every frame.
#include <benchmark/benchmark.h>

#include "platform/anim/animation_clip.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/services/standard_services.h"

namespace {

// The rigs, clip and controller are built once outside the timed loop, so an iteration is one 1/30
// s world step with the animators running. Items are counted in rigs, not bones: Arg(100) poses
// 1000 bones a step.
void BM_AnimatorsPoseRigs(benchmark::State& state) {
    engine::World world;
    engine::InstallStandardServices(world);
    auto* clip = world.CreateObject<engine::AnimationClip>();
    clip->length = 2;
    clip->loop = true;
    // Ten bones, each with position, rotation and scale keys.
    for (int b = 0; b < 10; ++b) {
        engine::TransformCurve c;
        // Must match the names given to the bone nodes under each rig's root below, as the curve
        // finds its node by this path.
        c.path = "Bone" + std::to_string(b);
        // Keys 0 to 20 at 0.1 s cover the clip's whole length of 2 s, and the turn ends at 18 * 20
        // = 360 degrees, so rotation meets its start when the clip loops.
        for (int k = 0; k <= 20; ++k) {
            const float t = 0.1f * float(k);
            c.position.Add({t, {t, float(b), 0}});
            c.eulerRotation.Add({t, {0, 18.0f * float(k), 0}});
            c.scale.Add({t, glm::vec3(1 + 0.01f * float(k))});
        }
        clip->curves.Add(c);
    }
    auto* ctl = world.CreateObject<engine::AnimatorController>();
    ctl->AddLayer("Base").AddState("Run", clip);
    for (int i = 0; i < state.range(0); ++i) {
        engine::Node* root = world.CreateNode("rig");
        for (int b = 0; b < 10; ++b) world.CreateNode("Bone" + std::to_string(b), root);
        root->AddComponent<engine::Animator>()->controller = ctl;
    }
    for (auto _ : state) world.Step(1.0 / 30);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimatorsPoseRigs)->Arg(10)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
