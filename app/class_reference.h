#pragma once
// What a scene file can write for each registered class: its described fields
// with the values of a freshly made component, and its public handlers for
// event bindings. Read from real instances, so it never drifts from the code.
#include <string>
#include <vector>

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

struct ClassReference {
    std::string name;
    std::string summary;  // "" when the class has none
    std::vector<FieldReference> fields;
    std::vector<HandlerReference> handlers;
    std::string error;  // why a fresh component could not be made, else ""
};

// Every class of the TypeRegistry, by name. A World must be current, with a
// render device for the components that make device objects.
std::vector<ClassReference> DescribeRegisteredClasses();

}  // namespace vuruz
