#pragma once
// Draws `instancingNum` copies of one mesh in a single indirect instanced draw
// per shown frame; the material's shader places and animates every copy from
// a vertex animation texture and the properties written here.
//
// Before the first frame it writes the fixed properties ("_InstancingNum",
// "_MinPosition", "_MaxScale", "_MaxDiameter", "_TextureWidth",
// "_PositionTex") and builds the argument record once (index count of submesh
// 0, or 0 without a mesh; `instancingNum`; then zeros). Every shown frame it
// advances its own time, writes "_ParticleTime", "_Rotation",
// "_OffsetPosition", "_Frame" and the node's world placement
// ("_TransformPosition", "_TransformScale", "_TransformRotation"), in that
// order, on the shared material, and submits the draw with fixed culling
// bounds: 100 x 100 x 100 around the world origin, whatever the node's place.
// Hidden, it writes and draws nothing and its time stands still. Without a
// mesh the properties are still written, and the draw ends the frame's step
// with the engine's error (one per shown frame): nothing is drawn. A scene
// file whose `VATTexture` was baked for another vertex count than
// `instancingMesh` has is refused when it loads.
#include "platform/core/authored_check.h"
#include "platform/core/engine.h"

namespace engine {
class ComputeBuffer;
class Material;
class Mesh;
class RenderTexture;
class Texture;
}  // namespace engine

class VATLoader : public engine::Behaviour, public engine::AuthoredCheck {
    VZ_BEHAVIOUR(VATLoader)
  public:
    static constexpr float BOUNDS_SIZE = 100.0f;
    static constexpr int ARGS_COUNT = 5;

    int layer = 0;
    int instancingNum = 0;
    engine::Ref<engine::Mesh> instancingMesh;
    engine::Ref<engine::Material> instancingMat;
    glm::vec3 fixedRot{0.0f};
    glm::vec3 offsetPos{0.0f};
    glm::vec3 minPos{0.0f};
    float maxScale = 0.0f;
    float maxDiameter = 0.0f;
    engine::Ref<engine::Texture> VATTexture;
    bool drawShadow = true;

    // The animation frame handed to the shader on the next shown frame.
    int frame = 0;

    // Each change is logged ("VATLoader 'Node/Path': shown" / "... hidden"),
    // so a run's log tells when the crowd was on screen.
    void show();
    void hide();
    bool isShown() const { return _isShow; }
    float time() const { return _time; }
    void setTexture(engine::Texture* texture);
    void setTexture(engine::RenderTexture* texture);
    void setIndexTexture(engine::Texture* texture);
    void setIndexTexture(engine::RenderTexture* texture);

    // The argument record as built before the first frame, and its GPU copy.
    const uint32_t* args() const { return _args; }
    engine::ComputeBuffer* argsBuffer() const;

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void Describe(engine::FieldVisitor& v) override;
    std::vector<engine::AuthoredFieldProblem> CheckAuthored() const override;

  private:
    bool _isShow = false;
    float _time = 0.0f;
    glm::vec4 _fixedRot{0.0f};  // (x, y, z, w)
    uint32_t _args[ARGS_COUNT] = {0, 0, 0, 0, 0};
    engine::Ref<engine::ComputeBuffer> _argsBuffer;
};
