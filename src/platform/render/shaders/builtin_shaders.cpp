#include "platform/render/shaders/builtin_shaders.h"

#include <map>

#include "platform/core/engine.h"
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

const char* const MESH_VERTEX = R"(
in vec3 position;
in vec3 normal;
in vec2 texcoord;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
out vec2 uv;
out vec3 worldNormal;
out vec3 worldPosition;
void main() {
    vec4 world = _ObjectToWorld * vec4(position, 1.0);
    worldPosition = world.xyz;
    worldNormal = mat3(_ObjectToWorld) * normal;
    uv = texcoord;
    gl_Position = _MatrixVP * world;
}
)";

const char* const COPY_SHADER = R"(#pass Copy
in vec2 uv;
uniform sampler2D _MainTex;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv); }
)";

const char* const UNLIT_SHADER = R"(#pass Unlit
#default _Color 1 1 1 1
in vec2 uv;
uniform sampler2D _MainTex;
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = texture(_MainTex, uv) * _Color; }
)";

const char* const LIT_SHADER = R"(#pass Lit
#default _Color 1 1 1 1
in vec2 uv;
in vec3 worldNormal;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform vec4 _AmbientColor;
out vec4 fragColor;
void main() {
    vec3 n = normalize(worldNormal);
    float l = dot(_LightDir.xyz, _LightDir.xyz) > 0.0 ? max(dot(n, normalize(_LightDir.xyz)), 0.0) : 0.0;
    vec4 albedo = texture(_MainTex, uv) * _Color;
    fragColor = vec4(albedo.rgb * (_AmbientColor.rgb + _LightColor.rgb * l), albedo.a);
}
)";

// Bloom as a blur pyramid: a bright pass that also halves the picture, box
// downsamples, tent upsamples that add each level back, and a composite that
// adds the result to the source.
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

#pass Composite
uniform sampler2D _BloomTex;
uniform vec4 _BloomTex_TexelSize;
uniform float _SampleScale;
uniform float _Intensity;
void main() {
    vec4 base = texture(_MainTex, uv);
    vec3 bloom = Tent9(_BloomTex, uv, _BloomTex_TexelSize.xy * _SampleScale);
    fragColor = vec4(base.rgb + bloom * _Intensity, base.a);
}
)";

namespace {
std::map<std::string, const char*>& Sources() {
    static std::map<std::string, const char*> sources = {
        {"Engine/Copy", COPY_SHADER},
        {"Engine/Unlit", UNLIT_SHADER},
        {"Engine/Lit", LIT_SHADER},
        {"Engine/Bloom", BLOOM_SHADER},
    };
    return sources;
}
}  // namespace

void RegisterBuiltinShader(const std::string& name, const char* source) {
    Sources()[name] = source;
}

std::vector<std::string> BuiltinShaderNames() {
    std::vector<std::string> names;
    for (const auto& [name, _] : Sources()) names.push_back(name);
    return names;
}

Shader* BuiltinShader(const std::string& name) {
    static PerWorld<std::map<std::string, Ref<Shader>>> made;
    const auto& sources = Sources();
    auto source = sources.find(name);
    if (source == sources.end()) return nullptr;
    Ref<Shader>& ref = made.get()[name];
    if (Shader* s = ref.get()) return s;
    Shader* s = Shader::FromSource(source->second, name);
    ref = s;
    return s;
}

}  // namespace engine::render
