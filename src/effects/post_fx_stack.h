#pragma once
// On the camera's node: sends the camera picture through the effects of
// `fxStack` that are on, in list order, at every camera image pass. With none
// on (or before its Start has made the working images) the pass is one plain
// copy and the working images are left alone.
//
// The stack looks for the first entry that is on. When that effect has been
// destroyed, the pass is one plain copy and nothing else is applied; destroyed
// entries further down are skipped. A destroyed effect's switch is the one the
// stack saw at its last pass; one it never saw counts as on, so a first entry
// destroyed before any pass makes the pass a plain copy too. Empty entries
// count as off.
#include <utility>
#include <vector>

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

  private:
    // The switch of each listed effect as of the last pass, by object id: once
    // an effect is destroyed its Ref no longer reaches it.
    std::vector<std::pair<engine::ObjectId, bool>> _seenOn;
    // Whether the first entry that is on has been destroyed; refreshes `_seenOn`.
    bool FirstOnIsDestroyed();
};
