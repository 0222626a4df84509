/*
 * Lists a custom clip's authored fields by wrapping its Describe as a struct type for the general
 * field collector.
 */
#include "platform/timeline/timeline_clip_asset.h"

namespace engine {

std::vector<FieldEntry> CollectFields(TimelineClipAsset& clip) {
    FieldType describe;
    describe.kind = FieldKind::Struct;
    describe.describe = [](void* p, FieldVisitor& v) {
        static_cast<TimelineClipAsset*>(p)->Describe(v);
    };
    return CollectStructFields(describe, &clip);
}

}  // namespace engine
