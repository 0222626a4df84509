#include "ar/align_camera_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/render_texture.h"
#include "platform/services/standard_services.h"
#include "support/vec_expect.h"
#include "support/world_fixture.h"

namespace vztest {

using engine::BoxCollider;
using engine::math::Euler;

// A turned camera; the aligner with a wide, thin hit target 5 in front of it
// (it moves with the aligner onto the camera) and the corner marker.
class AlignCamera : public WorldTest {
  protected:
    static constexpr float DEPTH = 5.0f, HALF_THICKNESS = 0.05f;
    engine::Camera* camera = nullptr;
    engine::Node* aligner = nullptr;
    engine::Node* hitTarget = nullptr;
    engine::Node* marker = nullptr;

    AlignCamera() {
        engine::Screen::SetSize(200, 100);
        engine::Node* cam = Node("ARCamera");
        cam->SetPosition({1, 2, 3});
        cam->SetRotation(Euler(10, 30, 0));
        camera = cam->AddComponent<engine::Camera>();
        camera->tag = engine::Camera::MAIN_TAG;
        camera->fieldOfView = 90;
        aligner = Node("Aligner");
        hitTarget = Node("HitTarget", aligner);
        hitTarget->SetLocalPosition({0, 0, DEPTH});
        hitTarget->AddComponent<BoxCollider>()->size = {100, 100, 2 * HALF_THICKNESS};
        marker = Node("RightBottomCornerContainer", aligner);
        marker->SetLocalPosition({7, 7, 7});
    }
    void Align() { aligner->AddComponent<AlignCameraTransform>(); }
    // Where the bottom-right corner ray meets the target's near face: the
    // corner is at x/z = 2 (the aspect) and y/z = -1 in the camera's space.
    glm::vec3 CornerOnTarget() const {
        const float z = DEPTH - HALF_THICKNESS;
        return camera->node()->position() + camera->node()->rotation() * glm::vec3(2 * z, -z, z);
    }
    // A box centred on the corner ray, `along` in front of the camera.
    engine::Node* Blocker(const std::string& name, float along) {
        engine::Node* n = Node(name);
        n->SetPosition(camera->node()->position() +
                       camera->node()->rotation() * glm::vec3(2 * along, -along, along));
        n->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
        return n;
    }
};

TEST_F(AlignCamera, FollowsTheCameraAndPutsTheMarkerWhereTheCornerRayMeetsTheHitTarget) {
    Align();
    Frame();
    ExpectVecNear(aligner->position(), camera->node()->position(), "aligner");
    EXPECT_TRUE(engine::math::SameRotation(aligner->rotation(), camera->node()->rotation()));
    ExpectVecNear(marker->position(), CornerOnTarget(), "marker");

    // The camera moves: the aligner, its target and the marker go along.
    camera->node()->SetPosition({-4, 0, 9});
    camera->node()->SetRotation(Euler(0, -60, 5));
    Frame();
    ExpectVecNear(aligner->position(), {-4, 0, 9}, "aligner");
    ExpectVecNear(marker->position(), CornerOnTarget(), "marker after the move");
    EXPECT_EQ(log().ErrorCount(), 0);
}

TEST_F(AlignCamera, OnlyAHitOnANodeNamedLikeTheHitTargetMovesTheMarker) {
    Align();
    Frame();
    const glm::vec3 placed = marker->position();
    struct Case {
        const char* name;
        int layer;
        bool moves;
    } cases[] = {
        {"Wall", 0, false},                                    // another node in the way
        {"HitTarget", 0, true},                                // not the child, but named like it
        {"Glass", engine::Physics::IgnoreRaycastLayer, true},  // the ray passes through
    };
    for (const Case& c : cases) {
        marker->SetPosition(placed);
        engine::Node* blocker = Blocker(c.name, 2);
        blocker->SetLayer(c.layer);
        Frame();
        if (!c.moves) {
            ExpectVecNear(marker->position(), placed, c.name);
        } else if (c.layer == 0) {
            // On the blocker's surface, where the corner ray enters it.
            const glm::vec3 d = marker->position() - blocker->position();
            EXPECT_NEAR(std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)}), 0.25f, 1e-3f);
            const engine::CameraRay ray = camera->ScreenPointToRay({200, 0, 0});
            const glm::vec3 fromOrigin = marker->position() - ray.origin;
            ExpectVecNear(glm::normalize(fromOrigin), ray.direction, c.name);
        } else {
            ExpectVecNear(marker->position(), CornerOnTarget(), c.name);
        }
        world.Destroy(blocker);
        Frame();
    }
}

TEST_F(AlignCamera, NothingHitLeavesTheMarkerAndAMissingChildLeavesOnlyTheFollowing) {
    hitTarget->GetComponent<BoxCollider>()->SetEnabled(false);
    Align();
    Frame();
    ExpectVecNear(marker->localPosition(), {7, 7, 7}, "nothing hit");

    for (const char* missing : {"HitTarget", "RightBottomCornerContainer"}) {
        engine::World w;
        engine::InstallStandardServices(w);
        engine::Node* cam = w.CreateNode("Camera");
        cam->SetPosition({0, 5, 0});
        cam->AddComponent<engine::Camera>();
        engine::Node* a = w.CreateNode("Aligner");
        engine::Node* kept = w.CreateNode(
            std::string(missing) == "HitTarget" ? "RightBottomCornerContainer" : "HitTarget", a);
        kept->SetLocalPosition({0, 0, 5});
        kept->AddComponent<BoxCollider>();
        a->AddComponent<AlignCameraTransform>();
        w.RunFrames(2, kDt);
        ExpectVecNear(a->position(), {0, 5, 0}, missing);
        ExpectVecNear(kept->localPosition(), {0, 0, 5}, missing);
        EXPECT_EQ(w.log().ErrorCount(), 0) << missing;
    }
}

TEST_F(AlignCamera, WithoutACameraEachFrameEndsWithTheEnginesError) {
    world.Destroy(camera->node());
    Align();
    Frames(2);
    EXPECT_EQ(log().ErrorCount(), 2);
    EXPECT_TRUE(log().Contains("there is no main camera"));
}

}  // namespace vztest
