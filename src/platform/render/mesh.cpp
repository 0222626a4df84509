/*
 * Builds, edits and checks triangle meshes and keeps their device copy up to date. The built-in
 * shapes fill a MeshData and go through FromArrays, which validates before it creates the object.
 * The setters change only the CPU arrays and raise _dirty; DeviceMesh validates and uploads when
 * the device mesh is next asked for. Set vertices before skin weights and blend shapes, since
 * those are counted against the positions present at that moment.
 */
#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>

#include "platform/core/world.h"

namespace engine {

namespace {

// One flat face seen from outside: `right` and `up` span it, its normal points
// at the viewer. Corners bottom-left, top-left, top-right, bottom-right, drawn
// clockwise as the viewer sees them.
void AddFace(render::MeshData& d, std::vector<uint32_t>& idx, const glm::vec3& centre,
             const glm::vec3& right, const glm::vec3& up, const glm::vec3& normal) {
    // Taken before the corners are added, so indices count from this face's own vertices: a cube's
    // second face has base 4 and adds 4, 5, 6, 4, 6, 7.
    const auto base = static_cast<uint32_t>(d.positions.size());
    const glm::vec2 corners[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const glm::vec2& c : corners) {
        // The corner values 0 and 1 become -0.5 and 0.5, which puts centre in the middle of the
        // face.
        d.positions.push_back(centre + (c.x - 0.5f) * right + (c.y - 0.5f) * up);
        // Faces share no vertices: a shared corner could hold only one normal, and the edges would
        // shade as if rounded.
        d.normals.push_back(normal);
        d.uvs.push_back(c);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(base + i);
}

// Latitude rows from the pole (row 0) down to `rows`, each `segments` around.
Mesh* LatLong(const std::string& name, int segments, int rows, float lastTheta) {
    if (segments < 3)
        throw EngineError("Mesh '" + name + "': needs at least 3 segments, not " +
                          std::to_string(segments));
    render::MeshData d;
    std::vector<uint32_t> idx;
    for (int i = 0; i <= rows; ++i) {
        const float theta = lastTheta * static_cast<float>(i) / static_cast<float>(rows);
        // The last column, j == segments, lies where the first does but has u = 1 instead of 0.
        // With one shared column the closing strip would squeeze the whole texture backwards into
        // itself.
        for (int j = 0; j <= segments; ++j) {
            const float phi = 2.0f * static_cast<float>(M_PI) * static_cast<float>(j) /
                              static_cast<float>(segments);
            const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                              std::sin(theta) * std::sin(phi));
            // n has length 1, so half of it gives a diameter of 1.
            d.positions.push_back(0.5f * n);
            d.normals.push_back(n);
            d.uvs.push_back({static_cast<float>(j) / static_cast<float>(segments),
                             1.0f - static_cast<float>(i) / static_cast<float>(rows)});
        }
    }
    const auto stride = static_cast<uint32_t>(segments + 1);
    for (uint32_t i = 0; i < static_cast<uint32_t>(rows); ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            // b is the vertex one row below a. With 24 segments the stride is 25, so row 1, column
            // 2 has a = 27 and b = 52. In row 0, a and a + 1 share the pole's position, so the
            // first triangle there has no area.
            const uint32_t a = i * stride + j, b = a + stride;
            for (uint32_t k : {a, a + 1, b + 1, a, b + 1, b}) idx.push_back(k);
        }
    d.submeshes.push_back(std::move(idx));
    return Mesh::FromArrays(name, std::move(d.positions), std::move(d.normals), std::move(d.uvs),
                            std::move(d.submeshes));
}

}  // namespace

Mesh* Mesh::Create(const std::string& name) {
    Mesh* m = World::Require().CreateObject<Mesh>();
    m->name = name;
    return m;
}

Mesh* Mesh::FromArrays(const std::string& name, std::vector<glm::vec3> positions,
                       std::vector<glm::vec3> normals, std::vector<glm::vec2> uvs,
                       std::vector<std::vector<uint32_t>> submeshIndices) {
    auto fail = [&](const std::string& reason) {
        return EngineError("Mesh '" + name + "': " + reason);
    };
    // Empty normals or uvs mean that none were given; otherwise there must be one for each vertex.
    if (!normals.empty() && normals.size() != positions.size())
        throw fail(std::to_string(normals.size()) + " normals for " +
                   std::to_string(positions.size()) + " vertices");
    if (!uvs.empty() && uvs.size() != positions.size())
        throw fail(std::to_string(uvs.size()) + " uvs for " + std::to_string(positions.size()) +
                   " vertices");
    render::MeshData d{std::move(positions), std::move(normals), std::move(uvs),
                       std::move(submeshIndices)};
    // A local mesh holds the data for the check, so a bad index throws before the world gets an
    // object. It carries the name because Validate puts that in its message.
    Mesh probe;
    probe.name = name;
    probe._data = std::move(d);
    probe.Validate();
    Mesh* m = Create(name);
    m->_data = std::move(probe._data);
    // Normals passed in are kept; they are computed only when absent and there are submeshes to
    // take them from.
    if (m->_data.normals.empty() && !m->_data.submeshes.empty()) m->RecalculateNormals();
    return m;
}

Mesh* Mesh::Cube() {
    render::MeshData d;
    std::vector<uint32_t> idx;
    const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    // Right = cross(up, forward) in the left-handed frame, forward = -normal.
    AddFace(d, idx, 0.5f * z, -x, y, z);
    AddFace(d, idx, -0.5f * z, x, y, -z);
    AddFace(d, idx, 0.5f * x, z, y, x);
    AddFace(d, idx, -0.5f * x, -z, y, -x);
    AddFace(d, idx, 0.5f * y, x, z, y);
    AddFace(d, idx, -0.5f * y, x, -z, -y);
    // Six faces of 4 vertices and 6 indices make 24 vertices and 36 indices in one submesh.
    d.submeshes.push_back(std::move(idx));
    return FromArrays("Cube", std::move(d.positions), std::move(d.normals), std::move(d.uvs),
                      std::move(d.submeshes));
}

Mesh* Mesh::Quad() {
    render::MeshData d;
    std::vector<uint32_t> idx;
    // The normal is -z, so the quad is seen from the front by a viewer looking along +z.
    AddFace(d, idx, glm::vec3(0.0f), {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    d.submeshes.push_back(std::move(idx));
    return FromArrays("Quad", std::move(d.positions), std::move(d.normals), std::move(d.uvs),
                      std::move(d.submeshes));
}

Mesh* Mesh::Plane() {
    constexpr int CELLS = 10;
    render::MeshData d;
    std::vector<uint32_t> idx;
    for (int i = 0; i <= CELLS; ++i)
        for (int j = 0; j <= CELLS; ++j) {
            const float u = static_cast<float>(j) / CELLS, v = static_cast<float>(i) / CELLS;
            // Maps 0 to 1 onto -5 to 5, so the plane is 10 units wide with cells of 1: j = 3 gives
            // u = 0.3 and x = -2.
            d.positions.push_back({10.0f * u - 5.0f, 0.0f, 10.0f * v - 5.0f});
            d.normals.push_back({0, 1, 0});
            d.uvs.push_back({u, v});
        }
    for (uint32_t i = 0; i < CELLS; ++i)
        for (uint32_t j = 0; j < CELLS; ++j) {
            // A row has 11 vertices, so the cell at i = 2, j = 3 has a = 25 and b = 36. Going
            // along z first and then along x makes the triangles face +y.
            const uint32_t a = i * (CELLS + 1) + j, b = a + CELLS + 1;
            for (uint32_t k : {a, b, b + 1, a, b + 1, a + 1}) idx.push_back(k);
        }
    d.submeshes.push_back(std::move(idx));
    return FromArrays("Plane", std::move(d.positions), std::move(d.normals), std::move(d.uvs),
                      std::move(d.submeshes));
}

Mesh* Mesh::Sphere(int segments) {
    // Rows cover half a turn and segments a whole one, so half as many rows keep the angles equal:
    // 24 segments give 12 rows, 15 degrees each way. Two rows are the least that work, as a single
    // one would join pole to pole with no width.
    return LatLong("Sphere", segments, std::max(2, segments / 2), static_cast<float>(M_PI));
}

Mesh* Mesh::HalfSphere(int segments) {
    // Only a quarter turn, from the pole to the equator, so 24 segments give 6 rows. The rim at y
    // = 0 is left open.
    return LatLong("HalfSphere", segments, std::max(1, segments / 4),
                   static_cast<float>(M_PI) / 2.0f);
}

void Mesh::SetVertices(std::vector<glm::vec3> v) {
    _data.positions = std::move(v);
    _dirty = true;
    // Counts changes of positions and indices; setting normals or uvs leaves it alone.
    ++_shapeRevision;
}
void Mesh::SetNormals(std::vector<glm::vec3> n) {
    _data.normals = std::move(n);
    _dirty = true;
}
void Mesh::SetUVs(std::vector<glm::vec2> uv) {
    _data.uvs = std::move(uv);
    _dirty = true;
}
void Mesh::SetIndices(std::vector<uint32_t> indices, int submesh) {
    // An index equal to the count appends: with 2 submeshes, 2 adds a third and 3 throws. Index
    // values are not compared with the vertices until Validate, so vertices and indices may be set
    // in either order.
    if (submesh < 0 || submesh > subMeshCount())
        throw OutOfRangeError("Mesh '" + name + "': submesh " + std::to_string(submesh) + " of " +
                              std::to_string(subMeshCount()));
    if (indices.size() % 3 != 0)
        throw EngineError("Mesh '" + name + "': " + std::to_string(indices.size()) +
                          " indices are not whole triangles");
    if (submesh == subMeshCount())
        _data.submeshes.push_back(std::move(indices));
    else
        _data.submeshes[static_cast<size_t>(submesh)] = std::move(indices);
    _dirty = true;
    ++_shapeRevision;
}

void Mesh::SetSkinWeights(std::vector<glm::vec4> joints, std::vector<glm::vec4> weights) {
    // Two empty lists are accepted and leave the mesh without skinning. All checks come before the
    // first assignment, so a throw changes nothing.
    const size_t n = _data.positions.size();
    if (joints.size() != weights.size() || (!joints.empty() && joints.size() != n))
        throw EngineError("Mesh '" + name + "': " + std::to_string(joints.size()) + " joints and " +
                          std::to_string(weights.size()) + " weights for " + std::to_string(n) +
                          " vertices");
    // The test is written as not >= 0 so that NaN fails as well.
    for (const glm::vec4& j : joints)
        for (int k = 0; k < 4; ++k)
            if (!(j[k] >= 0) || j[k] != std::floor(j[k]))
                throw EngineError("Mesh '" + name + "': a joint index of " + std::to_string(j[k]) +
                                  " is not a whole number from 0");
    // Only joints with a positive weight count: joints (2, 5, 0, 0) with weights (1, 0, 0, 0) give
    // 2, not 5. It stays -1 when no vertex is weighted.
    _highestJoint = -1;
    for (size_t i = 0; i < joints.size(); ++i)
        for (int k = 0; k < 4; ++k)
            if (weights[i][k] > 0) _highestJoint = std::max(_highestJoint, int(joints[i][k]));
    _data.joints = std::move(joints);
    _data.weights = std::move(weights);
    _dirty = true;
}

void Mesh::AddBlendShape(BlendShape shape) {
    const size_t n = _data.positions.size();
    if (shape.deltaPositions.size() != n ||
        (!shape.deltaNormals.empty() && shape.deltaNormals.size() != n))
        throw EngineError("Mesh '" + name + "': blend shape '" + shape.name + "' has " +
                          std::to_string(shape.deltaPositions.size()) + " positions and " +
                          std::to_string(shape.deltaNormals.size()) + " normals for " +
                          std::to_string(n) + " vertices");
    // Shapes are kept outside _data, so adding one does not call for an upload.
    _blendShapes.push_back(std::move(shape));
}

const std::vector<uint32_t>& Mesh::GetIndices(int submesh) const {
    if (submesh < 0 || submesh >= subMeshCount())
        throw OutOfRangeError("Mesh '" + name + "': submesh " + std::to_string(submesh) + " of " +
                              std::to_string(subMeshCount()));
    // The reference points into the mesh; a later SetIndices can make it invalid.
    return _data.submeshes[static_cast<size_t>(submesh)];
}

int Mesh::GetIndexCount(int submesh) const {
    return static_cast<int>(GetIndices(submesh).size());
}

void Mesh::RecalculateNormals() {
    std::vector<glm::vec3> n(_data.positions.size(), glm::vec3(0.0f));
    for (const auto& list : _data.submeshes)
        for (size_t t = 0; t + 2 < list.size(); t += 3) {
            const uint32_t a = list[t], b = list[t + 1], c = list[t + 2];
            // Indices may not have been validated yet, so triangles that point past the vertices
            // are passed over.
            if (a >= n.size() || b >= n.size() || c >= n.size()) continue;
            // Clockwise front faces in a left-handed frame: this cross points out.
            const glm::vec3 f = glm::cross(_data.positions[b] - _data.positions[a],
                                           _data.positions[c] - _data.positions[a]);
            // The cross product is left at its full length, twice the triangle's area, so a
            // triangle of area 2 pulls a shared vertex's normal twice as hard as one of area 1.
            n[a] += f, n[b] += f, n[c] += f;
        }
    // A vertex in no triangle, or whose sums cancel out, has no direction to normalize and would
    // give NaN, so it gets +y.
    for (glm::vec3& v : n) v = glm::dot(v, v) > 0 ? glm::normalize(v) : glm::vec3(0, 1, 0);
    _data.normals = std::move(n);
    _dirty = true;
}

void Mesh::Validate() const {
    const size_t count = _data.positions.size();
    for (size_t s = 0; s < _data.submeshes.size(); ++s) {
        // The whole list must be sound: with 4 vertices, index 3 is the last that passes and 4
        // throws.
        const auto& list = _data.submeshes[s];
        if (list.size() % 3 != 0)
            throw EngineError("Mesh '" + name + "': submesh " + std::to_string(s) + " has " +
                              std::to_string(list.size()) + " indices, not whole triangles");
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] >= count)
                throw EngineError("Mesh '" + name + "': submesh " + std::to_string(s) + " index " +
                                  std::to_string(i) + " is " + std::to_string(list[i]) +
                                  ", past the " + std::to_string(count) + " vertices");
    }
}

render::MeshId Mesh::DeviceMesh(render::Device& device) {
    // The id means something only on the device that issued it, and only while that device lives.
    // Otherwise the mesh is created afresh below.
    if (_mesh && _device == &device && !_deviceLifetime.expired()) {
        if (_dirty) {
            Validate();
            device.UpdateMesh(_mesh, _data);
            // Cleared only after the update returns, so if Validate throws, the next call tries
            // again.
            _dirty = false;
        }
        return _mesh;
    }
    Validate();
    _device = &device;
    // Watches the device's life, since the raw pointer in _device cannot show that it is gone.
    _deviceLifetime = device.lifetime();
    _mesh = device.CreateMesh(_data);
    _dirty = false;
    return _mesh;
}

Mesh::~Mesh() {
    // An expired lifetime means _device dangles, so the pointer must not be used then.
    if (_mesh && _device && !_deviceLifetime.expired()) _device->DestroyMesh(_mesh);
}

}  // namespace engine
