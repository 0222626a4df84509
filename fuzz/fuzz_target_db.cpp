// Compiled target databases, read as `vuruz track --targets` reads them (its
// keys first, as the scene's load reads them, then the whole). The
// input is tried as a whole file, and as the body of one: after a valid header
// and sealed with its checksum, so that the fuzzer reaches the targets' fields
// instead of stopping at the checksum.
#include <cstring>
#include <string>

#include "platform/ar/opencv/target_database_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace engine::ar;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::string error;
    TargetDatabase whole;
    DecodeTargetDatabase(input, {}, whole, error);

    std::string sealed(TARGET_DATABASE_MAGIC, sizeof TARGET_DATABASE_MAGIC);
    const uint32_t version = TARGET_DATABASE_VERSION;
    const uint64_t settings = BuildSettingsHash();
    sealed.append(reinterpret_cast<const char*>(&version), sizeof version);
    sealed.append(reinterpret_cast<const char*>(&settings), sizeof settings);
    sealed += input;
    const uint64_t sum = ContentHash(sealed);
    sealed.append(reinterpret_cast<const char*>(&sum), sizeof sum);
    std::vector<TargetKey> keys;
    DecodeTargetKeys(sealed, keys, error);
    TargetDatabase body;
    if (DecodeTargetDatabase(sealed, {}, body, error)) body.Build();
    return 0;
}
