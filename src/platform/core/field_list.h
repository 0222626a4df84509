#pragma once
// The described fields of a behaviour (or a described struct) as a flat list.
#include <string>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/fwd.h"

namespace engine {

struct FieldEntry {
    std::string name;
    const FieldType* type;
    void* member;
};

std::vector<FieldEntry> CollectFields(Behaviour& b);
std::vector<FieldEntry> CollectStructFields(const FieldType& type, void* value);

// Copies one field value; Refs found in `remap` are redirected (cloning).
using RemapFn = ObjectId (*)(const void* context, ObjectId id);
void CopyFieldValue(const FieldType& type, void* dst, const void* src, RemapFn remap,
                    const void* context);

}  // namespace engine
