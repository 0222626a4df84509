#include "platform/render/shaders/builtin_shaders.h"

#include <map>
#include <string>

#include "platform/core/engine.h"
#include "platform/render/device.h"
#include "platform/render/shader.h"

namespace engine::render {

// One triangle that covers the picture; uv (0, 0) is the bottom left.
const char* const FULLSCREEN_VERTEX = R"(
out vec2 uv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

static_assert(MAX_PALETTE_JOINTS == 64, "MESH_VERTEX declares 64 joints (192 rows)");

// SKINNED: each vertex blends the rows of its (up to 4) joints' matrices by
// their weights (render::DrawCall::jointRows, 3 rows a joint) and is moved by
// the blend before _ObjectToWorld places it.
const char* const MESH_VERTEX = R"(
in vec3 position;
in vec3 normal;
in vec2 texcoord;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
#ifdef SKINNED
in vec4 joints;
in vec4 weights;
uniform vec4 _JointRows[192];
#endif
void main() {
    vec4 local = vec4(position, 1.0);
    vec3 n = normal;
#ifdef SKINNED
    int j = clamp(int(joints.x), 0, 63) * 3;
    vec4 r0 = weights.x * _JointRows[j], r1 = weights.x * _JointRows[j + 1],
         r2 = weights.x * _JointRows[j + 2];
    // Most vertices have one or two joints: the rest costs nothing then.
    for (int k = 1; k < 4; ++k) {
        if (weights[k] <= 0.0) continue;
        j = clamp(int(joints[k]), 0, 63) * 3;
        r0 += weights[k] * _JointRows[j];
        r1 += weights[k] * _JointRows[j + 1];
        r2 += weights[k] * _JointRows[j + 2];
    }
    local = vec4(dot(r0, local), dot(r1, local), dot(r2, local), 1.0);
    n = vec3(dot(r0.xyz, n), dot(r1.xyz, n), dot(r2.xyz, n));
#endif
    vec4 world = _ObjectToWorld * local;
    worldPosition = world.xyz;
    worldNormal = mat3(_ObjectToWorld) * n;
    uv = texcoord;
    gl_Position = _MatrixVP * world;
}
)";

// Copies all four channels, alpha included, without a tint. With no #vertex marker the parsed pass
// has empty vertex text, so the vertex stage is supplied by the device.
const char* const COPY_SHADER = R"(#pass Copy
in vec2 uv;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv); }
)";

// The white default leaves the texture unchanged for a material without _Color. Alpha is
// multiplied as well: a texel (0.5, 0.5, 0.5, 1) with _Color (1, 0, 0, 0.5) gives (0.5, 0, 0,
// 0.5).
const char* const UNLIT_SHADER = R"(#pass Unlit
#default _Color 1 1 1 1
in vec2 uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv) * _Color; }
)";

// The target is a quarter of the frame's width and one and a half times its
// height; its rows, bottom first as GL reads them back, are the NV12 frame's
// rows top first: the frame's luma rows, then its rows of interleaved U and V.
// A luma texel holds four samples side by side, a chroma texel two U, V
// pairs. Each pair is filtered as the video library's bilinear RGB to 4:2:0
// conversion filters it (the mean of two columns, rows weighted 1, 3, 3, 1
// around the pair's place), in its matrix and range (BT.601 limited), so the
// encoder gets what that conversion gave it, within one step of rounding.
const char* const ENCODER_PLANES_SHADER = R"(#pass EncoderPlanes
uniform sampler2D _MainTex;
out vec4 fragColor;
const vec3 TO_Y = vec3(0.256788, 0.504129, 0.097906);
const vec3 TO_U = vec3(-0.148223, -0.290993, 0.439216);
const vec3 TO_V = vec3(0.439216, -0.367788, -0.071427);
vec3 At(int x, int y) { return texelFetch(_MainTex, ivec2(x, y), 0).rgb; }
vec3 Pair(int x, int y) { return At(x, y) + At(x + 1, y); }
vec2 Chroma(int x, int y) {
    int h = textureSize(_MainTex, 0).y;
    vec3 c = (Pair(x, min(y + 1, h - 1)) + 3.0 * Pair(x, y) + 3.0 * Pair(x, y - 1) +
              Pair(x, max(y - 2, 0))) / 16.0;
    return vec2(dot(TO_U, c), dot(TO_V, c)) + 128.0 / 255.0;
}
void main() {
    int h = textureSize(_MainTex, 0).y;
    ivec2 o = ivec2(gl_FragCoord.xy);
    int x = 4 * o.x;
    if (o.y < h) {
        int y = h - 1 - o.y;
        fragColor = vec4(dot(TO_Y, At(x, y)), dot(TO_Y, At(x + 1, y)), dot(TO_Y, At(x + 2, y)),
                         dot(TO_Y, At(x + 3, y))) + 16.0 / 255.0;
    } else {
        int y = h - 1 - 2 * (o.y - h);
        fragColor = vec4(Chroma(x, y), Chroma(x + 2, y));
    }
}
)";

// The shadow terms of the lit passes (shadow_map.h): a caster's packed depth,
// and a receiver's share of the direct light, 3 x 3 taps of the light's map
// around the surface's place in it (1 outside the map or without shadows).
namespace {
const char* const SHADOW_CHUNK = R"(
uniform sampler2D _ShadowMap;
uniform vec4 _ShadowMatrix0;
uniform vec4 _ShadowMatrix1;
uniform vec4 _ShadowMatrix2;
uniform vec4 _ShadowMatrix3;
uniform vec4 _ShadowParams;
uniform float _ReceiveShadows;
vec4 PackShadowDepth(float d) {
    vec4 e = fract(min(d, 0.99999) * vec4(1.0, 255.0, 65025.0, 16581375.0));
    return e - e.yzww * vec4(1.0 / 255.0, 1.0 / 255.0, 1.0 / 255.0, 0.0);
}
float UnpackShadowDepth(vec4 c) {
    return dot(c, vec4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
}
float ShadowTerm(vec3 world) {
    if (_ReceiveShadows < 0.5 || _ShadowParams.x <= 0.0) return 1.0;
    mat4 m = mat4(_ShadowMatrix0, _ShadowMatrix1, _ShadowMatrix2, _ShadowMatrix3);
    vec4 clip = m * vec4(world, 1.0);
    vec3 s = clip.xyz / clip.w * 0.5 + 0.5;
    if (any(lessThan(s, vec3(0.0))) || any(greaterThan(s, vec3(1.0)))) return 1.0;
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x) {
            float d = UnpackShadowDepth(texture(_ShadowMap, s.xy + vec2(x, y) * _ShadowParams.z));
            lit += s.z - _ShadowParams.y > d ? 0.0 : 1.0;
        }
    return mix(1.0, lit / 9.0, _ShadowParams.x);
}
)";

}  // namespace

const char* const LIT_SHADER = R"(#pass Lit
#default _Color 1 1 1 1
in vec2 uv;
in vec3 worldNormal;
in vec3 worldPosition;
uniform sampler2D _MainTex;
uniform vec4 _Color;
#include Engine/Light
out vec4 fragColor;
#include Engine/Shadow
void main() {
#include Engine/ShadowCaster
    vec3 n = normalize(worldNormal);
    float l = dot(_LightDir.xyz, _LightDir.xyz) > 0.0 ? max(dot(n, normalize(_LightDir.xyz)), 0.0) : 0.0;
    l *= ShadowTerm(worldPosition);
    vec4 albedo = texture(_MainTex, uv) * _Color;
    fragColor = vec4(albedo.rgb * (_AmbientColor.rgb + _LightColor.rgb * l), albedo.a);
}
)";

// The camera picture: from its planes, or from one RGB texture when no layout
// keyword is on. YUV_NV12 reads Y from _MainTex.r and U, V from _UVTex1.rg;
// YUV_I420 reads U from _UVTex1.r and V from _UVTex2.r. The chroma planes are
// half size and sampled bilinearly. YUV_BT709 picks that matrix (else BT.601);
// YUV_FULL_RANGE takes samples over 0-255 (else Y 16-235, U and V 16-240).
const char* const CAMERA_PICTURE_SHADER = R"(#pass CameraPicture
#default _Color 1 1 1 1
#requires _MainTex
in vec2 uv;
uniform sampler2D _MainTex;
uniform sampler2D _UVTex1;
uniform sampler2D _UVTex2;
uniform vec4 _Color;
out vec4 fragColor;
vec3 Rgb(float y, vec2 c) {
#ifdef YUV_FULL_RANGE
    c -= 128.0 / 255.0;
#else
    y = (y - 16.0 / 255.0) * (255.0 / 219.0);
    c = (c - 128.0 / 255.0) * (255.0 / 224.0);
#endif
#ifdef YUV_BT709
    return vec3(y + 1.5748 * c.y, y - 0.187324 * c.x - 0.468124 * c.y, y + 1.8556 * c.x);
#else
    return vec3(y + 1.402 * c.y, y - 0.344136 * c.x - 0.714136 * c.y, y + 1.772 * c.x);
#endif
}
void main() {
#if defined(YUV_NV12)
    vec4 picture = vec4(Rgb(texture(_MainTex, uv).r, texture(_UVTex1, uv).rg), 1.0);
#elif defined(YUV_I420)
    vec2 c = vec2(texture(_UVTex1, uv).r, texture(_UVTex2, uv).r);
    vec4 picture = vec4(Rgb(texture(_MainTex, uv).r, c), 1.0);
#else
    vec4 picture = texture(_MainTex, uv);
#endif
    fragColor = clamp(picture, 0.0, 1.0) * _Color;
}
)";

// Crowds of a vertex-animated mesh in one instanced draw (docs/vat-format.md):
// each vertex takes its baked position, by its number, from the row of the
// current frame (blended towards the next by _FrameFraction, wrapping at the
// last row; each instance _FramePhase of the rows ahead by its number),
// scaled and turned per instance (headed along the disc by _Heading), placed
// on a disc of diameter
// _MaxDiameter around _OffsetPosition by the instance number (a ring with
// _Hole; lifted off it by up to _Height x _MaxDiameter, most midway across:
// a cloud), then carried by
// the loader node's world placement. Lit by the scene's light with flat
// normals from the screen-space derivatives (the bake carries no normals),
// both faces alike.
const char* const VAT_SHADER = R"(#pass VAT
#default _Color 1 1 1 1
#default _MaxScale 1
#default _Rotation 0 0 0 1
#default _TransformScale 1 1 1 0
#default _TransformRotation 0 0 0 1
#default _BoundsMax 1 1 1 0
#vertex
in vec3 position;
uniform mat4 _MatrixVP;
uniform sampler2D _PositionTex;
uniform int _InstancingNum;
uniform int _Frame;
uniform float _FrameFraction;
uniform float _FramePhase;
uniform float _Heading;
uniform float _MaxScale;
uniform float _MaxDiameter;
uniform float _Height;
uniform float _Hole;
uniform vec4 _Rotation;
uniform vec4 _OffsetPosition;
uniform vec4 _TransformPosition;
uniform vec4 _TransformScale;
uniform vec4 _TransformRotation;
uniform vec4 _BoundsMin;
uniform vec4 _BoundsMax;
out vec3 worldPosition;

vec3 Rotate(vec4 q, vec3 v) {
    vec3 t = 2.0 * cross(q.xyz, v);
    return v + q.w * t + cross(q.xyz, t);
}
// A well-mixed number in [0, 1] per instance.
float Hash(uint i) {
    i = i * 747796405u + 2891336453u;
    i = ((i >> ((i >> 28u) + 4u)) ^ i) * 277803737u;
    i = (i >> 22u) ^ i;
    return float(i) / 4294967295.0;
}
vec3 Baked(int frame, int vertex) {
    ivec2 size = textureSize(_PositionTex, 0);
    int row = ((frame % size.y) + size.y) % size.y;
    vec3 t = texelFetch(_PositionTex, ivec2(vertex % size.x, row), 0).rgb;
    return _BoundsMin.xyz + t * (_BoundsMax.xyz - _BoundsMin.xyz);
}
void main() {
    float i = float(gl_InstanceID);
    float n = float(max(_InstancingNum, 1));
    // Sunflower spacing: even over the disc (or the ring outside a hole of
    // _Hole x the diameter) for any count.
    float hole = clamp(_Hole, 0.0, 0.99);
    float r = 0.5 * _MaxDiameter * sqrt(mix(hole * hole, 1.0, (i + 0.5) / n));
    float a = i * 2.39996323;
    float edge = (2.0 * r / max(_MaxDiameter, 1e-6) - hole) / (1.0 - hole);
    float lift = _Height * _MaxDiameter * Hash(uint(gl_InstanceID) + 31u) *
                 (1.0 - 0.7 * (2.0 * edge - 1.0) * (2.0 * edge - 1.0));
    vec3 place = _OffsetPosition.xyz + vec3(r * cos(a), lift, r * sin(a));
    float scale = _MaxScale * mix(0.75, 1.0, Hash(uint(gl_InstanceID)));
    // Heading 0: a turn of its own; 1: along the disc's circle, nose (+z)
    // towards growing angles.
    float yaw = mix(6.2831853 * Hash(uint(gl_InstanceID) + 7919u), -a, _Heading);
    vec4 turn = vec4(0.0, sin(0.5 * yaw), 0.0, cos(0.5 * yaw));
    // Phase: each instance that share of the animation's rows ahead.
    int rows = textureSize(_PositionTex, 0).y;
    int frame = _Frame + int(_FramePhase * float(rows) * Hash(uint(gl_InstanceID) + 104729u));
    vec3 baked = mix(Baked(frame, gl_VertexID), Baked(frame + 1, gl_VertexID), _FrameFraction);
    vec3 local = place + Rotate(turn, Rotate(_Rotation, baked * scale));
    vec3 world = _TransformPosition.xyz + Rotate(_TransformRotation, _TransformScale.xyz * local);
    worldPosition = world;
    gl_Position = _MatrixVP * vec4(world, 1.0) + 0.0 * vec4(position, 0.0);
}
#fragment
in vec3 worldPosition;
uniform vec4 _Color;
#include Engine/FlatLight
out vec4 fragColor;
#include Engine/Shadow
void main() {
#include Engine/ShadowCaster
    float l = FlatLight(worldPosition) * ShadowTerm(worldPosition);
    fragColor = vec4(_Color.rgb * (_AmbientColor.rgb + _LightColor.rgb * l), _Color.a);
}
)";

// Bloom as a blur pyramid that never works at full resolution: a bright pass
// that also halves the picture, box downsamples, tent upsamples that add each
// level back, a last tent filter at half resolution, and a composite that adds
// one bilinear tap of that result to the full-resolution picture. The last tent
// is the one the composite once ran at full resolution on the half-resolution
// pyramid top; run at half resolution and then magnified bilinearly it gives
// the same glow for a quarter of its texture reads, and in four bilinear taps
// (Tent4) for less than half of the nine's. The upsamples keep the nine: their
// levels add up, and four there move the glow by about 1 of 255 on average.
const char* const BLOOM_SHADER = R"(
in vec2 uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
out vec4 fragColor;

vec3 Box4(vec2 p) {
    vec4 d = _MainTex_TexelSize.xyxy * vec4(-1.0, -1.0, 1.0, 1.0);
    return 0.25 * (texture(_MainTex, p + d.xy).rgb + texture(_MainTex, p + d.zy).rgb +
                   texture(_MainTex, p + d.xw).rgb + texture(_MainTex, p + d.zw).rgb);
}

vec3 Tent9(sampler2D tex, vec2 p, vec2 texel) {
    vec4 d = texel.xyxy * vec4(1.0, 1.0, -1.0, 0.0);
    vec3 s = texture(tex, p - d.xy).rgb;
    s += texture(tex, p - d.wy).rgb * 2.0;
    s += texture(tex, p - d.zy).rgb;
    s += texture(tex, p + d.zw).rgb * 2.0;
    s += texture(tex, p).rgb * 4.0;
    s += texture(tex, p + d.xw).rgb * 2.0;
    s += texture(tex, p + d.zy).rgb;
    s += texture(tex, p + d.wy).rgb * 2.0;
    s += texture(tex, p + d.xy).rgb;
    return s * (1.0 / 16.0);
}

// Nearly Tent9 in four bilinear taps, half the spacing to either side: at a
// spacing of one texel the two are the same ([1 2 1] is the mean of the taps
// half a texel either side), and at the spacings the bloom uses the glow
// differs from Tent9's by at most 2 of 255 on its test picture.
vec3 Tent4(sampler2D tex, vec2 p, vec2 texel) {
    vec4 d = 0.5 * texel.xyxy * vec4(1.0, 1.0, -1.0, -1.0);
    return 0.25 * (texture(tex, p + d.xy).rgb + texture(tex, p + d.zy).rgb +
                   texture(tex, p + d.xw).rgb + texture(tex, p + d.zw).rgb);
}

#pass Prefilter
uniform float _Threshold;
uniform vec3 _Curve;  // threshold - knee, 2 * knee, 0.25 / knee
void main() {
    vec3 c = Box4(uv);
    float br = max(c.r, max(c.g, c.b));
    float rq = clamp(br - _Curve.x, 0.0, _Curve.y);
    rq = _Curve.z * rq * rq;
    c *= max(rq, br - _Threshold) / max(br, 1e-5);
    fragColor = vec4(c, 1.0);
}

#pass Downsample
void main() { fragColor = vec4(Box4(uv), 1.0); }

#pass Upsample
uniform sampler2D _BaseTex;
uniform float _SampleScale;
void main() {
    vec3 c = Tent9(_MainTex, uv, _MainTex_TexelSize.xy * _SampleScale) + texture(_BaseTex, uv).rgb;
    fragColor = vec4(c, 1.0);
}

#pass Final
uniform float _SampleScale;
void main() { fragColor = vec4(Tent4(_MainTex, uv, _MainTex_TexelSize.xy * _SampleScale), 1.0); }

#pass Composite
uniform sampler2D _BloomTex;
uniform float _Intensity;
void main() {
    vec4 base = texture(_MainTex, uv);
    fragColor = vec4(base.rgb + texture(_BloomTex, uv).rgb * _Intensity, base.a);
}
)";

namespace {

// The inputs every full-screen pass may use (shader.h).
const char* const FULLSCREEN_INPUTS_CHUNK = R"(in vec2 uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _Time;
out vec4 fragColor;
)";

// A mesh pass's vertex attributes, as the device's meshes carry them.
const char* const MESH_ATTRIBUTES_CHUNK = R"(in vec3 position;
in vec3 normal;
in vec2 texcoord;
)";

// A hash of a 2D place to [0, 1) without sin(), stable across GPUs (large sin
// arguments lose precision).
const char* const HASH_CHUNK = R"(float hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}
)";

// The scene's light (shader.h).
const char* const LIGHT_CHUNK = R"(uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform vec4 _AmbientColor;
)";

// The light's share on a surface lit by flat normals from the screen-space
// derivatives of its world place (for meshes that carry no normals), both
// faces alike; 0 without a light. Declares the light's uniforms too.
const char* const FLAT_LIGHT_FUNCTION = R"(float FlatLight(vec3 world) {
    vec3 n = normalize(cross(dFdx(world), dFdy(world)));
    return dot(_LightDir.xyz, _LightDir.xyz) > 0.0 ? abs(dot(n, normalize(_LightDir.xyz))) : 0.0;
}
)";

// The top of a caster pass's fragment main() (shader.h): with SHADOW_CASTER
// on, the packed depth and nothing else. Needs Engine/Shadow.
const char* const SHADOW_CASTER_CHUNK = R"(#ifdef SHADOW_CASTER
    fragColor = PackShadowDepth(gl_FragCoord.z);
    return;
#endif
)";

const std::map<std::string, std::string>& Chunks() {
    static const std::map<std::string, std::string> chunks = {
        {"Engine/FullScreenInputs", FULLSCREEN_INPUTS_CHUNK},
        {"Engine/Hash", HASH_CHUNK},
        {"Engine/MeshAttributes", MESH_ATTRIBUTES_CHUNK},
        {"Engine/Light", LIGHT_CHUNK},
        {"Engine/FlatLight", std::string(LIGHT_CHUNK) + FLAT_LIGHT_FUNCTION},
        {"Engine/Shadow", SHADOW_CHUNK},
        {"Engine/ShadowCaster", SHADOW_CASTER_CHUNK},
    };
    return chunks;
}

std::map<std::string, const char*>& Sources() {
    static std::map<std::string, const char*> sources = {
        {"Engine/Copy", COPY_SHADER},
        {"Engine/Unlit", UNLIT_SHADER},
        {"Engine/Lit", LIT_SHADER},
        {"Engine/Bloom", BLOOM_SHADER},
        {"Engine/VAT", VAT_SHADER},
        {"Engine/CameraPicture", CAMERA_PICTURE_SHADER},
        {"Engine/EncoderPlanes", ENCODER_PLANES_SHADER},
    };
    return sources;
}
}  // namespace

const char* ShaderChunk(const std::string& name) {
    auto chunk = Chunks().find(name);
    return chunk == Chunks().end() ? nullptr : chunk->second.c_str();
}

std::vector<std::string> ShaderChunkNames() {
    std::vector<std::string> names;
    for (const auto& [name, _] : Chunks()) names.push_back(name);
    return names;
}

// Only the pointer is stored, so the text must outlive the table, as a string literal does. A
// World that already holds the shader under this name keeps getting that object; the new source is
// used when the shader is next made.
void RegisterBuiltinShader(const std::string& name, const char* source) {
    Sources()[name] = source;
}

// The sorted order comes from the map's keys: with only the engine's own entries it runs from
// "Engine/Bloom" to "Engine/VAT". The names are copied, so later registrations do not show up in a
// returned list.
std::vector<std::string> BuiltinShaderNames() {
    std::vector<std::string> names;
    for (const auto& [name, _] : Sources()) names.push_back(name);
    return names;
}

Shader* BuiltinShader(const std::string& name) {
    static PerWorld<std::map<std::string, Ref<Shader>>> made;
    const auto& sources = Sources();
    auto source = sources.find(name);
    // Checked before made is indexed, because operator[] would leave an empty entry for each
    // unknown name.
    if (source == sources.end()) return nullptr;
    // A reference to the map's own slot, so the assignment below fills the cache. It stays valid
    // if other names are inserted meanwhile, as std::map does not move its elements.
    Ref<Shader>& ref = made.get()[name];
    if (Shader* s = ref.get()) return s;
    // The source is first parsed here and not at registration, so a malformed one throws on first
    // request, with the registered name in the message. The slot is then still unfilled and the
    // next request parses again.
    Shader* s = Shader::FromSource(source->second, name);
    ref = s;
    return s;
}

}  // namespace engine::render
