// Session files, read as the replay reads them before it starts.
#include <string>

#include "platform/ar/replay/session_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        engine::ar::ParseSession(std::string(reinterpret_cast<const char*>(data), size),
                                 "fuzz.json");
    } catch (const engine::ar::SessionError&) {
    }
    return 0;
}
