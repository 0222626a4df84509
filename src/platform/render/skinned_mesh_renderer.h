#pragma once
// SkinnedMeshRenderer: a MeshRenderer whose mesh bends with a skeleton of
// nodes (its `skin`) and blends its morph targets (blend shapes).
//  - Skeleton: the skin's joints are the nodes at the skin's paths below
//    `rootBone` (default: the renderer's own node). When the renderer wakes,
//    the nodes on those paths that are missing are made, in the skin's rest
//    pose, so that a scene need not spell out a skeleton an animation moves.
//    Each draw poses the mesh with the joints' current placement, on the GPU
//    (a palette of the joints' matrices, render::DrawCall::jointRows); a joint
//    node that has gone ends that draw with an error naming it.
//  - Morph targets: `blendShapeWeights` holds one weight per blend shape of
//    the mesh (missing ones take the mesh's default weight); the drawn
//    vertices are the mesh's plus each shape's offsets times its weight,
//    worked out again only when a weight or the mesh changes.
//  - Bounds: WorldBounds() is a box around the posed, morphed mesh in world
//    space, from each joint's box of the vertices it moves, placed by the
//    joint: it follows the pose without visiting the vertices each frame. The
//    frame renderer skips the renderer while the box lies outside the view.
// Without a skin it draws its (morphed) mesh rigidly, like a MeshRenderer.
#include <vector>

#include "platform/render/graphics.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/skin.h"

namespace engine {

class SkinnedMeshRenderer : public MeshRenderer {
    VZ_BEHAVIOUR(SkinnedMeshRenderer)
  public:
    Ref<Skin> skin;
    Ref<Node> rootBone;
    CheckedList<float> blendShapeWeights;

    void Describe(FieldVisitor& v) override;
    void Awake() override;
    void OnDestroy() override;
    Mesh* MeshToDraw(const std::vector<glm::vec4>*& jointRows) override;

    // OutOfRangeError for a shape the mesh does not have.
    float GetBlendShapeWeight(int shape) const;
    void SetBlendShapeWeight(int shape, float weight);
    // All of them at once (an animation's weights curve); extra ones are kept
    // for a mesh with more shapes.
    void SetBlendShapeWeights(const std::vector<float>& weights);

    // The node the skin's paths start from.
    Node* skeletonRoot() const;
    // Makes the skin's missing nodes below skeletonRoot() (Awake does this).
    void BuildSkeleton();

    // ----- for the frame renderer and tests
    // The mesh to draw: the mesh itself, or its morphed copy while any weight
    // is not 0. nullptr without a mesh.
    Mesh* DrawnMesh();
    // The joint palette of the current pose (render::DrawCall::jointRows), or
    // nullptr without a skin. Throws EngineError naming the renderer when the
    // skin has more joints than a palette holds, the mesh has no joints and
    // weights, a vertex names a joint the skin lacks, or a joint node is missing.
    const std::vector<glm::vec4>* Palette();
    // World-space box around what the renderer draws now.
    Bounds WorldBounds();

  private:
    void UpdateMorph(Mesh* mesh);
    Node* Joint(size_t j);
    std::vector<glm::mat4> JointMatrices();
    Ref<Mesh> _morphed;
    ObjectId _morphedFrom;
    uint64_t _morphedRevision = 0;
    std::vector<float> _morphedWeights;
    std::vector<Ref<Node>> _joints;  // found joint nodes, by joint
    ObjectId _jointsOf;              // the skin `_joints` were found for
    std::vector<glm::vec4> _rows;
    // Per joint, the box of the vertices it moves, in its bind space.
    struct JointBox {
        glm::vec3 lo{0.0f}, hi{0.0f};
        bool any = false;
    };
    std::vector<JointBox> _boxes;
    ObjectId _boxesOf;
    uint64_t _boxesRevision = 0;
};

}  // namespace engine
