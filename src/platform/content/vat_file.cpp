#include "platform/content/vat_file.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/content/exr_header.h"
#include "platform/content/problem.h"
#include "platform/content/whole_file.h"
#include "platform/core/content_limits.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"

namespace engine::content {

namespace {

const char* const CHANNELS[4] = {"R", "G", "B", "A"};

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& reason) {
    throw ContentError({Problem{file.string(), 0, 0, "", reason}});
}

// Slices of `image` for every channel, for a data window starting at `origin`.
Imf::FrameBuffer Slices(FloatImage& image, const Imath::V2i& origin) {
    Imf::FrameBuffer frame;
    const size_t xStride = sizeof(float) * 4, yStride = xStride * size_t(image.width);
    char* base = reinterpret_cast<char*>(image.rgba.data()) -
                 ptrdiff_t(origin.x) * ptrdiff_t(xStride) -
                 ptrdiff_t(origin.y) * ptrdiff_t(yStride);
    for (int c = 0; c < 4; ++c)
        frame.insert(CHANNELS[c], Imf::Slice(Imf::FLOAT, base + c * sizeof(float), xStride, yStride,
                                             1, 1, c == 3 ? 1.0 : 0.0));
    return frame;
}

// The most an image of the sidecar's size can take: its header, and its
// texels stored raw (OpenEXR keeps a block raw when compression does not
// pay), with a block's line number, size and table entry on every line.
constexpr uint64_t MAX_EXR_HEADER_BYTES = 64 << 10;
uint64_t MaxExrBytes(const VatInfo& info) {
    return MAX_EXR_HEADER_BYTES + 16 * uint64_t(info.vertexCount) * uint64_t(info.frameCount) +
           16 * uint64_t(info.frameCount);
}

// The image's size from its header, read before OpenEXR sees the file and
// compared with the sidecar's: nothing is allocated for a size the sidecar
// does not give, nor for a file longer than such an image can be.
void CheckExrLayout(const std::filesystem::path& exr, const VatInfo& info) {
    std::error_code ec;
    const uint64_t bytes = std::filesystem::file_size(exr, ec);
    if (ec) Fail(exr, "cannot read: " + ec.message());
    if (bytes > MaxExrBytes(info))
        Fail(exr, std::to_string(bytes) + " bytes is more than an image of " +
                      std::to_string(info.vertexCount) + " x " + std::to_string(info.frameCount) +
                      " texels can take");
    std::string data(size_t(bytes), '\0');
    std::ifstream in(exr, std::ios::binary);
    if (!in.read(data.data(), std::streamsize(bytes))) Fail(exr, "cannot read the file");
    ExrLayout layout;
    std::string error;
    if (!ScanExrHeader(data, layout, error)) Fail(exr, "not a readable OpenEXR image: " + error);
    if (layout.headerBytes > MAX_EXR_HEADER_BYTES)
        Fail(exr, "a header of " + std::to_string(layout.headerBytes) + " bytes (at most " +
                      std::to_string(MAX_EXR_HEADER_BYTES) + ")");
    if (layout.width != info.vertexCount || layout.height != info.frameCount)
        Fail(exr, "the image is " + std::to_string(layout.width) + "x" +
                      std::to_string(layout.height) + " texels, but its sidecar says " +
                      std::to_string(info.vertexCount) + " vertices x " +
                      std::to_string(info.frameCount) + " frames");
}

nlohmann::json Vec(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

VatInfo ReadSidecar(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path))
        Fail(path, "the sidecar is missing (it goes beside the EXR, with the same name)");
    // Through the content's file reader: a sidecar past the file size limit is
    // refused before it is read.
    std::string text, error;
    if (!ReadTextFile(path, text, error)) Fail(path, error);
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        Fail(path, std::string("not JSON: ") + e.what());
    }
    VatInfo info;
    try {
        info.frameCount = j.at("frameCount").get<int>();
        info.vertexCount = j.at("vertexCount").get<int>();
        info.fps = j.value("fps", 30.0f);
        const auto lo = j.at("boundsMin").get<std::vector<float>>();
        const auto hi = j.at("boundsMax").get<std::vector<float>>();
        if (lo.size() != 3 || hi.size() != 3) Fail(path, "boundsMin and boundsMax take 3 numbers");
        info.boundsMin = {lo[0], lo[1], lo[2]};
        info.boundsMax = {hi[0], hi[1], hi[2]};
        if (j.contains("indices")) info.indices = j.at("indices").get<std::vector<uint32_t>>();
    } catch (const nlohmann::json::exception& e) {
        Fail(path, e.what());
    }
    if (info.frameCount <= 0)
        Fail(path, "frameCount is " + std::to_string(info.frameCount) +
                       ": an animation needs at least one frame");
    // One texel a vertex and a row a frame: held to a mesh's vertices and a
    // picture's texels, so that the texture asked for can be made.
    if (uint64_t(std::max(info.vertexCount, 0)) > limits::MAX_MESH_VERTICES ||
        uint64_t(std::max(info.vertexCount, 0)) * uint64_t(std::max(info.frameCount, 0)) >
            limits::MAX_PICTURE_PIXELS)
        Fail(path, std::to_string(info.vertexCount) + " vertices x " +
                       std::to_string(info.frameCount) + " frames: an animation holds at most " +
                       std::to_string(limits::MAX_MESH_VERTICES) + " vertices and " +
                       std::to_string(limits::MAX_PICTURE_PIXELS) + " texels");
    if (info.vertexCount <= 0)
        Fail(path, "vertexCount is " + std::to_string(info.vertexCount) +
                       ": an animation needs at least one vertex");
    if (!(info.fps > 0.0f)) Fail(path, "fps must be above 0");
    if (info.indices.size() % 3 != 0)
        Fail(path, std::to_string(info.indices.size()) + " indices are not whole triangles");
    for (uint32_t i : info.indices)
        if (i >= uint32_t(info.vertexCount))
            Fail(path, "index " + std::to_string(i) + " is outside the " +
                           std::to_string(info.vertexCount) + " vertices");
    return info;
}

}  // namespace

std::filesystem::path VatSidecarPath(const std::filesystem::path& exr) {
    std::filesystem::path p = exr;
    return p.replace_extension(".json");
}

void WriteVatFiles(const std::filesystem::path& exr, const FloatImage& positions,
                   const VatInfo& info) {
    if (positions.width != info.vertexCount || positions.height != info.frameCount ||
        positions.empty())
        throw EngineError("WriteVatFiles: " + std::to_string(positions.width) + "x" +
                          std::to_string(positions.height) + " texels for " +
                          std::to_string(info.vertexCount) + " vertices and " +
                          std::to_string(info.frameCount) + " frames");
    try {
        Imf::Header header(positions.width, positions.height);
        for (const char* c : CHANNELS) header.channels().insert(c, Imf::Channel(Imf::FLOAT));
        header.compression() = Imf::ZIP_COMPRESSION;
        Imf::OutputFile out(exr.c_str(), header);
        FloatImage copy = positions;  // the slices take non-const memory
        out.setFrameBuffer(Slices(copy, {0, 0}));
        out.writePixels(positions.height);
    } catch (const std::exception& e) {
        throw EngineError("WriteVatFiles: " + exr.string() + ": " + e.what());
    }
    const nlohmann::ordered_json j = {{"frameCount", info.frameCount},
                                      {"vertexCount", info.vertexCount},
                                      {"fps", info.fps},
                                      {"boundsMin", Vec(info.boundsMin)},
                                      {"boundsMax", Vec(info.boundsMax)},
                                      {"indices", info.indices}};
    std::ofstream side(VatSidecarPath(exr));
    side << j.dump(2) << "\n";
    if (!side) throw EngineError("WriteVatFiles: cannot write " + VatSidecarPath(exr).string());
}

VatAnimation LoadVatFiles(const std::filesystem::path& exr) {
    if (!std::filesystem::exists(exr)) Fail(exr, "no such file");
    const VatInfo info = ReadSidecar(VatSidecarPath(exr));
    CheckExrLayout(exr, info);
    FloatImage positions;
    try {
        Imf::InputFile in(exr.c_str());
        for (const char* c : {"R", "G", "B"})
            if (!in.header().channels().findChannel(c))
                Fail(exr, std::string("the image has no channel ") + c);
        // The size was held to the sidecar's by CheckExrLayout; OpenEXR's
        // reading of the window must agree before pixels land in the buffer.
        const Imath::Box2i window = in.header().dataWindow();
        if (int64_t(window.max.x) - window.min.x + 1 != info.vertexCount ||
            int64_t(window.max.y) - window.min.y + 1 != info.frameCount)
            Fail(exr, "OpenEXR reads another data window than the header's");
        positions = FloatImage(info.vertexCount, info.frameCount);
        in.setFrameBuffer(Slices(positions, window.min));
        in.readPixels(window.min.y, window.max.y);
    } catch (const ContentError&) {
        throw;
    } catch (const std::exception& e) {
        Fail(exr, std::string("not a readable OpenEXR image: ") + e.what());
    }
    VatAnimation animation{info, Texture::CreateFloat(positions, exr.stem().string()), nullptr};
    if (!info.indices.empty()) {
        std::vector<glm::vec3> pose(size_t(info.vertexCount));
        const glm::vec3 extent = info.boundsMax - info.boundsMin;
        for (int v = 0; v < info.vertexCount; ++v) {
            const float* p = positions.at(v, 0);
            pose[size_t(v)] = info.boundsMin + glm::vec3(p[0], p[1], p[2]) * extent;
        }
        animation.mesh =
            Mesh::FromArrays(exr.stem().string(), std::move(pose), {}, {}, {info.indices});
    }
    return animation;
}

void CheckVatMesh(const VatAnimation& animation, const Mesh& mesh,
                  const std::filesystem::path& exr) {
    const auto vertices = static_cast<int>(mesh.vertices().size());
    if (vertices != animation.info.vertexCount)
        Fail(exr, "baked for " + std::to_string(animation.info.vertexCount) +
                      " vertices, but mesh '" + mesh.name + "' has " + std::to_string(vertices));
}

}  // namespace engine::content
