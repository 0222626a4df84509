/*
 * Play looks up a named frame range, writes its numbers and the time offset into a property map,
 * and copies that map to the renderer's material. There is no per-frame work here, and nothing
 * resets the playing flag once it is set.
 */
#include "platform/anim/mesh_animator.h"

#include "platform/core/required.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

void MeshAnimationRange::Describe(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("startFrame", startFrame);
    v.Field("endFrame", endFrame);
    v.Field("frameCount", frameCount);
}

void MeshAnimator::Play(const std::string& name, float offsetSeconds) {
    const MeshAnimationRange* range = nullptr;
    std::string names;
    for (const MeshAnimationRange& r : animations) {
        if (r.name == name) {
            range = &r;
            break;
        }
        // Collects the names passed over, for the error message; after a full search without a
        // match it lists them all.
        names += (names.empty() ? "" : ", ") + r.name;
    }
    if (!range)
        throw OutOfRangeError("MeshAnimator.Play: no animation '" + name + "' (it has " +
                              (names.empty() ? std::string("none") : names) + ")");
    // The range, the renderer and its material are all fetched before the first write, so a
    // failure in these steps leaves the previous properties and name in place.
    auto* renderer = Required(GetComponent<MeshRenderer>(), node(), "MeshRenderer");
    Material* material = renderer->material();

    _properties["_OffsetSeconds"] = offsetSeconds;
    _properties["_StartFrame"] = static_cast<float>(range->startFrame);
    _properties["_EndFrame"] = static_cast<float>(range->endFrame);
    _properties["_FrameCount"] = static_cast<float>(range->frameCount);
    // Sends the whole set on each call, including values that have not changed.
    for (const auto& [property, value] : _properties) material->SetFloat(property, value);
    _current = range->name;
    _isPlaying = true;
}

void MeshAnimator::Describe(FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("animations", animations);
}

}  // namespace engine
