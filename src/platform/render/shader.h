#pragma once
// A shader: GLSL ES 3.00 source, authored content next to the scenes. A file
// holds one or more passes:
//
//     #pass Distort            <- starts a pass (name optional)
//     #vertex                  <- optional; without it the pass is a fragment
//     ...                         shader for full-screen copies and gets the
//     #fragment                   engine's full-screen vertex shader
//     ...
//
// Every pass may use: `in vec2 uv;` (full-screen passes), `uniform sampler2D
// _MainTex;` (the source of a copy, or the material's main texture),
// `uniform vec4 _MainTex_TexelSize;` (1/w, 1/h, w, h), `uniform vec4 _Time;`
// (t/20, t, 2t, 3t), `out vec4 fragColor;`. Mesh passes also get
// `uniform mat4 _ObjectToWorld, _MatrixVP;` and attributes `in vec3 position;
// in vec3 normal; in vec2 texcoord;`, and `_LightDir`, `_LightColor` (vec4).
// Material properties reach the shader as uniforms of the same name; enabled
// keywords become `#define KEYWORD` lines before the source.
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace engine {

class Shader : public Object {
public:
    const char* ClassName() const override { return "Shader"; }
    struct Pass {
        std::string name;
        std::string vertex;    // empty: the engine's full-screen vertex shader
        std::string fragment;
    };
    // Parses the pass format above; throws EngineError with the line and reason.
    static Shader* FromSource(const std::string& source, const std::string& name);
    const std::vector<Pass>& passes() const { return _passes; }
    int passCount() const { return static_cast<int>(_passes.size()); }

private:
    std::vector<Pass> _passes;
};

}  // namespace engine
