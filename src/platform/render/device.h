#pragma once
// The driver interface: what the rendering objects ask of a graphics device.
// Two back ends implement it: gl/ (OpenGL ES 3.1 on EGL) and recording/ (records
// every command for tests, with small CPU images where pixels are needed).
// Objects (textures, materials, ...) never see which back end runs.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/color.h"
#include "platform/render/device_operations.h"
#include "platform/render/fwd.h"
#include "platform/render/handle.h"
#include "platform/render/image.h"
#include "platform/render/planar_image.h"

namespace engine::render {

enum class BlendMode {
    Off,       // the draw replaces the destination
    Alpha,     // src.a * src + (1 - src.a) * dst (UI pictures and text)
    Additive,  // src + dst
};

// Vertex data of one mesh as the device receives it. Arrays shorter than
// `positions` are padded with zeros; every submesh has its own index list.
// A skinned mesh also has, for every vertex, up to 4 joints (indices into its
// skin's joints, as floats) and their weights; a mesh without them has both
// empty.
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::vector<uint32_t>> submeshes;
    std::vector<glm::vec4> joints;
    std::vector<glm::vec4> weights;
};

// A skinned draw's palette: for each joint, the top three rows of the affine
// matrix that takes a vertex from the mesh's bind pose to its posed place in
// the mesh's own space (the draw's objectToWorld then places it in the world).
// The engine's mesh vertex shader blends a vertex's (up to 4) joints with it
// when the draw is compiled with SKINNED_KEYWORD.
inline constexpr int MAX_PALETTE_JOINTS = 64;
inline constexpr const char* SKINNED_KEYWORD = "SKINNED";
inline constexpr const char* JOINT_PALETTE_UNIFORM = "_JointRows";

// One mesh draw through a material pass.
struct DrawCall {
    MeshId mesh;
    int submesh = 0;
    const Material* material = nullptr;  // required; its shader's pass `pass`
    int pass = 0;
    glm::mat4 objectToWorld{1.0f};  // "_ObjectToWorld"
    glm::mat4 matrixVP{1.0f};       // "_MatrixVP": projection * view
    TargetId target;
    bool depthTest = true;
    bool depthWrite = true;
    BlendMode blend = BlendMode::Off;
    int instanceCount = 1;  // direct draws only; indirect draws read theirs from the buffer
    // The scene pass gives receiveShadows to the shader ("_ReceiveShadows");
    // the shadow map draws casters. The render layer is carried for logs.
    bool castShadows = true;
    bool receiveShadows = true;
    int layer = 0;
    // A shadow map's caster draw: the pass is compiled with SHADOW_CASTER_KEYWORD
    // defined, so that it writes its packed light-space depth (shadow_map.h).
    bool shadowCaster = false;
    // A skinned draw: 3 rows a joint, at most MAX_PALETTE_JOINTS joints
    // ("_JointRows"); empty for a rigid draw. The mesh must carry joints.
    const std::vector<glm::vec4>* jointRows = nullptr;
};

inline constexpr const char* SHADOW_CASTER_KEYWORD = "SHADOW_CASTER";

// Size in bytes of one indirect-arguments record: index count, instance count,
// start index, base vertex, start instance (five 32-bit unsigned ints).
inline constexpr int INDIRECT_ARGS_BYTES = 20;

class Device {
  public:
    Device() = default;
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;
    virtual ~Device() = default;

    // "gl" or "recording", for logs.
    virtual const char* BackendName() const = 0;

    // Every operation, documented in device_operations.h.
    VZ_DEVICE_OPERATIONS(VZ_DEVICE_DECLARE_PURE)
    void Copy(TextureId source, TargetId destination) {
        Copy(source, destination, nullptr, 0, BlendMode::Off);
    }

    // Objects that outlive their device (a World torn down after it) must not
    // call it any more: they keep this and test it before freeing.
    std::weak_ptr<const void> lifetime() const { return _lifetime; }

  private:
    std::shared_ptr<const void> _lifetime = std::make_shared<int>(0);
};

// The device of the World that runs on this thread (a World service), or a
// MissingReferenceError when the program installed none.
Device& CurrentDevice();

}  // namespace engine::render
