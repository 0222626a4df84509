#pragma once
// Skin: what binds a skinned mesh to a skeleton of nodes. Each joint is a
// node, named by its slash path below the skeleton's root node, with the
// inverse bind matrix that takes the mesh's vertices into the joint's space
// in the bind pose; a vertex's joint indices (Mesh::joints) count in
// `joints`. `restPose` holds every node on the way to the joints, parents
// before children, in their rest placement, so that a renderer can make the
// nodes a scene does not hold (SkinnedMeshRenderer).
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace engine {

class Skin : public Object {
  public:
    const char* ClassName() const override { return "Skin"; }

    struct Joint {
        std::string path;
        glm::mat4 inverseBind{1.0f};
    };
    struct RestNode {
        std::string path;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };
    std::vector<Joint> joints;
    std::vector<RestNode> restPose;

    int jointCount() const { return static_cast<int>(joints.size()); }
};

}  // namespace engine
