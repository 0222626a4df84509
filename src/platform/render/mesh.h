#pragma once
// A mesh: vertex positions, normals and texture coordinates, with triangle
// indices in one or more submeshes; a skinned mesh also has each vertex's
// joints and weights, and a mesh may have morph targets (blend shapes:
// offsets of the positions and normals, added in proportion to a weight each). Uploaded to the
// device on its first draw and again after any change, so meshes can be made without a device.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/device.h"

namespace engine {

class Mesh : public Object {
  public:
    const char* ClassName() const override { return "Mesh"; }
    static Mesh* Create(const std::string& name = "");
    // From arrays (the glTF loader): normals and uvs may be empty; every index
    // list is one submesh. Throws EngineError naming the mesh when an index is
    // outside the vertices or a list is not whole triangles.
    static Mesh* FromArrays(const std::string& name, std::vector<glm::vec3> positions,
                            std::vector<glm::vec3> normals, std::vector<glm::vec2> uvs,
                            std::vector<std::vector<uint32_t>> submeshIndices);

    // Primitives, in the engine's left-handed frame (y up, z forward); uv (0, 0)
    // at the bottom left of each face.
    // A unit cube centred on the origin.
    static Mesh* Cube();
    // A unit square in the x-y plane, facing -z (towards a default camera).
    static Mesh* Quad();
    // A 10 x 10 square in the x-z plane, facing +y, 10 x 10 cells.
    static Mesh* Plane();
    // A sphere of radius 0.5: `segments` around, segments / 2 from pole to pole.
    static Mesh* Sphere(int segments = 24);
    // The upper half (y >= 0) of that sphere, normals outward; u around, v from
    // the rim (0) to the pole (1).
    static Mesh* HalfSphere(int segments = 24);

    const std::vector<glm::vec3>& vertices() const { return _data.positions; }
    const std::vector<glm::vec3>& normals() const { return _data.normals; }
    const std::vector<glm::vec2>& uv() const { return _data.uvs; }
    void SetVertices(std::vector<glm::vec3> v);
    void SetNormals(std::vector<glm::vec3> n);
    void SetUVs(std::vector<glm::vec2> uv);
    // Replaces (or appends, for submesh == subMeshCount()) one submesh's indices.
    void SetIndices(std::vector<uint32_t> indices, int submesh = 0);
    int subMeshCount() const { return static_cast<int>(_data.submeshes.size()); }
    // Throw OutOfRangeError for a submesh that does not exist.
    const std::vector<uint32_t>& GetIndices(int submesh) const;
    int GetIndexCount(int submesh) const;
    // Skinning: up to 4 joints a vertex (indices into a skin's joints) and
    // their weights, one entry per vertex each; empty lists make the mesh rigid
    // again. Throws EngineError naming the mesh when a list's length is not
    // the vertex count or a joint index is negative or not whole.
    void SetSkinWeights(std::vector<glm::vec4> joints, std::vector<glm::vec4> weights);
    const std::vector<glm::vec4>& joints() const { return _data.joints; }
    const std::vector<glm::vec4>& weights() const { return _data.weights; }
    bool skinned() const { return !_data.joints.empty(); }
    // The highest joint index a vertex uses with a weight above 0, or -1.
    int highestJoint() const { return _highestJoint; }

    struct BlendShape {
        std::string name;
        std::vector<glm::vec3> deltaPositions;  // one per vertex
        std::vector<glm::vec3> deltaNormals;    // one per vertex, or empty
    };
    // Throws EngineError naming the mesh when a list's length is not the
    // vertex count.
    void AddBlendShape(BlendShape shape);
    const std::vector<BlendShape>& blendShapes() const { return _blendShapes; }
    int blendShapeCount() const { return static_cast<int>(_blendShapes.size()); }
    // The weights the mesh's file gives its blend shapes (missing ones: 0).
    std::vector<float> defaultBlendShapeWeights;

    // Normals from the triangles (area-weighted face normals per vertex).
    void RecalculateNormals();
    // Throws EngineError naming the mesh when an index is outside the vertices.
    void Validate() const;
    // Grows with every change of the vertices or indices, so that copies of the
    // shape (a mesh collider's) can tell when they are out of date.
    uint64_t shapeRevision() const { return _shapeRevision; }

    // The device copy, uploaded when missing or out of date.
    render::MeshId DeviceMesh(render::Device& device);
    ~Mesh() override;

  private:
    render::MeshData _data;
    std::vector<BlendShape> _blendShapes;
    int _highestJoint = -1;  // kept by SetSkinWeights: draws check it every frame
    render::MeshId _mesh{};
    render::Device* _device = nullptr;
    std::weak_ptr<const void> _deviceLifetime;
    bool _dirty = true;
    uint64_t _shapeRevision = 0;
};

}  // namespace engine
