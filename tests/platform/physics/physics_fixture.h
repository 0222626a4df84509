#pragma once
// A World with the physics scene (the one service colliders need) and
// helpers that place colliders on new nodes.
#include <string>

#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_scene.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "support/core_world_fixture.h"
#include "support/vec_expect.h"

namespace vztest {

// Nodes are made in the World of this thread, so a case may run in a World of
// its own.
class PhysicsTest : public CoreWorldTest {
  public:
    PhysicsTest() { engine::PhysicsScene::Install(world); }
    static engine::Node* Placed(const std::string& name, glm::vec3 position,
                                glm::vec3 scale = {1, 1, 1},
                                glm::quat rotation = engine::math::kIdentityQuat) {
        engine::Node* n = engine::World::Require().CreateNode(name);
        n->SetPosition(position);
        n->SetRotation(rotation);
        n->SetLocalScale(scale);
        return n;
    }
    static engine::BoxCollider* Box(const std::string& name, glm::vec3 position,
                                    glm::vec3 scale = {1, 1, 1}) {
        return Placed(name, position, scale)->AddComponent<engine::BoxCollider>();
    }
    // A unit cube drawn by a renderer, hit through the renderer's mesh.
    static engine::MeshCollider* MeshCube(const std::string& name, glm::vec3 position,
                                          glm::vec3 scale = {1, 1, 1}) {
        engine::Node* n = Placed(name, position, scale);
        n->AddComponent<engine::MeshRenderer>()->mesh = engine::Mesh::Cube();
        return n->AddComponent<engine::MeshCollider>();
    }
};

}  // namespace vztest
