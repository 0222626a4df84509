// Noise: film grain that changes every frame and rolling scan lines. "_Noise"
// (0 to 1) scales both; at 0 the picture passes unchanged. Driven by _Time.
#include Engine/FullScreenInputs

#pass Noise
#fragment
uniform float _Noise;

#include Engine/Hash

void main() {
    vec4 c = texture(_MainTex, uv);
    float t = _Time.y;
    vec2 pixel = floor(uv * _MainTex_TexelSize.zw);

    // Grain: one value per pixel and per thirtieth of a second.
    float grain = hash12(pixel + floor(t * 30.0) * vec2(37.0, 113.0)) - 0.5;

    // Scan lines every four pixel rows, rolling down the screen.
    float scan = 0.5 + 0.5 * sin((pixel.y + t * 40.0) * 1.5707963);

    vec3 col = c.rgb + grain * 0.4 * _Noise;
    col *= 1.0 - 0.35 * _Noise * scan;
    fragColor = vec4(clamp(col, 0.0, 1.0), c.a);
}
