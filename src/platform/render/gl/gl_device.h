#pragma once
// GlDevice: the render device on OpenGL ES 3.1 over EGL, headless. Works on
// Mesa's software rasterizer and on a phone GPU alike: render targets are
// framebuffer objects (RGBA8 colour texture, a depth renderbuffer), copies
// draw one full-screen triangle, programs are compiled from shader passes per
// keyword set and cached with their uniform locations.
//
// Pictures are kept the GL way up (row 0 at the bottom): uploads and readbacks
// flip rows so that an Image's row 0 is always the top, and uv (0, 0) is the
// bottom-left of a picture in every shader.
#include <GLES3/gl31.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/core/object.h"
#include "platform/render/device.h"
#include "platform/render/gl/deferred_copies.h"
#include "platform/render/gl/egl_context.h"
#include "platform/render/gl/gl_pixel_readback.h"
#include "platform/render/gl/gl_program.h"
#include "platform/render/uniform_resolver.h"

namespace engine::render {

// Whether a GL_RENDERER string names a software rasterizer.
bool NamesSoftwareRasterizer(std::string_view renderer);

class GlDevice : public Device {
  public:
    // Programs that draws needed and that did not compile. Each one threw once,
    // at its first draw; the draws that needed it were skipped.
    int FailedDrawPrograms() const { return _failedDraws; }
    // Throws EngineError when no EGL context can be made.
    GlDevice();
    ~GlDevice() override;
    // nullptr (and the reason in `why`) when no EGL context can be made.
    static std::unique_ptr<GlDevice> TryCreate(std::string* why = nullptr);

    const char* BackendName() const override { return "gl"; }
    // GL_RENDERER and the EGL platform, for logs ("llvmpipe ..., surfaceless").
    std::string Describe() const;
    // Whether the passes run on the CPU (Mesa's llvmpipe or softpipe, or
    // SwiftShader), where a full-screen pass costs what the same work in
    // plain code would.
    bool IsSoftwareRasterizer() const;
    int CompiledPrograms() const { return static_cast<int>(_programs.size()); }
    // Plain copies between render targets noted instead of drawn, so far
    // (deferred_copies.h).
    int AvoidedCopies() const { return _deferred.avoided(); }

    // Pass timing, for measuring a frame's cost: while on, every draw, copy,
    // clear and queued read waits for the device before and after itself, and
    // its time is added under its label (the material's name, "clear
    // WIDTHxHEIGHT", "copy", "read back"). The waits make the frame slower
    // and take away the overlap; the split is what it is for.
    void TimePasses(bool on) { _timingPasses = on; }
    struct PassTime {
        std::string label;
        double seconds = 0;
        int calls = 0;
    };
    // In the order first timed.
    const std::vector<PassTime>& passTimes() const { return _passTimes; }

    VZ_DEVICE_OPERATIONS(VZ_DEVICE_DECLARE_OVERRIDE)
    using Device::Copy;

  private:
    struct Texture {
        GLuint name = 0;
        int width = 0, height = 0;
        GLenum format = GL_RGBA;  // of its texels: GL_RGBA, GL_RED or GL_RG
        bool ownedByTarget = false;
        TargetId owner;  // the target whose picture it is
        bool linear = true, repeat = false;
    };
    struct Target {
        GLuint framebuffer = 0, depth = 0;
        TextureId colour;
        int width = 0, height = 0, depthBits = 0;
    };
    struct Submesh {
        GLuint vao = 0, indices = 0;
        GLsizei count = 0;
    };
    struct Mesh {
        GLuint vertices = 0;
        GLuint skin = 0;  // joints and weights, interleaved; 0 for a rigid mesh
        bool skinned = false;
        std::vector<Submesh> submeshes;
    };
    struct Buffer {
        GLuint name = 0;
        GLenum binding = 0;
        int bytes = 0;
    };
    using ProgramKey = std::tuple<uint32_t, uint32_t, int, bool, std::string>;

    const Texture& TextureAt(TextureId id, const char* what) const;
    // Files a made texture under the next id.
    TextureId Keep(const Texture& t);
    const Target& TargetAt(TargetId id, const char* what) const;
    // The program of a pass, compiled on first use; throws when it does not
    // compile. For a draw (`forDraw`), nullptr when that failure was reported
    // to a draw before.
    const GlProgram* Program(const Shader& shader, int pass,
                             const std::vector<std::string>& keywords, bool meshPass, bool forDraw);
    void BindTarget(const Target& t);
    void SetBlend(BlendMode blend);
    // Sets every uniform of `program` to the value the resolver gives it.
    void ApplyUniforms(const GlProgram& program, const UniformInputs& inputs);
    void FillMesh(Mesh& mesh, const MeshData& data);
    void FreeMesh(Mesh& mesh);
    // False when the draw is skipped (its program failed before).
    bool PrepareMeshDraw(const DrawCall& call, const Target& target, const Submesh*& sub);
    struct FailedProgram {
        std::string message;
        bool drawn = false;  // a draw has reported it
    };
    std::map<ProgramKey, FailedProgram> _failedPrograms;
    int _failedDraws = 0;
    // Uploads rows given from the top, flipped to GL's order; `resize`
    // re-specifies the texture (new size or format).
    void UploadRows(GLuint texture, const uint8_t* top, int width, int height, int bytesPerTexel,
                    GLenum internalFormat, GLenum format, bool resize);
    void UploadPixels(GLuint texture, const Image& image, bool resize);
    void UploadPlaneTexels(Texture& texture, const Plane& plane);
    // The GL texture that holds what `texture` shows now.
    GLuint Storage(TextureId texture) const;
    // What DeferredCopies decides: a drawn exact copy, an exchange of storage.
    void DrawCopy(TextureId from, TextureId to);
    void ExchangeStorage(TextureId a, TextureId b);

    // Times the enclosing call under `label` while pass timing is on.
    class PassClock {
      public:
        PassClock(GlDevice& device, const std::string& label);
        ~PassClock();
        PassClock(const PassClock&) = delete;
        PassClock& operator=(const PassClock&) = delete;

      private:
        GlDevice& _device;
        size_t _index = 0;
        std::chrono::steady_clock::time_point _start;
    };
    bool _timingPasses = false;
    std::vector<PassTime> _passTimes;

    EglContext _egl;
    uint32_t _next = 1;
    std::unordered_map<TextureId, Texture> _textures;
    std::unordered_map<TargetId, Target> _targets;
    std::unordered_map<MeshId, Mesh> _meshes;
    std::unordered_map<BufferId, Buffer> _buffers;
    std::map<ProgramKey, GlProgram> _programs;
    UniformResolver _uniforms{[this](TextureId id) {
        auto it = _textures.find(id);
        return it == _textures.end() ? glm::ivec2(0)
                                     : glm::ivec2(it->second.width, it->second.height);
    }};
    GlProgram _copyExact, _copyScaled;
    DeferredCopies _deferred{{[this](TextureId from, TextureId to) { DrawCopy(from, to); },
                              [this](TextureId a, TextureId b) { ExchangeStorage(a, b); }}};
    GLuint _emptyVao = 0, _white = 0;
    std::vector<uint8_t> _scratch;  // row flips
    GlPixelReadback _readback;
    std::vector<std::string> _keywordScratch;
};

}  // namespace engine::render
