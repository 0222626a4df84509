#pragma once
// The driver interface: what the rendering objects ask of a graphics device.
// Two back ends implement it: gl/ (OpenGL ES 3.1 on EGL) and recording/ (records
// every command for tests, with small CPU images where pixels are needed).
// Objects (textures, materials, ...) never see which back end runs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/color.h"
#include "platform/render/image.h"

namespace engine {
class Material;
class Shader;
}  // namespace engine

namespace engine::render {

struct TextureId {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(TextureId, TextureId) = default;
};
struct TargetId {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(TargetId, TargetId) = default;
};
struct BufferId {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(BufferId, BufferId) = default;
};
struct MeshId {
    uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(MeshId, MeshId) = default;
};

enum class BlendMode {
    Off,       // the draw replaces the destination
    Alpha,     // src.a * src + (1 - src.a) * dst (UI pictures and text)
    Additive,  // src + dst
};

// Vertex data of one mesh as the device receives it. Arrays shorter than
// `positions` are padded with zeros; every submesh has its own index list.
struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::vector<uint32_t>> submeshes;
};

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
};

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

    // ----- textures (RGBA8; an Image's row 0 is the top of the picture)
    virtual TextureId CreateTexture(const Image& image) = 0;
    // Replaces the pixels; the size may change.
    virtual void UploadTexture(TextureId texture, const Image& image) = 0;
    // Linear or nearest filtering; clamp to edge or repeat. Default: linear, clamp.
    virtual void SetTextureSampling(TextureId texture, bool linear, bool repeat) = 0;
    virtual void DestroyTexture(TextureId texture) = 0;

    // ----- render targets: RGBA8 colour and a depth buffer of 0, 16 or 24 bits,
    // allocated at once. The colour is sampled through TargetTexture.
    virtual TargetId CreateTarget(int width, int height, int depthBits) = 0;
    virtual TextureId TargetTexture(TargetId target) const = 0;
    virtual void DestroyTarget(TargetId target) = 0;

    // ----- programs: compiled from a shader pass with the keywords as defines,
    // cached by shader, pass and keyword set. Throws EngineError naming the
    // shader, the pass and the driver's message when compiling fails. Called by
    // the draws below; programs may call it ahead to compile at load time.
    virtual void PrepareProgram(const Shader& shader, int pass, const std::vector<std::string>& keywords,
                                bool meshPass) = 0;

    // ----- full-screen copies. Without a material: a plain copy (scaled with
    // bilinear filtering when the sizes differ, exact when they match). With
    // one: its shader's pass `pass`, the material's properties as uniforms by
    // name and `source` bound as "_MainTex". `source` must not be the
    // destination's own colour texture.
    virtual void Copy(TextureId source, TargetId destination, const Material* material, int pass,
                      BlendMode blend) = 0;
    void Copy(TextureId source, TargetId destination) { Copy(source, destination, nullptr, 0, BlendMode::Off); }

    // ----- meshes
    virtual MeshId CreateMesh(const MeshData& data) = 0;
    virtual void UpdateMesh(MeshId mesh, const MeshData& data) = 0;
    virtual void DestroyMesh(MeshId mesh) = 0;
    virtual void DrawMesh(const DrawCall& call) = 0;

    // ----- GPU buffers (the indirect-arguments kind feeds DrawMeshIndirect)
    virtual BufferId CreateBuffer(int bytes, bool indirectArguments) = 0;
    virtual void UpdateBuffer(BufferId buffer, const std::vector<uint32_t>& data) = 0;
    virtual void DestroyBuffer(BufferId buffer) = 0;
    // One instanced draw whose counts come from the five arguments at byte
    // `argsOffset` of `args`. The caller has checked them against the mesh.
    virtual void DrawMeshIndirect(const DrawCall& call, BufferId args, int argsOffset) = 0;

    // ----- values every program may read when the material has none of that
    // name ("_Time", "_LightDir", "_LightColor", "_AmbientColor").
    virtual void SetGlobalVector(const std::string& name, const glm::vec4& value) = 0;
    virtual void SetGlobalFloat(const std::string& name, float value) = 0;

    // ----- targets
    virtual void Clear(TargetId target, const Color& colour, bool clearDepth) = 0;
    // The target's pixels, row 0 the top.
    virtual Image ReadPixels(TargetId target) = 0;

    // ----- frame
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    // Waits until the device has finished every command (benchmarks, readback).
    virtual void Finish() = 0;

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
