#pragma once
// On the camera's node: sends the camera picture through the effects of
// `fxStack` that are on, in list order, at every camera image pass. With none
// on (or before its Start has made the working images) the pass is one plain
// copy and the working images are left alone. Entries that test false (empty,
// or an effect destroyed since) count as off.
#include "effects/fx.h"

class PostFxStack : public engine::Behaviour {
    VZ_BEHAVIOUR(PostFxStack)
public:
    PostFxStack() { _wantsImagePass = true; }

    engine::CheckedList<engine::Ref<Fx>> fxStack;

    void Start() override;
    void OnRenderImage(engine::Texture* source, engine::RenderTexture* destination) override;
    void Describe(engine::FieldVisitor& v) override;

protected:
    engine::Ref<engine::RenderTexture> tempTexture1;
    engine::Ref<engine::RenderTexture> tempTexture2;
};
