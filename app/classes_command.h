#pragma once
// `vuruz classes [NAME]`: the classes a scene file can name, with their
// fields (type and default value), their handlers for event bindings and a
// summary; as plain text, or as markdown (docs/classes.md is made that way).
#include <string>

namespace vuruz {

struct ClassesOptions {
    std::string name;       // "" for every class
    bool markdown = false;  // --markdown
};

// Returns the exit code.
int RunClasses(const ClassesOptions& options);

}  // namespace vuruz
