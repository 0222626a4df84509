// Vertex animation files, read as the asset library reads an .exr. An input
// with the line "--exr--" is the sidecar's JSON, that line, then the EXR's
// bytes. An input without it is all EXR, and the sidecar is made to match
// its header (the size of its data window, when the header can be scanned),
// so that mutations of the image get past the size check and reach the
// chunk checks and OpenEXR's decoder. Both are written as files of the fuzz
// root and read back through LoadVatFiles on the recording device. The
// examples' EXRs (made by tools/make_vat) are the seeds; scripts/fuzz adds
// them.
#include <string>
#include <string_view>

#include "fuzz_root.h"
#include "platform/content/exr_header.h"
#include "platform/content/problem.h"
#include "platform/content/vat_file.h"
#include "platform/core/world.h"
#include "platform/render/recording/recording_device.h"
#include "platform/services/standard_services.h"

namespace {

constexpr std::string_view SEPARATOR = "\n--exr--\n";

// A sidecar of the header's size, or "" when the header does not scan.
std::string MatchingSidecar(std::string_view exr) {
    engine::content::ExrLayout layout;
    std::string error;
    if (!engine::content::ScanExrHeader(exr, layout, error)) return "";
    return "{\"frameCount\": " + std::to_string(layout.height) +
           ", \"vertexCount\": " + std::to_string(layout.width) +
           ", \"boundsMin\": [0, 0, 0], \"boundsMax\": [1, 1, 1]}";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find(SEPARATOR);
    const std::string_view exr =
        cut == std::string_view::npos ? input : input.substr(cut + SEPARATOR.size());
    const std::string sidecar =
        cut == std::string_view::npos ? MatchingSidecar(exr) : std::string(input.substr(0, cut));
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
