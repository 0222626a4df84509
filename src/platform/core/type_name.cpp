#include "platform/core/type_name.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string Demangle(const char* mangled) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && out ? out.get() : mangled;
    // Drop the engine's namespace: messages read "Ref<Node>", not "Ref<engine::Node>".
    for (size_t p; (p = name.find("engine::")) != std::string::npos;) name.erase(p, 8);
    return name;
}

}  // namespace engine
