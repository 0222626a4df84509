/*
 * Stores a behaviour's enabled flag and, when it changes on a live behaviour in a World, refreshes
 * it there.
 */
#include "platform/core/behaviour.h"

#include "platform/core/world.h"

namespace engine {

void Behaviour::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (World* w = world(); w && !isDestroyed()) w->Refresh(this);
}

void Behaviour::OnRenderImage(Texture*, RenderTexture*) {}

}  // namespace engine
