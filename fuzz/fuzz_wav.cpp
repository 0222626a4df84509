// WAV sounds, read from their bytes as the asset library reads them.
#include <span>

#include "platform/core/errors.h"
#include "platform/media/wav_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        engine::ReadWav(std::span<const uint8_t>(data, size), "fuzz.wav");
    } catch (const engine::EngineError&) {
    }
    return 0;
}
