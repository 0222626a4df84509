/*
 * Poses and morphs a skinned mesh on its way to being drawn. MeshToDraw first builds the joint
 * palette, then picks the mesh: the source mesh while all blend weights are 0, otherwise a private
 * copy that UpdateMorph rebuilds when its inputs change. Palette, JointMatrices and WorldBounds
 * reach the skeleton through Joint, which caches the nodes it finds; BuildSkeleton has to have
 * made missing ones before that, or Joint throws. WorldBounds measures the same drawn mesh, so the
 * box follows both morph and pose.
 */
#include "platform/render/skinned_mesh_renderer.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/render/mesh.h"
#include "platform/render/skin.h"

namespace engine {

void SkinnedMeshRenderer::Describe(FieldVisitor& v) {
    MeshRenderer::Describe(v);
    v.Field("skin", skin);
    v.Field("rootBone", rootBone);
    v.Field("blendShapeWeights", blendShapeWeights);
}

void SkinnedMeshRenderer::Awake() {
    BuildSkeleton();
}

// The morphed copy is a World object that this renderer created for itself, so it has to go with
// the renderer; the source mesh is left alone.
void SkinnedMeshRenderer::OnDestroy() {
    if (Mesh* copy = _morphed.get()) world()->Destroy(copy);
}

// Palette runs first, so a bad skin throws before any morphing work. ShadowMap::Render catches
// that EngineError and skips the renderer.
Mesh* SkinnedMeshRenderer::MeshToDraw(const std::vector<glm::vec4>*& jointRows) {
    jointRows = Palette();
    return DrawnMesh();
}

Node* SkinnedMeshRenderer::skeletonRoot() const {
    Node* root = rootBone.get();
    return root ? root : node();
}

// Nodes already present keep their placement, and a second call adds nothing to a complete
// skeleton.
void SkinnedMeshRenderer::BuildSkeleton() {
    const Skin* s = skin.get();
    Node* root = skeletonRoot();
    if (!s || !root) return;
    for (const Skin::RestNode& r : s->restPose) {
        // An empty path means the root itself, which exists already.
        if (r.path.empty() || root->Find(r.path)) continue;
        // For "hips/spine/head" the last slash is at 10: the parent is "hips/spine" and the new
        // node is "head". A path without a slash hangs directly below the root.
        const size_t slash = r.path.rfind('/');
        Node* parent = slash == std::string::npos ? root : root->Find(r.path.substr(0, slash));
        if (!parent) continue;  // restPose lists parents first: only a bad skin gets here
        Node* made =
            world()->CreateNode(r.path.substr(slash == std::string::npos ? 0 : slash + 1), parent);
        made->SetLocalPosition(r.position);
        made->SetLocalRotation(r.rotation);
        made->SetLocalScale(r.scale);
    }
}

// Looks in the explicit weights, then in the mesh's defaults, and falls back to 0. Without a mesh
// the count is 0, so every index throws and `m` is not null past the check.
float SkinnedMeshRenderer::GetBlendShapeWeight(int shape) const {
    const Mesh* m = mesh.get();
    const int count = m ? m->blendShapeCount() : 0;
    if (shape < 0 || shape >= count)
        throw OutOfRangeError("SkinnedMeshRenderer on '" + node()->Path() + "': blend shape " +
                              std::to_string(shape) + " of " + std::to_string(count));
    if (static_cast<size_t>(shape) < blendShapeWeights.size())
        return blendShapeWeights.items()[static_cast<size_t>(shape)];
    const auto& defaults = m->defaultBlendShapeWeights;
    return static_cast<size_t>(shape) < defaults.size() ? defaults[static_cast<size_t>(shape)]
                                                        : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int shape, float weight) {
    GetBlendShapeWeight(shape);  // the range check
    auto& w = blendShapeWeights.items();
    // Fills the gap with defaults so that setting one shape does not change what the lower ones
    // read as. With an empty list, defaults {0.5, 0.2} and shape 2, the list becomes {0.5, 0.2, 0}
    // before the weight is stored.
    if (w.size() <= static_cast<size_t>(shape)) {
        const auto& defaults = mesh->defaultBlendShapeWeights;
        for (size_t i = w.size(); i <= static_cast<size_t>(shape); ++i)
            w.push_back(i < defaults.size() ? defaults[i] : 0.0f);
    }
    w[static_cast<size_t>(shape)] = weight;
}

// Overwrites only the first weights.size() entries; a shorter list leaves the later weights as
// they were.
void SkinnedMeshRenderer::SetBlendShapeWeights(const std::vector<float>& weights) {
    auto& w = blendShapeWeights.items();
    if (w.size() < weights.size()) w.resize(weights.size(), 0.0f);
    std::copy(weights.begin(), weights.end(), w.begin());
}

// Brings `_morphed` in line with the current weights, or drops it when none is in effect.
void SkinnedMeshRenderer::UpdateMorph(Mesh* m) {
    const int count = m->blendShapeCount();
    std::vector<float> weights(static_cast<size_t>(count));
    bool any = false;
    for (int i = 0; i < count; ++i) {
        weights[static_cast<size_t>(i)] = GetBlendShapeWeight(i);
        any = any || weights[static_cast<size_t>(i)] != 0.0f;
    }
    Mesh* copy = _morphed.get();
    if (!any) {
        if (copy) world()->Destroy(copy);
        _morphed = nullptr;
        return;
    }
    // The copy is reused only if the source mesh, its shape revision and every weight are
    // unchanged.
    if (copy && _morphedFrom == m->id() && _morphedRevision == m->shapeRevision() &&
        _morphedWeights == weights)
        return;
    // The loop below writes only the source's submeshes, so a copy with more of them would keep
    // stale triangles; it is replaced instead.
    if (!copy || _morphedFrom != m->id() || copy->subMeshCount() > m->subMeshCount()) {
        if (copy) world()->Destroy(copy);
        copy = Mesh::Create(m->name + " (Morphed)");
        _morphed = copy;
    }
    if (copy->subMeshCount() != m->subMeshCount() || _morphedRevision != m->shapeRevision()) {
        // A new copy, or the mesh's triangles changed: take them (again).
        for (int s = 0; s < m->subMeshCount(); ++s) copy->SetIndices(m->GetIndices(s), s);
        copy->SetUVs(m->uv());
    }
    // Starts from the source's vertices each time, not from the last morph, so offsets do not pile
    // up. A weight of 0.5 on an offset of (0, 2, 0) moves a vertex by (0, 1, 0).
    std::vector<glm::vec3> positions = m->vertices(), normals = m->normals();
    for (int i = 0; i < count; ++i) {
        const float w = weights[static_cast<size_t>(i)];
        if (w == 0.0f) continue;
        const Mesh::BlendShape& shape = m->blendShapes()[static_cast<size_t>(i)];
        for (size_t v = 0; v < positions.size(); ++v) positions[v] += w * shape.deltaPositions[v];
        if (!shape.deltaNormals.empty())
            for (size_t v = 0; v < normals.size(); ++v) normals[v] += w * shape.deltaNormals[v];
    }
    // Blending changes the normals' length. A zero normal is left as it is, since normalizing it
    // would divide by zero.
    for (glm::vec3& n : normals)
        if (glm::dot(n, n) > 0) n = glm::normalize(n);
    copy->SetVertices(std::move(positions));
    copy->SetNormals(std::move(normals));
    copy->SetSkinWeights(m->joints(), m->weights());
    _morphedFrom = m->id();
    _morphedRevision = m->shapeRevision();
    _morphedWeights = std::move(weights);
}

Mesh* SkinnedMeshRenderer::DrawnMesh() {
    Mesh* m = mesh.get();
    if (!m) return nullptr;
    // A mesh without shapes still passes through UpdateMorph while an old copy exists, so that the
    // copy is destroyed.
    if (m->blendShapeCount() == 0 && !_morphed) return m;
    UpdateMorph(m);
    Mesh* copy = _morphed.get();
    return copy ? copy : m;
}

// Finds joint `j`'s node by path and remembers it. Another skin or joint count empties the cache,
// and an entry whose node is gone is looked up again. Needs a skin and `j` below its joint count.
Node* SkinnedMeshRenderer::Joint(size_t j) {
    const Skin& s = *skin;
    if (_jointsOf != s.id() || _joints.size() != s.joints.size()) {
        _joints.assign(s.joints.size(), Ref<Node>());
        _jointsOf = s.id();
    }
    if (Node* n = _joints[j].get()) return n;
    Node* root = skeletonRoot();
    Node* n = s.joints[j].path.empty() ? root : root->Find(s.joints[j].path);
    if (!n)
        throw EngineError("SkinnedMeshRenderer on '" + node()->Path() + "': joint '" +
                          s.joints[j].path + "' of skin '" + s.name + "' is not below '" +
                          root->Path() + "'");
    _joints[j] = n;
    return n;
}

// Read right to left: bind-pose vertex to joint space, to world, then back into the renderer's
// space, because the draw applies the renderer's own objectToWorld afterwards. Needs a skin.
std::vector<glm::mat4> SkinnedMeshRenderer::JointMatrices() {
    const Skin& s = *skin;
    const glm::mat4 toMesh = glm::inverse(node()->localToWorldMatrix());
    std::vector<glm::mat4> out(s.joints.size());
    for (size_t j = 0; j < s.joints.size(); ++j)
        out[j] = toMesh * Joint(j)->localToWorldMatrix() * s.joints[j].inverseBind;
    return out;
}

// The result points at `_rows`, which this renderer owns and the next call overwrites.
const std::vector<glm::vec4>* SkinnedMeshRenderer::Palette() {
    const Skin* s = skin.get();
    if (!s) return nullptr;
    const Mesh* m = mesh.get();
    auto fail = [&](const std::string& why) {
        return EngineError("SkinnedMeshRenderer on '" + node()->Path() + "', skin '" + s->name +
                           "': " + why);
    };
    if (s->jointCount() > render::MAX_PALETTE_JOINTS)
        throw fail(std::to_string(s->jointCount()) + " joints: a skin has at most " +
                   std::to_string(render::MAX_PALETTE_JOINTS));
    if (m && !m->skinned()) throw fail("mesh '" + m->name + "' has no joints and weights");
    // Joint indices count from 0: with 4 joints the highest valid index is 3.
    if (m && m->highestJoint() >= s->jointCount())
        throw fail("mesh '" + m->name + "' names joint " + std::to_string(m->highestJoint()) +
                   " of " + std::to_string(s->jointCount()));
    const std::vector<glm::mat4> matrices = JointMatrices();
    // Three rows per joint, so joint 2 fills rows 6 to 8. glm indexes by column first, hence
    // [column][r]; the fourth row of an affine matrix is always (0, 0, 0, 1) and is left out.
    _rows.resize(matrices.size() * 3);
    for (size_t j = 0; j < matrices.size(); ++j)
        for (int r = 0; r < 3; ++r)
            _rows[j * 3 + static_cast<size_t>(r)] = glm::vec4(matrices[j][0][r], matrices[j][1][r],
                                                              matrices[j][2][r], matrices[j][3][r]);
    return &_rows;
}

namespace {

// Bounds takes centre and full size: lo 1 and hi 3 give centre 2, size 2.
Bounds BoxAround(const glm::vec3& lo, const glm::vec3& hi) {
    return {0.5f * (lo + hi), hi - lo};
}

void Grow(glm::vec3& lo, glm::vec3& hi, const glm::vec3& p) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
}

}  // namespace

// Throws, as Joint does, when a joint node that moves vertices is missing.
Bounds SkinnedMeshRenderer::WorldBounds() {
    Mesh* m = DrawnMesh();
    const glm::mat4 toWorld = node()->localToWorldMatrix();
    if (!m || m->vertices().empty()) return {glm::vec3(toWorld[3]), glm::vec3(0.0f)};
    const float inf = std::numeric_limits<float>::infinity();
    // Inverted infinities make an empty box, which the first point replaces.
    glm::vec3 lo(inf), hi(-inf);
    auto corners = [&](const glm::mat4& to, const glm::vec3& a, const glm::vec3& b) {
        // The bits of `i` choose the corner: 5 takes b.x, a.y, b.z. All eight are needed because a
        // rotation can make any of them the outermost.
        for (int i = 0; i < 8; ++i)
            Grow(lo, hi,
                 glm::vec3(to * glm::vec4(i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z,
                                          1.0f)));
    };
    const Skin* s = skin.get();
    if (!s || !m->skinned()) {
        glm::vec3 a(inf), b(-inf);
        for (const glm::vec3& p : m->vertices()) Grow(a, b, p);
        corners(toWorld, a, b);
        return BoxAround(lo, hi);
    }
    // A skinned vertex lies within the hull of where its joints alone would
    // put it, so the joints' boxes, each placed by its joint, hold the mesh.
    if (_boxesOf != m->id() || _boxesRevision != m->shapeRevision() ||
        _boxes.size() != s->joints.size()) {
        _boxes.assign(s->joints.size(), JointBox{});
        for (size_t v = 0; v < m->vertices().size() && v < m->joints().size(); ++v)
            for (int k = 0; k < 4; ++k) {
                const auto j = static_cast<size_t>(m->joints()[v][k]);
                // A joint with no weight on the vertex does not move it and would only inflate the
                // box.
                if (m->weights()[v][k] <= 0 || j >= _boxes.size()) continue;
                const glm::vec3 p(s->joints[j].inverseBind * glm::vec4(m->vertices()[v], 1.0f));
                JointBox& box = _boxes[j];
                // Seeds the box with its first point; otherwise the default zero corners would
                // pull the origin in.
                if (!box.any) box.lo = box.hi = p, box.any = true;
                Grow(box.lo, box.hi, p);
            }
        _boxesOf = m->id();
        _boxesRevision = m->shapeRevision();
    }
    // Boxes are in joint space, so the joint's matrix alone takes them to world space.
    for (size_t j = 0; j < _boxes.size(); ++j)
        if (_boxes[j].any) corners(Joint(j)->localToWorldMatrix(), _boxes[j].lo, _boxes[j].hi);
    // Still inverted when no joint moves a vertex: a box of no size at the node stands in.
    if (!(lo.x <= hi.x)) return {glm::vec3(toWorld[3]), glm::vec3(0.0f)};
    return BoxAround(lo, hi);
}

}  // namespace engine
