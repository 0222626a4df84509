/*
 * Returns the live material or throws. IsEmpty() is asked only after get() gave null, so a
 * reference that is not empty at that point means a destroyed material, and the message says so.
 */
#include "effects/effect_material.h"

#include "platform/render/material.h"

engine::Material* RequireMaterial(const engine::Ref<engine::Material>& material,
                                  const engine::Behaviour& owner, const char* field) {
    if (engine::Material* m = material.get()) return m;
    const std::string where = std::string(owner.ClassName()) + " on '" + owner.node()->Path() + "'";
    throw engine::MissingReferenceError(
        where + ": its " + field + (material.IsEmpty() ? " is not set" : " has been destroyed"));
}
