#pragma once
// `vuruz check SCENE...`: loads and checks scene and template files (a folder:
// its scenes index and every scene it lists), prints each problem as
// `file:line:column: reason` or `file#/json/pointer: reason`.
#include <string>
#include <vector>

namespace vuruz {

struct CheckOptions {
    std::vector<std::string> files;
    std::string root;  // --root, may be empty
};

// Returns the exit code.
int RunCheck(const CheckOptions& options);

}  // namespace vuruz
