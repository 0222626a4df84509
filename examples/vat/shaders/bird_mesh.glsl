// One bird of the baked flap, played by its MeshAnimator: the frame range
// (_StartFrame, _EndFrame, _FrameCount) at 30 frames a second from the
// engine's time plus _OffsetSeconds, each vertex at its baked position (by
// its number) in the box _BoundsMin to _BoundsMax. Flat normals, both faces
// lit alike, as the crowd's shader.
#pass Bird
#default _Color 1 1 1 1
#default _BoundsMax 1 1 1 0
#default _FrameCount 1
#vertex
in vec3 position;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
uniform vec4 _Time;
uniform sampler2D _PositionTex;
uniform float _OffsetSeconds;
uniform float _StartFrame;
uniform float _EndFrame;
uniform float _FrameCount;
uniform vec4 _BoundsMin;
uniform vec4 _BoundsMax;
out vec3 worldPosition;
void main() {
    float count = max(min(_FrameCount, _EndFrame - _StartFrame + 1.0), 1.0);
    int frame = int(_StartFrame + mod(floor((_Time.y + _OffsetSeconds) * 30.0), count));
    ivec2 size = textureSize(_PositionTex, 0);
    vec3 t = texelFetch(_PositionTex, ivec2(gl_VertexID % size.x, frame % size.y), 0).rgb;
    vec3 baked = _BoundsMin.xyz + t * (_BoundsMax.xyz - _BoundsMin.xyz);
    vec4 world = _ObjectToWorld * vec4(baked, 1.0);
    worldPosition = world.xyz;
    gl_Position = _MatrixVP * world + 0.0 * vec4(position, 0.0);
}
#fragment
in vec3 worldPosition;
uniform vec4 _Color;
#include Engine/FlatLight
out vec4 fragColor;
void main() {
    float l = FlatLight(worldPosition);
    fragColor = vec4(_Color.rgb * (_AmbientColor.rgb + _LightColor.rgb * l), _Color.a);
}
