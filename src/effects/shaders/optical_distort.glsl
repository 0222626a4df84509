// Optical distortion, two passes.
// Pass 0 draws a radial mask: "amt" is its height at the centre and
// "inputScale" its reach (2 to 7 as the strength goes from 0 to 1, so the lens
// widens as it strengthens). The mask is stored in every channel.
// Pass 1 warps the picture inside the mask, like a lens that magnifies the
// centre and splits colours at its rim, and blends in "_PrevTex", the input of
// the previous run, as a ghost. Where the mask is 0 the pixel is the source's
// own, so at "amt" 0 the picture passes unchanged.
in vec2 uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _Time;
out vec4 fragColor;

#pass Mask
#fragment
uniform float amt;
uniform float inputScale;

void main() {
    vec2 aspect = vec2(_MainTex_TexelSize.z / max(_MainTex_TexelSize.w, 1.0), 1.0);
    float r = length((uv - 0.5) * aspect) * 2.0;
    float reach = max(abs(0.15 * inputScale), 1e-3);
    float m = clamp(amt, 0.0, 1.0) * (1.0 - smoothstep(0.0, 1.0, r / reach));
    fragColor = vec4(m, m, m, 1.0);
}

#pass Picture
#fragment
uniform float amt;
uniform sampler2D _PrevTex;
uniform sampler2D _MaskTex;

void main() {
    float m = texture(_MaskTex, uv).r;
    vec2 c = uv - 0.5;
    float pull = 0.35 * m;
    vec2 w = clamp(0.5 + c * (1.0 - pull), 0.0, 1.0);
    vec2 fringe = c * 0.04 * m * clamp(amt, 0.0, 1.0);
    vec4 lens;
    lens.r = texture(_MainTex, clamp(w + fringe, 0.0, 1.0)).r;
    lens.g = texture(_MainTex, w).g;
    lens.b = texture(_MainTex, clamp(w - fringe, 0.0, 1.0)).b;
    lens.a = texture(_MainTex, w).a;
    vec4 ghost = texture(_PrevTex, w);
    lens = mix(lens, ghost, 0.35 * m);
    fragColor = mix(texture(_MainTex, uv), lens, m);
}
