// The motion containers' surfaces: diagonal stripes of two colours, lit by the
// scene's light. "_TextureDensity" is the number of stripe pairs per unit of
// the mesh's uv, so a dense target (6.28) shows fine pinstripes and a sparse
// one (0.2) an almost even colour; the stripes drift slowly with _Time.
#pass Density
#default _Color 1 1 1 1
#default _Color2 0 0 0 1
#default _TextureDensity 1
in vec2 uv;
in vec3 worldNormal;
uniform vec4 _Color;
uniform vec4 _Color2;
uniform float _TextureDensity;
uniform vec4 _Time;
uniform vec4 _LightDir;
uniform vec4 _LightColor;
uniform vec4 _AmbientColor;
out vec4 fragColor;

void main() {
    float wave = 0.5 + 0.5 * sin(((uv.x + uv.y) * _TextureDensity + _Time.y * 0.25) * 6.2831853);
    vec3 albedo = mix(_Color.rgb, _Color2.rgb, smoothstep(0.35, 0.65, wave));
    vec3 n = normalize(worldNormal);
    float l = dot(_LightDir.xyz, _LightDir.xyz) > 0.0 ? max(dot(n, normalize(_LightDir.xyz)), 0.0) : 0.0;
    fragColor = vec4(albedo * (_AmbientColor.rgb + _LightColor.rgb * l) + albedo * 0.25, 1.0);
}
