#pragma once
// A custom timeline clip as the timeline asset holds it: a class registered by
// name (timeline_clip_registry.h), with its authored fields and exposed
// references, that makes the clip's run-time behaviour for each director.
#include <memory>

#include "platform/core/fields.h"
#include "platform/timeline/exposed_reference.h"
#include "platform/timeline/timeline_clip_behaviour.h"

namespace engine {

class TimelineClipAsset {
  public:
    virtual ~TimelineClipAsset() = default;
    // The class name timeline files write; VZ_TIMELINE_CLIP defines it.
    virtual const char* ClassName() const = 0;
    // Authored settings: plain values and assets, as described fields.
    virtual void Describe(FieldVisitor&) {}
    // Scene objects, by key of the director's reference table.
    virtual void DescribeExposed(ExposedVisitor&) {}
    // Called when a director builds the timeline; `table` resolves the keys.
    virtual std::unique_ptr<TimelineClipBehaviour> CreateBehaviour(
        const ExposedReferenceResolver& table) const = 0;
};

}  // namespace engine
