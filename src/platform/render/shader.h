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
// Text before the first `#pass` is shared by every pass; within a pass, text
// before `#vertex`/`#fragment` is shared by both stages. A file without `#pass`
// is one unnamed pass. `#version` lines are optional (default "300 es"; a pass
// may ask for "310 es"); the engine writes the version, the keyword defines and
// default precisions (highp) itself, then `#line` so that the driver's messages
// name the file's own lines.
//
// Every pass may use: `in vec2 uv;` (full-screen passes), `uniform sampler2D
// _MainTex;` (the source of a copy, or the material's main texture),
// `uniform vec4 _MainTex_TexelSize;` (1/w, 1/h, w, h), `uniform vec4 _Time;`
// (t/20, t, 2t, 3t), `out vec4 fragColor;`. Mesh passes also get
// `uniform mat4 _ObjectToWorld, _MatrixVP;` and attributes `in vec3 position;
// in vec3 normal; in vec2 texcoord;`, and `_LightDir` (towards the light),
// `_LightColor` (colour * intensity), `_AmbientColor` (vec4). A mesh pass
// without `#vertex` gets the engine's mesh vertex shader, which passes
// `in vec2 uv; in vec3 worldNormal; in vec3 worldPosition;` to the fragment.
// A uniform's default is given anywhere in the file as `#default NAME x [y z w]`
// (`#default _Color 1 1 1 1`). `#requires TEXTURE` (anywhere, once per name)
// makes a mesh drawn through the shader draw nothing while its material has no
// such texture: a picture that has not come yet is not shown as the white
// stand-in an unset sampler reads. Material properties reach the shader as uniforms
// of the same name, and a uniform the material lacks takes that default, else a
// global: UniformResolver (uniform_resolver.h) holds the whole rule. Enabled
// keywords become `#define KEYWORD` lines before the source. Shadows: a pass
// casts when its fragment has an `#ifdef SHADOW_CASTER` branch, and receives
// by calling the engine's ShadowTerm (shadow_map.h, builtin_shaders.h).
// `#include CHUNK` stands for one of the engine's named GLSL chunks
// (ShaderChunk in builtin_shaders.h: the full-screen inputs, the mesh
// attributes, hash12, the light, flat lighting, the shadow functions and
// caster branch), so that authored shaders use
// them rather than copies; an unknown name is an error at that line.
#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace engine {

class Shader : public Object {
  public:
    const char* ClassName() const override { return "Shader"; }
    // A uniform as GLSL text declares it: `uniform <type> <name>;`.
    struct Uniform {
        std::string name;  // without an array size
        std::string type;  // "float", "vec4", "sampler2D", ...
        friend bool operator==(const Uniform&, const Uniform&) = default;
    };
    struct Pass {
        std::string name;
        std::string vertex;  // empty: the engine's full-screen vertex shader
        std::string fragment;
        std::string version = "300 es";
        int line = 1;  // where the pass starts in the file
        // The uniforms its vertex and fragment text declare, each once (those
        // inside `#if` blocks whatever the keywords; not the engine's vertex
        // shader's).
        std::vector<Uniform> uniforms;
        // A caster pass: its fragment has an `#ifdef SHADOW_CASTER` branch that
        // writes the packed light-space depth (shadow_map.h).
        bool castsShadows = false;
    };
    // Parses the pass format above; throws EngineError with the line and reason.
    static Shader* FromSource(const std::string& source, const std::string& name);
    const std::vector<Pass>& passes() const { return _passes; }
    int passCount() const { return static_cast<int>(_passes.size()); }
    // Values of the `#default` lines (a float uniform reads x).
    const std::map<std::string, glm::vec4>& defaults() const { return _defaults; }
    // The textures of the `#requires` lines, in order.
    const std::vector<std::string>& requiredTextures() const { return _required; }
    // The uniforms a GLSL text declares, in order, each name once; comments,
    // preprocessor lines and uniform blocks are passed over.
    static std::vector<Uniform> DeclaredUniforms(const std::string& glsl);

  private:
    std::vector<Pass> _passes;
    std::map<std::string, glm::vec4> _defaults;
    std::vector<std::string> _required;
};

}  // namespace engine
