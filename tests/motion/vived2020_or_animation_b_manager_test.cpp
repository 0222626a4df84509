/*
 * Checks which material Vived2020ORAnimationBManager takes from the object it is given, when it
 * takes it, and what happens if there is none to take. Each test sets the private reference by
 * field name before the first frame. It then steps the World and reads instancingMat and the log.
 */
#include "motion/vived2020_or_animation_b_manager.h"

#include <gtest/gtest.h>

#include "platform/core/field_list.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "support/world_fixture.h"

namespace vztest {
namespace {

class AnimationBManager : public WorldTest {
  protected:
    // A null argument leaves the reference empty, which serves the case without an object.
    Vived2020ORAnimationBManager* Manager(engine::Node* instancing) {
        auto* m = Node("Manager")->AddComponent<Vived2020ORAnimationBManager>();
        for (auto& f : engine::CollectFields(*m))
            if (f.name == "_instancingObject")
                *static_cast<engine::Ref<engine::Node>*>(f.member) = instancing;
        return m;
    }
    int Errors(const std::string& fragment) {
        int n = 0;
        for (const engine::LogLine& l : log().lines())
            n += l.level == engine::LogLevel::Error && l.text.find(fragment) != std::string::npos;
        return n;
    }
};

TEST_F(AnimationBManager, KeepsTheRenderersSharedMaterialNotACopy) {
    engine::Node* instancing = Node("Instanced");
    auto* renderer = instancing->AddComponent<engine::MeshRenderer>();
    engine::Material* shared = engine::Material::Create(nullptr, "instanced");
    renderer->sharedMaterial = shared;
    auto* m = Manager(instancing);
    EXPECT_EQ(m->instancingMat(), nullptr) << "taken before the first frame, not on creation";
    Frame();
    EXPECT_EQ(m->instancingMat(), shared);
    // The renderer must not have been made to create a material of its own by the lookup.
    EXPECT_FALSE(renderer->hasOwnMaterial());
}

TEST_F(AnimationBManager, AnObjectWithoutARendererEndsTheStepWithAMissingReference) {
    for (const bool withObject : {true, false}) {
        SCOPED_TRACE(withObject ? "without a renderer" : "without an object");
        auto* m = Manager(withObject ? Node("Instanced") : nullptr);
        // The log and the first round's manager carry over into the second round, so errors are
        // counted as a difference. One new error there also shows that the older manager does not
        // repeat its own.
        const int before = Errors("Vived2020ORAnimationBManager");
        Frame();
        EXPECT_EQ(Errors("Vived2020ORAnimationBManager"), before + 1);
        EXPECT_EQ(m->instancingMat(), nullptr);
        Frame();
    }
}

}  // namespace
}  // namespace vztest
