/*
 * Passes enabled changes and routine calls on to the World that carries them out. Routines are
 * started under their behaviour, so StopAllCoroutines can find them by its id.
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

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
    // The empty handle returned here is one that StopCoroutine ignores.
    if (isDestroyed()) return {};
    return world()->routines().Start(this, std::move(routine));
}

void Behaviour::StopCoroutine(RoutineHandle handle) {
    if (handle) world()->routines().Stop(handle);
}

void Behaviour::StopAllCoroutines() {
    world()->routines().StopOwner(id());
}

}  // namespace engine
