// A skinned renderer's draws on the recording device: the palette and the
// skinned variant reach the scene pass and the shadow map, a rigid renderer's
// draws carry none, and a skin that cannot be drawn ends its draw with a
// logged error while the frame goes on.
#include "platform/render/skinned_mesh_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/render_texture.h"
#include "platform/render/shaders/builtin_shaders.h"
#include "support/recording_fixture.h"
#include "support/vec_expect.h"

using namespace engine;
using Kind = render::RecordedCommand::Kind;

namespace {

class SkinnedRendererTest : public vztest::RecordingRenderTest {
  protected:
    FrameRenderer frames{world, device, 8, 8};
    Camera* camera = world.CreateNode("Camera")->AddComponent<Camera>();
    Material* lit = Material::Create(render::BuiltinShader("Engine/Lit"), "lit");

    // A unit quad whose top two vertices follow joint 1 ("Arm/Hand", 1 up
    // from "Arm"), the bottom two joint 0 ("Arm"), 5 ahead of the camera.
    SkinnedMeshRenderer* AddQuad(const std::string& name) {
        Mesh* mesh = Mesh::Quad();
        std::vector<glm::vec4> joints, weights;
        for (const glm::vec3& v : mesh->vertices()) {
            joints.push_back(glm::vec4(v.y > 0 ? 1.0f : 0.0f, 0, 0, 0));
            weights.push_back(glm::vec4(1, 0, 0, 0));
        }
        mesh->SetSkinWeights(joints, weights);
        auto* skin = world.CreateObject<Skin>();
        skin->name = "arm";
        skin->joints = {{"Arm", glm::mat4(1.0f)},
                        {"Arm/Hand", glm::translate(glm::mat4(1.0f), glm::vec3(0, -1, 0))}};
        skin->restPose = {{"Arm", glm::vec3(0.0f)}, {"Arm/Hand", glm::vec3(0, 1, 0)}};
        Node* n = world.CreateNode(name);
        n->SetLocalPosition({0, 0, 5});  // in front of the camera
        auto* r = world.AddComponent<SkinnedMeshRenderer>(n);
        r->mesh = mesh;
        r->skin = skin;
        r->sharedMaterial = lit;
        r->BuildSkeleton();
        return r;
    }
    std::vector<render::RecordedCommand> Draws(bool casters) const {
        std::vector<render::RecordedCommand> out;
        for (const auto& c : device.Commands(Kind::DrawMesh))
            if (c.shadowCaster == casters) out.push_back(c);
        return out;
    }
    static bool Skinned(const render::RecordedCommand& c) {
        return std::count(c.keywords.begin(), c.keywords.end(), render::SKINNED_KEYWORD) == 1;
    }
};

TEST_F(SkinnedRendererTest, ThePaletteOfThePoseReachesTheSceneAndTheShadowDraws) {
    SkinnedMeshRenderer* arm = AddQuad("Figure");
    auto* rigid = world.CreateNode("Rigid")->AddComponent<MeshRenderer>();
    rigid->mesh = Mesh::Quad();
    rigid->sharedMaterial = lit;
    world.CreateNode("Sun")->AddComponent<Light>()->shadows = true;
    arm->node()->SetLocalPosition({1, 0, 5});
    arm->node()->Find("Arm/Hand")->SetLocalPosition({0, 3, 0});  // the hand raised 2 more
    device.ClearCommands();
    world.Step(1.0 / 30);

    for (bool casters : {false, true}) {
        SCOPED_TRACE(casters ? "shadow map" : "scene pass");
        const auto draws = Draws(casters);
        ASSERT_EQ(draws.size(), 2u);
        const auto& skinned = draws[0].jointRows.empty() ? draws[1] : draws[0];
        const auto& plain = draws[0].jointRows.empty() ? draws[0] : draws[1];
        EXPECT_TRUE(Skinned(skinned));
        EXPECT_FALSE(Skinned(plain));
        EXPECT_TRUE(plain.jointRows.empty());
        ASSERT_EQ(skinned.jointRows.size(), 6u);
        EXPECT_EQ(skinned.uniforms.at(render::JOINT_PALETTE_UNIFORM).integer, 2);
        // Joint 1's matrix, in the mesh's own space (the node's move is the
        // draw's objectToWorld): up by 2. Its third row's w is the y shift.
        EXPECT_NEAR(skinned.jointRows[3 + 1].w, 2.0f, 1e-5f);
        EXPECT_NEAR(skinned.jointRows[0].w, 0.0f, 1e-5f);
        EXPECT_NEAR(skinned.objectToWorld[3].x, 1.0f, 1e-5f);
    }
    // The bounds follow the raised hand: the top edge at 0.5 + 2 above the node.
    const Bounds b = arm->WorldBounds();
    vztest::ExpectVecNear(b.center + 0.5f * b.size, {1.5f, 2.5f, 5}, "bounds' top corner");
}

TEST_F(SkinnedRendererTest, TheViewKeepsOrSkipsASkinnedMeshByWhereItsPoseIsNotItsNode) {
    // The camera at the origin looks along +z with a 60 degree field of view.
    SkinnedMeshRenderer* arm = AddQuad("Figure");
    struct Case {
        const char* name;
        glm::vec3 node, hand;  // the renderer's node, and its hand joint's place below it
        bool drawn;
    };
    const Case cases[] = {
        {"in front", {0, 0, 5}, {0, 1, 0}, true},
        {"behind the camera", {0, 0, -5}, {0, 1, 0}, false},
        // The node is behind, the hand (and the top of the quad) reaches far ahead.
        {"reaching into the view", {0, 0, -5}, {0, 1, 10}, true},
        // The top half pulled far aside: the bottom half still shows.
        {"half pulled aside", {0, 0, 5}, {50, 1, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arm->node()->SetLocalPosition(c.node);
        arm->node()->Find("Arm/Hand")->SetLocalPosition(c.hand);
        device.ClearCommands();
        world.Step(1.0 / 30);
        EXPECT_EQ(Draws(false).size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(frames.lastFrame().culledSkinned, c.drawn ? 0 : 1);
    }
    // Both joints moved aside: nothing of the quad is left in the view.
    arm->node()->SetLocalPosition({0, 0, 5});
    arm->node()->Find("Arm")->SetLocalPosition({50, 0, 0});
    world.Step(1.0 / 30);
    EXPECT_EQ(frames.lastFrame().culledSkinned, 1);
}

TEST_F(SkinnedRendererTest, ADrawThatCannotBeSkinnedIsLoggedAndTheFrameGoesOn) {
    struct Case {
        const char* name;
        std::function<void(SkinnedMeshRenderer*)> spoil;
        std::string expected;
    };
    const Case cases[] = {
        {"a joint node gone",
         [&](SkinnedMeshRenderer* r) { world.Destroy(r->node()->Find("Arm/Hand")); },
         "joint 'Arm/Hand' of skin 'arm' is not below 'Figure0'"},
        {"a mesh without joints", [](SkinnedMeshRenderer* r) { r->mesh = Mesh::Quad(); },
         "skin 'arm': mesh 'Quad' has no joints and weights"},
        {"a vertex's joint past the skin",
         [](SkinnedMeshRenderer* r) { r->skin->joints.pop_back(); },
         "skin 'arm': mesh 'Quad' names joint 1 of 1"},
        {"more joints than a palette holds",
         [](SkinnedMeshRenderer* r) { r->skin->joints.resize(65, r->skin->joints[0]); },
         "skin 'arm': 65 joints: a skin has at most 64"},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SkinnedMeshRenderer* r = AddQuad("Figure" + std::to_string(serial++));
        c.spoil(r);
        world.Step(1.0 / 30);
        device.ClearCommands();
        world.Step(1.0 / 30);
        EXPECT_TRUE(world.log().Contains(c.expected)) << c.expected;
        EXPECT_TRUE(Draws(false).empty());
        // The frame still reached the screen.
        EXPECT_FALSE(device.Commands(Kind::Copy).empty());
        world.Destroy(r->node());
        world.Step(1.0 / 30);
    }
}

}  // namespace
