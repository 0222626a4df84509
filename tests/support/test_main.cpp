// The test programs' main: the type registry is filled with the classes of the
// modules the program links before any test builds a World, as the player
// fills it with every module's.
#include <gtest/gtest.h>

#include "platform/core/type_registry.h"
#include "support/linked_types.h"

int main(int argc, char** argv) {
    vztest::RegisterLinkedTypes(engine::TypeRegistry::Get());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
