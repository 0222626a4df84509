#pragma once
// A custom timeline clip as the timeline asset holds it: a class registered by
// name in the class table (core/type_registry.h), with its authored fields and
// exposed references, that makes the clip's run-time behaviour for each
// director:
//
//     class FlashClip : public engine::TimelineClipAsset {
//         VZ_TIMELINE_CLIP(FlashClip)
//         ...
//     };
//     types.Register<FlashClip>("FlashClip", "Flashes ...");  // in register_types.cpp
#include <memory>
#include <vector>

#include "platform/core/field_list.h"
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

// The authored fields of `clip` (its Describe) as a flat list.
std::vector<FieldEntry> CollectFields(TimelineClipAsset& clip);

}  // namespace engine

#define VZ_TIMELINE_CLIP(Class)              \
  public:                                    \
    const char* ClassName() const override { \
        return #Class;                       \
    }
