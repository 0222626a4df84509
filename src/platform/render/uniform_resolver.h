#pragma once
// UniformResolver: the one place that decides which value each uniform of a
// shader pass receives. Both back ends ask it: the GL device for every uniform
// its linked program declares, the recording device for every uniform the
// pass's text declares, so a test on the recording device sees the values the
// shader would really get.
//
// By role (UniformRoleOf):
//   - "_ObjectToWorld", "_MatrixVP": the draw's matrices (identity in copies);
//   - samplers: a copy's source for "_MainTex", else the material's texture of
//     that name, else the device's global texture (SetGlobalTexture), else
//     none (the device binds a white picture);
//   - "_ReceiveShadows": 1 when the draw receives shadows, else 0;
//   - "_JointRows": a skinned draw's joint palette (the back end sets the
//     array from UniformInputs::jointRows; the value tells the joint count);
//   - "<tex>_TexelSize": (1/w, 1/h, w, h) of the texture the sampler "<tex>"
//     reads, (1, 1, 1, 1) without one;
//   - any other: the material's float, int or vector of that name, else the
//     shader's `#default`, else the device's global (SetGlobalVector /
//     SetGlobalFloat), else (1, 1, 0, 0) for a scale-offset "<tex>_ST" (tiling
//     1, offset 0), else 0.
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/fwd.h"
#include "platform/render/handle.h"

namespace engine::render {

// The sampler a material copy binds its source to.
inline constexpr const char* COPY_SOURCE_UNIFORM = "_MainTex";

enum class UniformRole { Value, Sampler, TexelSize, ObjectToWorld, MatrixVP, JointRows };

// The role of a declared uniform, from its name and whether its type is sampler2D.
UniformRole UniformRoleOf(const std::string& name, bool sampler2D);

struct UniformValue {
    // Where the value came from, so that a test can tell a default from a global.
    enum class Origin {
        Nothing,
        Material,
        ShaderDefault,
        Global,
        ScaleOffsetDefault,
        CopySource,
        Draw
    };
    Origin origin = Origin::Nothing;
    glm::vec4 vector{0.0f};  // Value (a scalar reads x), TexelSize
    bool isInt = false;      // Value from an int property: `integer` holds it exactly
    int integer = 0;
    TextureId texture;       // Sampler; TexelSize: the texture it describes
    glm::mat4 matrix{1.0f};  // ObjectToWorld, MatrixVP
    friend bool operator==(const UniformValue&, const UniformValue&) = default;
};

// What one draw or material copy gives its program.
struct UniformInputs {
    const Material* material = nullptr;
    TextureId copySource;  // a material copy's source
    const glm::mat4* objectToWorld = nullptr;
    const glm::mat4* matrixVP = nullptr;
    bool receiveShadows = true;
    const std::vector<glm::vec4>* jointRows = nullptr;  // a skinned draw's palette
};

class UniformResolver {
  public:
    // The size of one of the device's textures, (0, 0) when it has none of that id.
    using TextureSizes = std::function<glm::ivec2(TextureId)>;
    explicit UniformResolver(TextureSizes sizes) : _sizes(std::move(sizes)) {}

    void SetGlobal(const std::string& name, const glm::vec4& value) { _globals[name] = value; }
    // A float global reads (value, 0, 0, 0).
    void SetGlobal(const std::string& name, float value) {
        _globals[name] = glm::vec4(value, 0, 0, 0);
    }
    const std::map<std::string, glm::vec4>& globals() const { return _globals; }
    void SetGlobalTexture(const std::string& name, TextureId texture) {
        _globalTextures[name] = texture;
    }

    UniformValue Resolve(const std::string& name, UniformRole role, const UniformInputs& in) const;
    // The texture a sampler of this name reads (none when the device lacks it).
    TextureId TextureFor(const std::string& name, const UniformInputs& in) const;

  private:
    UniformValue ResolveValue(const std::string& name, const UniformInputs& in) const;
    TextureSizes _sizes;
    std::map<std::string, glm::vec4> _globals;
    std::map<std::string, TextureId> _globalTextures;
};

}  // namespace engine::render
