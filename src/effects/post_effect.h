#pragma once
// A camera image pass through one authored material: the camera picture is
// copied into the destination through all of the material's passes. Unlike
// the Fx family it has no switch or strength and makes no render targets.
#include "platform/core/engine.h"

namespace engine {
class Material;
}

class PostEffect : public engine::Behaviour {
    VZ_BEHAVIOUR(PostEffect)
  public:
    PostEffect() { _wantsImagePass = true; }

    void OnRenderImage(engine::Texture* source, engine::RenderTexture* dest) override;
    void Describe(engine::FieldVisitor& v) override;

  private:
    engine::Ref<engine::Material> _material;
};
