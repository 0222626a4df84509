#pragma once
// What a content file can write for each registered class: its described
// fields with the values of a freshly made object, and for a behaviour its
// public handlers for event bindings, for a timeline clip its exposed
// references. Read from real instances, so it never drifts from the code.
#include <string>
#include <vector>

#include "platform/core/type_registry.h"

namespace vuruz {

struct FieldReference {
    std::string name;
    std::string type;          // "float", "Ref<Node>", "list<Ref<Fx>>"
    std::string defaultValue;  // as a scene file writes it: 0.4, "#303030", null
};

struct HandlerReference {
    std::string name;
    bool takesInt = false;
};

struct ExposedEntry {
    std::string name;
    std::string type;  // the class of object the director's table holds for it
};

struct ClassReference {
    std::string name;
    engine::ClassKind kind = engine::ClassKind::Behaviour;
    std::string summary;  // "" when the class has none
    std::vector<FieldReference> fields;
    std::vector<HandlerReference> handlers;  // behaviours
    std::vector<ExposedEntry> exposed;       // timeline clips
    std::string error;                       // why a fresh component could not be made, else ""
};

// Every class of the TypeRegistry, by name, of every kind. A World must be
// current, with a render device for the components that make device objects.
std::vector<ClassReference> DescribeRegisteredClasses();

}  // namespace vuruz
