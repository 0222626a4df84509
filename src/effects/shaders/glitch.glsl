// Glitch: blocks of the picture jump sideways and the colour channels split
// apart. "_Distortion" (0 to 1) scales both; at 0 every pixel samples its own
// place, so the picture passes unchanged. The pattern changes 12 times a second.
#include Engine/FullScreenInputs

#pass Glitch
#fragment
uniform float _Distortion;

#include Engine/Hash

void main() {
    float d = _Distortion;
    float tick = floor(_Time.y * 12.0);

    // Wide, flat blocks; the share that moves grows with the strength.
    vec2 block = floor(uv * vec2(6.0, 20.0));
    float pick = hash12(block + tick * 7.13);
    float moves = step(1.0 - 0.6 * clamp(d, 0.0, 1.0), pick);
    vec2 offset = vec2((hash12(block + tick * 3.71 + 17.0) - 0.5) * 0.25, 0.0) * moves * d;

    // A fine jitter of whole rows on top.
    float row = hash12(vec2(floor(uv.y * 160.0), tick));
    offset.x += (row - 0.5) * 0.02 * d;

    vec2 p = clamp(uv + offset, 0.0, 1.0);
    vec2 split = vec2(0.015 + 0.03 * moves, 0.0) * d;
    vec4 base = texture(_MainTex, p);
    float r = texture(_MainTex, clamp(p + split, 0.0, 1.0)).r;
    float b = texture(_MainTex, clamp(p - split, 0.0, 1.0)).b;
    fragColor = vec4(r, base.g, b, base.a);
}
