#pragma once
// A linked GL ES program with its active uniforms, looked up once at link time
// so that a draw only walks a list.
#include <GLES3/gl31.h>

#include <string>
#include <vector>

namespace engine::render {

struct GlUniform {
    enum class Role {
        Value,         // a material property, a shader default, a global or 0
        Sampler,       // a texture property ("_MainTex": a copy's source)
        TexelSize,     // "<texture>_TexelSize": 1/w, 1/h, w, h of that texture
        ObjectToWorld,
        MatrixVP,
    };
    std::string name;  // without "[0]"
    std::string textureName;  // TexelSize: the texture it describes
    GLint location = -1;
    GLenum type = 0;
    Role role = Role::Value;
    int unit = 0;  // Sampler
};

struct GlProgram {
    GLuint id = 0;
    std::vector<GlUniform> uniforms;
};

// Compiles and links; throws EngineError starting with `label` and holding
// the driver's log. Attributes are bound to 0 position, 1 normal, 2 texcoord.
GlProgram LinkProgram(const std::string& vertex, const std::string& fragment, const std::string& label);

}  // namespace engine::render
