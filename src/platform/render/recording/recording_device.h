#pragma once
// RecordingDevice: a render device for unit tests. Every call is appended to
// `commands` with what it named (source, destination, material, pass) and a
// snapshot of the material's properties and keywords at the time of the call.
//
// It also keeps a CPU picture per texture and render target, so that tests can
// follow which picture went where:
//   - CreateTexture/UploadTexture store the picture; Clear fills the colour;
//   - CreateFloatTexture keeps the float values (FloatPixels), and
//     CreatePlaneTexture/UploadPlane the plane's bytes (PlaneTexels);
//   - a plain Copy copies the source picture (nearest pixel when the sizes
//     differ);
//   - a Copy through a material records it and also copies the source picture,
//     as if the shader passed it through;
//   - mesh draws (direct and indirect) only record: the target keeps its pixels;
//   - ReadPixels returns the target's picture; QueuePixels keeps a copy of it
//     at once, which TakePixels hands back in order (top-down rows).
// Pictures are allocated on first use (black, alpha 0).
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/render/device.h"
#include "platform/render/uniform_resolver.h"

namespace engine::render {

struct RecordedCommand {
    // One kind per device command, named after it.
#define VZ_RECORDED_KIND(Result, Name, Parameters, Qualifier) Name,
    enum class Kind { VZ_DEVICE_COMMANDS(VZ_RECORDED_KIND) };
#undef VZ_RECORDED_KIND
    Kind kind;
    TextureId source;      // Copy; the texture of texture commands
    TargetId destination;  // Copy, Clear, ReadPixels, draws; the target of target commands
    std::string material;  // the material's name, for material copies and draws
    std::string shader;    // its shader's name
    int pass = -1;         // -1: a plain copy
    BlendMode blend = BlendMode::Off;
    int width = 0, height = 0, depthBits = 0;  // CreateTexture, UploadTexture, CreateTarget
    MeshId mesh;
    int submesh = 0, instanceCount = 0;
    BufferId buffer;
    int argsOffset = 0;
    std::vector<uint32_t> words;  // UpdateBuffer: the data; DrawMeshIndirect: the five arguments
    glm::mat4 objectToWorld{1.0f}, matrixVP{1.0f};
    bool depthTest = true, depthWrite = true;
    bool castShadows = true, receiveShadows = true;  // draws
    int layer = 0;                                   // draws
    bool shadowCaster = false;                       // draws: a shadow map's caster
    std::vector<glm::vec4> jointRows;                // draws: a skinned draw's palette
    Color colour;                                    // Clear
    std::string name;  // SetGlobalVector, SetGlobalFloat, SetGlobalTexture
    // Material snapshot ("_MainTex" is the copy's source).
    std::map<std::string, float> floats;
    std::map<std::string, int> ints;
    std::map<std::string, glm::vec4> vectors;
    std::map<std::string, TextureId> textures;
    std::vector<std::string> keywords;
    // Material copies and draws: every uniform the pass declares (its own text
    // and the engine's vertex shader it gets) with the value the shader
    // receives, as UniformResolver decides it.
    std::map<std::string, UniformValue> uniforms;
};

const char* KindName(RecordedCommand::Kind kind);

class RecordingDevice : public Device {
  public:
    using Kind = RecordedCommand::Kind;
    std::vector<RecordedCommand> commands;
    // Off for long runs (a whole scene played on this device): pictures are
    // still kept, commands are not.
    bool recordCommands = true;

    const char* BackendName() const override { return "recording"; }

    // ----- for tests
    // The commands of one kind, in order.
    std::vector<RecordedCommand> Commands(Kind kind) const;
    int Count(Kind kind) const;
    void ClearCommands() { commands.clear(); }
    // The CPU picture of a texture (or a target's colour texture).
    Image& Pixels(TextureId texture);
    Image& Pixels(TargetId target) { return Pixels(TargetTexture(target)); }
    // The values of a float texture as created (an EngineError for others).
    const FloatImage& FloatPixels(TextureId texture) const;
    // The texels of a plane texture as last uploaded (an EngineError for others).
    const Plane& PlaneTexels(TextureId texture) const;
    void Fill(TextureId texture, const Color& colour);
    void Fill(TargetId target, const Color& colour) { Fill(TargetTexture(target), colour); }
    // Sizes known to the device; 0 for unknown ids.
    glm::ivec2 TextureSize(TextureId texture) const;
    const std::vector<uint32_t>& BufferData(BufferId buffer) const;
    int LiveTextures() const { return static_cast<int>(_textures.size()); }
    int LiveTargets() const { return static_cast<int>(_targets.size()); }
    int LiveBuffers() const { return static_cast<int>(_buffers.size()); }
    const std::map<std::string, glm::vec4>& globals() const { return _uniforms.globals(); }

    // ----- Device
    VZ_DEVICE_OPERATIONS(VZ_DEVICE_DECLARE_OVERRIDE)
    using Device::Copy;

  private:
    struct TextureData {
        int width = 0, height = 0;
        Image image;  // allocated on first use
    };
    struct TargetData {
        TextureId colour;
        int depthBits = 0;
    };
    RecordedCommand& Record(Kind kind);
    // The material's properties and keywords, and the resolved uniforms of its
    // shader's pass `pass` (mesh passes also get the engine's mesh vertex shader).
    void Snapshot(RecordedCommand& c, const UniformInputs& inputs, int pass, bool meshPass) const;
    TextureData& TextureAt(TextureId texture, const char* what);
    const TargetData& TargetAt(TargetId target, const char* what) const;
    uint32_t _next = 1;
    std::unordered_map<TextureId, TextureData> _textures;
    std::unordered_map<TargetId, TargetData> _targets;
    std::unordered_map<TextureId, FloatImage> _floatTextures;
    std::unordered_map<TextureId, Plane> _planeTextures;
    std::unordered_map<BufferId, std::vector<uint32_t>> _buffers;
    std::unordered_map<MeshId, int> _meshes;  // submesh counts
    std::unordered_set<MeshId> _skinnedMeshes;
    UniformResolver _uniforms{[this](TextureId id) { return TextureSize(id); }};
    std::deque<Image> _queuedPixels;
    Image _takenPixels;                      // what the last TakePixels handed out
    RecordedCommand _discard{Kind::Finish};  // filled and dropped when not recording
};

}  // namespace engine::render
