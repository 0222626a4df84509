// PNG and JPEG pictures, read as the asset library reads textures.
#include "fuzz_root.h"
#include "platform/content/image_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzzing::WriteInput("fuzz.png", data, size);
    engine::Image image;
    std::string error;
    engine::content::ReadImageFile(path, image, error);
    return 0;
}
