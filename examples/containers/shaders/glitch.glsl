// The containers' glitch burst: the picture breaks into coarse pixel blocks,
// some bands slide sideways with their colours inverted, and the red and blue
// channels part. "_Noise" (0 to 1) scales it all; at 0 every pixel passes
// unchanged. The pattern changes 20 times a second.
#include Engine/FullScreenInputs

#pass Glitch
#fragment
uniform float _Noise;

#include Engine/Hash

void main() {
    float d = clamp(_Noise, 0.0, 1.0);
    float tick = floor(_Time.y * 20.0);

    // Coarse blocks: the stronger, the bigger (up to 24 pixels).
    vec2 pixels = _MainTex_TexelSize.zw;
    float cell = max(1.0, floor(24.0 * d * d));
    vec2 p = (floor(uv * pixels / cell) + 0.5) * cell / pixels;
    p = mix(uv, p, step(0.001, d));

    // Bands that slide and invert.
    float band = floor(uv.y * 18.0);
    float hit = step(1.0 - 0.5 * d, hash12(vec2(band, tick)));
    p.x = clamp(p.x + (hash12(vec2(band + 7.0, tick)) - 0.5) * 0.3 * hit * d, 0.0, 1.0);

    vec2 split = vec2(0.02 * d, 0.0);
    vec4 base = texture(_MainTex, p);
    vec3 col = vec3(texture(_MainTex, clamp(p + split, 0.0, 1.0)).r, base.g,
                    texture(_MainTex, clamp(p - split, 0.0, 1.0)).b);
    col = mix(col, 1.0 - col, hit * d);
    fragColor = vec4(col, base.a);
}
