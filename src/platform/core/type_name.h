#pragma once
// Readable C++ type names for error messages.
#include <string>
#include <typeinfo>

namespace engine {

std::string Demangle(const char* mangled);

template <class T>
const std::string& TypeName() {
    static const std::string name = Demangle(typeid(T).name());
    return name;
}

}  // namespace engine
