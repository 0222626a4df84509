#pragma once
// A World with the animator runner and a node "Bird" carrying a MeshRenderer on a shared material
// and a MeshAnimator with the frame ranges a test gives it, for the animator's tests and those of
// the behaviours that drive it.
#include <string>
#include <vector>

#include "platform/anim/animator_runner.h"
#include "platform/anim/mesh_animator.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shader.h"
#include "support/core_world_fixture.h"

namespace vztest {

class MeshAnimatorWorld : public CoreWorldTest {
  protected:
    MeshAnimatorWorld() { engine::AnimatorRunner::Install(world); }
    engine::Material* shared =
        engine::Material::Create(engine::Shader::FromSource("void main(){}", "VAT"), "bird");
    engine::Node* bird = Node("Bird");
    engine::MeshRenderer* renderer = bird->AddComponent<engine::MeshRenderer>();
    engine::MeshAnimator* animator = bird->AddComponent<engine::MeshAnimator>();

    void Ranges(const std::vector<engine::MeshAnimationRange>& ranges) {
        renderer->sharedMaterial = shared;
        for (const engine::MeshAnimationRange& r : ranges) animator->animations.Add(r);
    }
    // A property as this renderer's own material holds it.
    float Property(const char* name) { return renderer->material()->GetFloat(name); }
};

}  // namespace vztest
