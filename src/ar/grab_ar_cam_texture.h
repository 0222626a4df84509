#pragma once
// Puts the live camera picture, as the AR session draws it on its background
// plane, on the two half spheres below this node: once the splash screen is
// over and the plane's "_MainTex" holds a picture, the plane's three camera
// textures and its shader keywords are copied onto the half spheres' own
// materials, once. The half spheres then show what the session uploads into
// those textures.
#include "platform/core/engine.h"
#include "platform/render/fwd.h"

class GrabARCamTexture : public engine::Behaviour {
    VZ_BEHAVIOUR(GrabARCamTexture)
  public:
    void Update() override;

  private:
    engine::Ref<engine::Node> _backgroundPlane;
    engine::Ref<engine::Texture> _camTexture;
    engine::Ref<engine::Texture> _uv1Texture;
    engine::Ref<engine::Texture> _uv2Texture;
    engine::Ref<engine::Material> _material;
    engine::Ref<engine::Material> _semiLeftMaterial;
    engine::Ref<engine::Material> _semiRightMaterial;
};
