#pragma once
// The classes of the modules a test program links, registered by its main
// before any test builds a World. Each program has its own definition,
// written by cmake/tests.cmake from what the program links, in the order of
// modules::RegisterAllTypes.
namespace engine {
class TypeRegistry;
}

namespace vztest {

void RegisterLinkedTypes(engine::TypeRegistry& types);

}  // namespace vztest
