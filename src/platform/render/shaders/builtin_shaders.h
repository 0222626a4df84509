#pragma once
// The engine's own shaders, compiled into the library so that it runs from any
// folder: full-screen copy, unlit and lit mesh shaders, and the bloom passes.
#include <string>
#include <vector>

#include "platform/render/fwd.h"

namespace engine::render {

// Sources in the pass format of shader.h.
extern const char* const COPY_SHADER;   // "Engine/Copy": one full-screen pass
extern const char* const UNLIT_SHADER;  // "Engine/Unlit": _MainTex * _Color
extern const char* const
    LIT_SHADER;  // "Engine/Lit": (_AmbientColor + _LightColor * n.l) * _MainTex * _Color
extern const char* const BLOOM_SHADER;  // "Engine/Bloom": passes below
// "Engine/VAT": instanced crowds of a vertex animation (docs/vat-format.md)
extern const char* const VAT_SHADER;
// "Engine/CameraPicture": the camera picture from its luma and chroma planes
// (keywords in camera_textures.h) or from one RGB texture
extern const char* const CAMERA_PICTURE_SHADER;
// "Engine/EncoderPlanes": a finished RGBA frame as a video encoder's NV12
// planes, packed four samples a texel (encoder_planes.h)
extern const char* const ENCODER_PLANES_SHADER;
enum BloomPass {
    BLOOM_PREFILTER = 0,
    BLOOM_DOWNSAMPLE = 1,
    BLOOM_UPSAMPLE = 2,
    BLOOM_FINAL = 3,  // the last tent filter, at half resolution
    BLOOM_COMPOSITE = 4
};

// The engine shader of that name ("Engine/Unlit", ..., or one a module has
// registered, such as "Effects/noise"), made once per World; nullptr for
// another name.
Shader* BuiltinShader(const std::string& name);
// Every name BuiltinShader knows, sorted.
std::vector<std::string> BuiltinShaderNames();

// Adds a named shader (pass format source) to the built-in ones; modules call
// it from their RegisterTypes. A name registered again takes the new source.
void RegisterBuiltinShader(const std::string& name, const char* source);

// The text of an engine shader chunk that a shader's `#include NAME` line
// stands for (shader.h): "Engine/FullScreenInputs", "Engine/MeshAttributes", "Engine/Hash",
// "Engine/Light", "Engine/FlatLight", "Engine/Shadow", "Engine/ShadowCaster";
// nullptr for another name.
const char* ShaderChunk(const std::string& name);
// Every chunk name, sorted.
std::vector<std::string> ShaderChunkNames();

// The engine's vertex shaders, which the device puts before a pass's fragment
// shader when the pass has no #vertex (without a #version line).
extern const char* const FULLSCREEN_VERTEX;
extern const char* const MESH_VERTEX;

}  // namespace engine::render
