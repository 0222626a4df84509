// The test programs' main: the type registry is filled with every module's
// classes before any test builds a World, as the player fills it.
#include <gtest/gtest.h>

#include "modules/register_all_types.h"
#include "platform/core/type_registry.h"

int main(int argc, char** argv) {
    modules::RegisterAllTypes(engine::TypeRegistry::Get());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
