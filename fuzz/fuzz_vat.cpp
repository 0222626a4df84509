// Vertex animation files, read as the asset library reads an .exr: the input
// is the sidecar's JSON, a line "--exr--", then the EXR's bytes (an input
// without the line is all EXR, beside an empty sidecar). Both are written as
// files of the fuzz root and read back through LoadVatFiles on the recording
// device.
#include <string_view>

#include "fuzz_root.h"
#include "platform/content/problem.h"
#include "platform/content/vat_file.h"
#include "platform/core/world.h"
#include "platform/render/recording/recording_device.h"
#include "platform/services/standard_services.h"

namespace {
constexpr std::string_view SEPARATOR = "\n--exr--\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find(SEPARATOR);
    const std::string_view sidecar = cut == std::string_view::npos ? "" : input.substr(0, cut);
    const std::string_view exr =
        cut == std::string_view::npos ? input : input.substr(cut + SEPARATOR.size());
    fuzzing::WriteInput("fuzz.json", reinterpret_cast<const uint8_t*>(sidecar.data()),
                        sidecar.size());
    const auto path =
        fuzzing::WriteInput("fuzz.exr", reinterpret_cast<const uint8_t*>(exr.data()), exr.size());

    engine::render::RecordingDevice device;
    engine::World world;
    engine::InstallStandardServices(world);
    const engine::Registration deviceLoan = world.context().lend<engine::render::Device>(device);
    try {
        engine::content::LoadVatFiles(path);
    } catch (const engine::content::ContentError&) {
    }
    return 0;
}
