// Timeline files, read as a scene's director names them: the input is the
// timeline, a fixed scene holds the director, and the scene is checked as
// `vuruz check` does. A refused file is an answer, not a finding.
#include <fstream>

#include "fuzz_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::RegisterClasses();
    std::ofstream(fuzzing::FuzzRoot() / "timeline_host.scene.json")
        << R"({"nodes": [{"name": "Stage", "components": [{"class": "PlayableDirector",
             "fields": {"playableAsset": {"asset": "fuzz.timeline.json"}}}]}]})";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::WriteInput("fuzz.timeline.json", data, size);
    fuzzing::CheckScene("timeline_host.scene.json");
    return 0;
}
