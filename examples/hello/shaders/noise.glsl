// Noise: film grain that changes every frame and rolling scan lines. "_Noise"
// (0 to 1) scales both; at 0 the picture passes unchanged. Driven by _Time.
in vec2 uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _Time;
out vec4 fragColor;

#pass Noise
#fragment
uniform float _Noise;

float hash12(vec2 p) {
    vec3 p3 = fract(vec3(p.xyx) * 0.1031);
    p3 += dot(p3, p3.yzx + 33.33);
    return fract((p3.x + p3.y) * p3.z);
}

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
