// The slope's transition glitch: blocks of the picture jump sideways, the
// colour channels split, and film grain and rolling scan lines lie over it.
// "_Noise" (0 to 1) scales everything; at 0 every pixel passes unchanged. The
// pattern changes 15 times a second.
#include Engine/FullScreenInputs

#pass Glitch
#fragment
uniform float _Noise;

#include Engine/Hash

void main() {
    float d = clamp(_Noise, 0.0, 1.0);
    float tick = floor(_Time.y * 15.0);

    // Wide flat blocks; the share that moves grows with the strength.
    vec2 block = floor(uv * vec2(5.0, 24.0));
    float moves = step(1.0 - 0.45 * d, hash12(block + tick * 7.13));
    vec2 offset = vec2((hash12(block + tick * 3.71 + 17.0) - 0.5) * 0.2, 0.0) * moves * d;
    offset.x += (hash12(vec2(floor(uv.y * 200.0), tick)) - 0.5) * 0.03 * d;

    vec2 p = clamp(uv + offset, 0.0, 1.0);
    vec2 split = vec2(0.008 + 0.025 * moves, 0.0) * d;
    vec4 base = texture(_MainTex, p);
    vec3 col = vec3(texture(_MainTex, clamp(p + split, 0.0, 1.0)).r, base.g,
                    texture(_MainTex, clamp(p - split, 0.0, 1.0)).b);

    // Grain and scan lines.
    vec2 pixel = floor(uv * _MainTex_TexelSize.zw);
    col += (hash12(pixel + tick * vec2(37.0, 113.0)) - 0.5) * 0.25 * d;
    col *= 1.0 - 0.25 * d * (0.5 + 0.5 * sin((pixel.y + _Time.y * 60.0) * 1.5707963));
    fragColor = vec4(clamp(col, 0.0, 1.0), base.a);
}
