#pragma once
// RecordingDevice: a render device for unit tests. Every call is appended to
// `commands` with what it named (source, destination, material, pass) and a
// snapshot of the material's properties and keywords at the time of the call.
//
// It also keeps a CPU picture per texture and render target, so that tests can
// follow which picture went where:
//   - CreateTexture/UploadTexture store the picture; Clear fills the colour;
//   - a plain Copy copies the source picture (nearest pixel when the sizes
//     differ);
//   - a Copy through a material records it and also copies the source picture,
//     as if the shader passed it through;
//   - mesh draws (direct and indirect) only record: the target keeps its pixels;
//   - ReadPixels returns the target's picture.
// Pictures are allocated on first use (black, alpha 0).
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/device.h"

namespace engine::render {

struct RecordedCommand {
    enum class Kind {
        CreateTexture,
        UploadTexture,
        SetTextureSampling,
        DestroyTexture,
        CreateTarget,
        DestroyTarget,
        PrepareProgram,
        Copy,
        CreateMesh,
        UpdateMesh,
        DestroyMesh,
        DrawMesh,
        CreateBuffer,
        UpdateBuffer,
        DestroyBuffer,
        DrawMeshIndirect,
        SetGlobal,
        Clear,
        ReadPixels,
        BeginFrame,
        EndFrame,
        Finish,
    };
    Kind kind;
    TextureId source;        // Copy; the texture of texture commands
    TargetId destination;    // Copy, Clear, ReadPixels, draws; the target of target commands
    std::string material;    // the material's name, for material copies and draws
    std::string shader;      // its shader's name
    int pass = -1;           // -1: a plain copy
    BlendMode blend = BlendMode::Off;
    int width = 0, height = 0, depthBits = 0;  // CreateTexture, UploadTexture, CreateTarget
    MeshId mesh;
    int submesh = 0, instanceCount = 0;
    BufferId buffer;
    int argsOffset = 0;
    std::vector<uint32_t> words;  // UpdateBuffer: the data; DrawMeshIndirect: the five arguments
    glm::mat4 objectToWorld{1.0f}, matrixVP{1.0f};
    bool depthTest = true, depthWrite = true;
    Color colour;       // Clear
    std::string name;   // SetGlobal
    // Material snapshot ("_MainTex" is the copy's source).
    std::map<std::string, float> floats;
    std::map<std::string, int> ints;
    std::map<std::string, glm::vec4> vectors;
    std::map<std::string, TextureId> textures;
    std::vector<std::string> keywords;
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
    // Copies, draws and clears only: what changes pictures.
    std::vector<RecordedCommand> DrawCommands() const;
    void ClearCommands() { commands.clear(); }
    // The CPU picture of a texture (or a target's colour texture).
    Image& Pixels(TextureId texture);
    Image& Pixels(TargetId target) { return Pixels(TargetTexture(target)); }
    void Fill(TextureId texture, const Color& colour);
    void Fill(TargetId target, const Color& colour) { Fill(TargetTexture(target), colour); }
    // Sizes known to the device; 0 for unknown ids.
    glm::ivec2 TextureSize(TextureId texture) const;
    const std::vector<uint32_t>& BufferData(BufferId buffer) const;
    int LiveTextures() const { return static_cast<int>(_textures.size()); }
    int LiveTargets() const { return static_cast<int>(_targets.size()); }
    int LiveBuffers() const { return static_cast<int>(_buffers.size()); }
    const std::map<std::string, glm::vec4>& globals() const { return _globals; }

    // ----- Device
    TextureId CreateTexture(const Image& image) override;
    void UploadTexture(TextureId texture, const Image& image) override;
    void SetTextureSampling(TextureId texture, bool linear, bool repeat) override;
    void DestroyTexture(TextureId texture) override;
    TargetId CreateTarget(int width, int height, int depthBits) override;
    TextureId TargetTexture(TargetId target) const override;
    void DestroyTarget(TargetId target) override;
    void PrepareProgram(const Shader& shader, int pass, const std::vector<std::string>& keywords,
                        bool meshPass) override;
    using Device::Copy;
    void Copy(TextureId source, TargetId destination, const Material* material, int pass, BlendMode blend) override;
    MeshId CreateMesh(const MeshData& data) override;
    void UpdateMesh(MeshId mesh, const MeshData& data) override;
    void DestroyMesh(MeshId mesh) override;
    void DrawMesh(const DrawCall& call) override;
    BufferId CreateBuffer(int bytes, bool indirectArguments) override;
    void UpdateBuffer(BufferId buffer, const std::vector<uint32_t>& data) override;
    void DestroyBuffer(BufferId buffer) override;
    void DrawMeshIndirect(const DrawCall& call, BufferId args, int argsOffset) override;
    void SetGlobalVector(const std::string& name, const glm::vec4& value) override;
    void SetGlobalFloat(const std::string& name, float value) override;
    void Clear(TargetId target, const Color& colour, bool clearDepth) override;
    Image ReadPixels(TargetId target) override;
    void BeginFrame() override;
    void EndFrame() override;
    void Finish() override;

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
    void Snapshot(RecordedCommand& c, const Material* material) const;
    TextureData& TextureAt(TextureId texture, const char* what);
    const TargetData& TargetAt(TargetId target, const char* what) const;
    uint32_t _next = 1;
    std::unordered_map<uint32_t, TextureData> _textures;
    std::unordered_map<uint32_t, TargetData> _targets;
    std::unordered_map<uint32_t, std::vector<uint32_t>> _buffers;
    std::unordered_map<uint32_t, int> _meshes;  // submesh counts
    std::map<std::string, glm::vec4> _globals;
    RecordedCommand _discard{Kind::Finish};  // filled and dropped when not recording
};

}  // namespace engine::render
