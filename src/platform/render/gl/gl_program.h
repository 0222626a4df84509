#pragma once
// A linked GL ES program with its active uniforms, looked up once at link time
// so that a draw only walks a list.
#include <GLES3/gl31.h>

#include <string>
#include <vector>

#include "platform/render/uniform_resolver.h"

namespace engine::render {

struct GlUniform {
    std::string name;  // without "[0]"
    GLint location = -1;
    GLenum type = 0;
    UniformRole role = UniformRole::Value;
    int unit = 0;  // Sampler
};

struct GlProgram {
    GLuint id = 0;
    std::vector<GlUniform> uniforms;
};

// Compiles and links; throws EngineError starting with `label` and holding
// the driver's log. Attributes are bound to 0 position, 1 normal, 2 texcoord,
// 3 joints, 4 weights.
GlProgram LinkProgram(const std::string& vertex, const std::string& fragment,
                      const std::string& label);

}  // namespace engine::render
