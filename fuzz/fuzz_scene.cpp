// Scene and template files, checked as `vuruz check` and the player's loader
// do. A refused file is an answer, not a finding.
#include "fuzz_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::RegisterClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::WriteInput("fuzz.scene.json", data, size);
    fuzzing::CheckScene("fuzz.scene.json");
    return 0;
}
