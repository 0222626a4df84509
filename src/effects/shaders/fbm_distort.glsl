// fBM distortion: the picture's coordinates are offset by fractal Brownian
// motion (five octaves of value noise) drifting with _Time. "_Distortion"
// (0 to 1) scales the offset; at 0 the picture passes unchanged.
#include Engine/FullScreenInputs

#pass FBMDistort
#fragment
uniform float _Distortion;

#include Engine/Hash

float valueNoise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    float a = hash12(i);
    float b = hash12(i + vec2(1.0, 0.0));
    float c = hash12(i + vec2(0.0, 1.0));
    float d = hash12(i + vec2(1.0, 1.0));
    return mix(mix(a, b, u.x), mix(c, d, u.x), u.y);
}

float fbm(vec2 p) {
    float sum = 0.0;
    float amplitude = 0.5;
    for (int i = 0; i < 5; ++i) {
        sum += amplitude * valueNoise(p);
        p = p * 2.03 + vec2(1.7, 9.2);
        amplitude *= 0.5;
    }
    return sum;  // about 0 to 1
}

void main() {
    vec2 q = uv * 4.0 + vec2(0.0, _Time.y * 0.4);
    vec2 offset = vec2(fbm(q), fbm(q + vec2(5.2, 1.3))) - 0.5;
    vec2 p = clamp(uv + offset * 0.12 * _Distortion, 0.0, 1.0);
    fragColor = texture(_MainTex, p);
}
