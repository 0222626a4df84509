// The key names a session may record: SDL's names lowercased, any case.
#include "platform/input/key_names.h"

#include <gtest/gtest.h>

namespace {

TEST(KeyNames, AreTheKeyboardsNamesInAnyCase) {
    // The refused rows mark the edges: function keys run from f1 to f24 without a leading zero,
    // the keypad has single digits only, "left shift" needs its space, and neither an empty name
    // nor two letters name a key.
    const std::pair<const char*, bool> cases[] = {
        {"a", true},          {"Z", true},
        {"7", true},          {"space", true},
        {"Return", true},     {"F1", true},
        {"f24", true},        {"left shift", true},
        {"keypad 9", true},   {"keypad enter", true},
        {"`", true},          {"\\", true},
        {"", false},          {"spcae", false},
        {"f0", false},        {"f25", false},
        {"f01", false},       {"keypad 10", false},
        {"leftshift", false}, {"aa", false},
    };
    for (const auto& [name, known] : cases) EXPECT_EQ(engine::IsKeyName(name), known) << name;
}

}  // namespace
