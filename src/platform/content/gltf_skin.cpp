// The file's node tree and its skins, in the engine's frame: a glTF matrix M
// becomes S M S with S = diag(-1, 1, 1), so translations negate x and
// rotations keep x and negate y and z.
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/content/gltf_model.h"
#include "platform/core/content_limits.h"
#include "platform/core/world.h"
#include "platform/render/device.h"
#include "platform/render/skin.h"

namespace engine::content {

// Works in two passes: the children lists are turned into one parent per node, then each path is
// built by walking those parents upward. On false, `out` may be partly filled and must not be
// used.
bool ReadGltfNodeTree(const tinygltf::Model& m, GltfNodeTree& out, std::string& error) {
    const size_t n = m.nodes.size();
    out.parents.assign(n, -1);
    out.paths.assign(n, "");
    for (size_t i = 0; i < n; ++i)
        for (int c : m.nodes[i].children) {
            if (c < 0 || size_t(c) >= n)
                return error = "node " + std::to_string(i) + " names child " + std::to_string(c) +
                               ", which does not exist (the file has " + std::to_string(n) + ")",
                       false;
            // A parent already set means a second claim on the same node. With one parent per node
            // at most, the walk upward below has a single way to go.
            if (out.parents[size_t(c)] >= 0 || size_t(c) == i)
                return error = "node " + std::to_string(c) + " is a child twice, or of itself",
                       false;
            out.parents[size_t(c)] = int(i);
        }
    // Paths from the top; a walk up longer than the node count is a cycle.
    for (size_t i = 0; i < n; ++i) {
        std::vector<size_t> chain;
        for (int k = int(i); k >= 0; k = out.parents[size_t(k)]) {
            // With nodes 0 and 1 each the other's child, the walk from 0 collects 0, 1, 0 and
            // stops here with three entries against a count of two.
            if (chain.size() > n)
                return error = "node " + std::to_string(i) + " is its own ancestor", false;
            chain.push_back(size_t(k));
        }
        std::string path;
        // The chain runs from the node up to the top, so it is read backwards to put the topmost
        // name first, as in "Hips/node 4".
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const std::string& name = m.nodes[*it].name;
            path +=
                (path.empty() ? "" : "/") + (name.empty() ? "node " + std::to_string(*it) : name);
        }
        out.paths[i] = std::move(path);
    }
    return true;
}

namespace {

// S is its own inverse, so this is a change of basis and products of mirrored matrices still
// compose. Entries with exactly one index on x change sign: the x translation flips, while the x
// scale is negated twice and stays.
glm::mat4 Mirror(const glm::mat4& m) {
    const glm::mat4 s = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
    return s * m * s;
}

}  // namespace

void GltfRestPlacement(const tinygltf::Node& node, glm::vec3& position, glm::quat& rotation,
                       glm::vec3& scale) {
    position = glm::vec3(0.0f);
    rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    scale = glm::vec3(1.0f);
    // A full matrix takes precedence; translation, rotation and scale are then not looked at.
    if (node.matrix.size() == 16) {
        glm::mat4 g;
        // Both sides go column by column: element 12 lands in g[3][0], the x translation.
        for (int i = 0; i < 16; ++i) g[i / 4][i % 4] = float(node.matrix[size_t(i)]);
        glm::vec3 skew;
        glm::vec4 perspective;
        // Skew and perspective are dropped. A matrix that cannot be split, such as a singular one,
        // gives the identity placement.
        if (glm::decompose(Mirror(g), scale, rotation, position, skew, perspective)) return;
        position = glm::vec3(0.0f), rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        scale = glm::vec3(1.0f);
        return;
    }
    if (node.translation.size() == 3)
        position = {-float(node.translation[0]), float(node.translation[1]),
                    float(node.translation[2])};
    if (node.rotation.size() == 4) {
        // glTF stores x, y, z, w, but the glm constructor takes w first.
        const glm::quat q(float(node.rotation[3]), float(node.rotation[0]),
                          -float(node.rotation[1]), -float(node.rotation[2]));
        // A quaternion of all zeros has no direction to normalize, so the identity stays.
        if (glm::dot(q, q) > 0) rotation = glm::normalize(q);
    }
    if (node.scale.size() == 3)
        scale = {float(node.scale[0]), float(node.scale[1]), float(node.scale[2])};
}

// `index` must be valid already, and `tree` must come from the same model, since node numbers
// index both.
Skin* ReadGltfSkinAt(const tinygltf::Model& m, int index, const GltfNodeTree& tree,
                     const std::string& name, std::string& error) {
    const tinygltf::Skin& source = m.skins[size_t(index)];
    const size_t count = source.joints.size();
    if (count == 0) return error = "the skin has no joints", nullptr;
    if (count > size_t(render::MAX_PALETTE_JOINTS))
        return error = "the skin has " + std::to_string(count) + " joints: a skin holds at most " +
                       std::to_string(render::MAX_PALETTE_JOINTS),
               nullptr;
    // Checked before the joints index the tree, and, like the other refusals, before the Skin is
    // created, so an error leaves no half-made object.
    for (int j : source.joints)
        if (j < 0 || size_t(j) >= m.nodes.size())
            return error = "joint node " + std::to_string(j) + " does not exist (the file has " +
                           std::to_string(m.nodes.size()) + " nodes)",
                   nullptr;
    std::vector<float> matrices;
    if (source.inverseBindMatrices >= 0) {
        // A MAT4 accessor: 16 floats an element, column by column.
        if (!ReadNumbers(m, source.inverseBindMatrices, 16, count, 0, "inverse bind matrices",
                         matrices, error))
            return nullptr;
        // ReadNumbers is limited to `count` elements; this catches an accessor with fewer.
        if (matrices.size() != count * 16)
            return error = "the skin has " + std::to_string(count) + " joints and " +
                           std::to_string(matrices.size() / 16) + " inverse bind matrices",
                   nullptr;
    }
    Skin* skin = World::Require().CreateObject<Skin>();
    skin->name = name;
    // Marks the joints and all their ancestors, joints or not, because a joint's placement depends
    // on the whole chain above it.
    std::vector<bool> onTheWay(m.nodes.size(), false);
    for (size_t j = 0; j < count; ++j) {
        const auto node = size_t(source.joints[j]);
        Skin::Joint joint;
        // Joints keep the file's order, which the vertices' joint numbers refer to.
        joint.path = tree.paths[node];
        if (!matrices.empty()) {
            glm::mat4 g;
            for (int i = 0; i < 16; ++i) g[i / 4][i % 4] = matrices[j * 16 + size_t(i)];
            joint.inverseBind = Mirror(g);
        }
        skin->joints.push_back(std::move(joint));
        // Ends at a top node, as ReadGltfNodeTree refuses cycles.
        for (int k = int(node); k >= 0; k = tree.parents[size_t(k)]) onTheWay[size_t(k)] = true;
    }
    // Parents before children: by depth (the number of '/' in the path), then
    // by index, so that a renderer can make each node under a made parent.
    std::vector<size_t> order;
    for (size_t i = 0; i < onTheWay.size(); ++i)
        if (onTheWay[i]) order.push_back(i);
    auto depth = [&](size_t i) {
        return std::count(tree.paths[i].begin(), tree.paths[i].end(), '/');
    };
    // A file may list a child first: node 0 "Root/Arm" and node 3 "Root" come out as 3, 0. The
    // stable sort keeps index order within a depth.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return depth(a) < depth(b); });
    for (size_t i : order) {
        Skin::RestNode r;
        r.path = tree.paths[i];
        GltfRestPlacement(m.nodes[i], r.position, r.rotation, r.scale);
        skin->restPose.push_back(std::move(r));
    }
    return skin;
}

}  // namespace engine::content
