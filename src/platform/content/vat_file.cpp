#include "platform/content/vat_file.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/content/exr_header.h"
#include "platform/content/field_reader.h"
#include "platform/content/json_file.h"
#include "platform/content/problem.h"
#include "platform/core/content_limits.h"
#include "platform/core/whole_file.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"
#include "platform/render/vertex_animation_fit.h"

namespace engine::content {

namespace {

const char* const CHANNELS[4] = {"R", "G", "B", "A"};

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& reason) {
    throw ContentError({Problem{file.string(), 0, 0, "", reason}});
}

// Slices of `image` for every channel, for a data window starting at `origin`.
Imf::FrameBuffer Slices(FloatImage& image, const Imath::V2i& origin) {
    // The result holds pointers into `image`, which must stay alive and unmoved until the pixels
    // are read or written.
    Imf::FrameBuffer frame;
    const size_t xStride = sizeof(float) * 4, yStride = xStride * size_t(image.width);
    // The library finds a texel at base + x * xStride + y * yStride, with x and y counted in the
    // data window's coordinates, so the base is moved back by the window's origin. With a width of
    // 4 (strides of 16 and 64 bytes) and origin (2, 3) it moves back 2 * 16 + 3 * 64 = 224 bytes,
    // and texel (2, 3) lands on the first float of the image.
    char* base = reinterpret_cast<char*>(image.rgba.data()) -
                 ptrdiff_t(origin.x) * ptrdiff_t(xStride) -
                 ptrdiff_t(origin.y) * ptrdiff_t(yStride);
    // A channel absent from a file being read is filled with the last argument: 0 for R, G and B,
    // 1 for A, which LoadVatFiles does not require.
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
// compared with the sidecar's, and its pixel data held to the file's bytes:
// nothing is allocated for a size the sidecar does not give, nor for a file
// longer than such an image can be, nor for pixels the file does not hold.
// Only the header and the chunks' tables are read here, never the whole file.
void CheckExrLayout(const std::filesystem::path& exr, const VatInfo& info) {
    std::error_code ec;
    const uint64_t bytes = std::filesystem::file_size(exr, ec);
    if (ec) Fail(exr, "cannot read: " + ec.message());
    if (bytes > MaxExrBytes(info))
        Fail(exr, std::to_string(bytes) + " bytes is more than an image of " +
                      std::to_string(info.vertexCount) + " x " + std::to_string(info.frameCount) +
                      " texels can take");
    std::ifstream in(exr, std::ios::binary);
    std::string head(size_t(std::min<uint64_t>(bytes, MAX_EXR_HEADER_BYTES)), '\0');
    if (!in.read(head.data(), std::streamsize(head.size()))) Fail(exr, "cannot read the file");
    ExrLayout layout;
    std::string error;
    if (!ScanExrHeader(head, layout, error)) {
        // Read up to the header's limit only: a header that runs past it is
        // too long, whatever the scan met there.
        if (bytes > head.size() && (error.find("cut short") != std::string::npos ||
                                    error.find("runs past the file") != std::string::npos))
            error = "a header of more than " + std::to_string(MAX_EXR_HEADER_BYTES) + " bytes";
        Fail(exr, "not a readable OpenEXR image: " + error);
    }
    if (layout.width != info.vertexCount || layout.height != info.frameCount)
        Fail(exr, "the image is " + std::to_string(layout.width) + "x" +
                      std::to_string(layout.height) + " texels, but its sidecar says " +
                      std::to_string(info.vertexCount) + " vertices x " +
                      std::to_string(info.frameCount) + " frames");
    if (!CheckExrData(in, bytes, layout, error))
        Fail(exr, "not a readable OpenEXR image: " + error);
}

nlohmann::json Vec(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

// Reads the sidecar through the content's JSON reader, so that every fault
// is at its line and column, as in the other content files.
VatInfo ReadSidecar(const std::filesystem::path& path) {
    if (!std::filesystem::exists(path))
        Fail(path, "the sidecar is missing (it goes beside the EXR, with the same name)");
    // Through the content's file reader: a sidecar past the file size limit is
    // refused before it is read, and a syntax error names its place.
    const JsonFile file = JsonFile::Load(path, path.string());
    if (!file.problems().empty()) throw ContentError(file.problems());
    const Json& j = file.root();
    auto fail = [&](const std::string& pointer, const std::string& reason) {
        throw ContentError({file.At(pointer, reason)});
    };
    if (!j.is_object()) fail("", "a sidecar holds an object, not " + Describe(j));
    auto whole = [&](const char* key, int& out) {
        if (!j.contains(key))
            fail("", std::string("the sidecar needs \"") + key + "\": a whole number");
        const Json& v = j[key];
        if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int>::min() ||
            v.get<int64_t>() > std::numeric_limits<int>::max())
            fail(JsonFile::Child("", key),
                 std::string(key) + " is a whole number, not " + Describe(v));
        out = v.get<int>();
    };
    auto box = [&](const char* key, glm::vec3& out) {
        if (!j.contains(key)) fail("", std::string("the sidecar needs \"") + key + "\": 3 numbers");
        const Json& v = j[key];
        if (!v.is_array() || v.size() != 3 ||
            !std::all_of(v.begin(), v.end(), [](const Json& n) { return n.is_number(); }))
            fail(JsonFile::Child("", key),
                 std::string(key) + " takes 3 numbers, not " + Describe(v));
        out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    };
    VatInfo info;
    whole("frameCount", info.frameCount);
    whole("vertexCount", info.vertexCount);
    if (j.contains("fps")) {
        if (!j["fps"].is_number()) fail("/fps", "fps is a number, not " + Describe(j["fps"]));
        info.fps = j["fps"].get<float>();
    }
    box("boundsMin", info.boundsMin);
    box("boundsMax", info.boundsMax);
    if (j.contains("indices")) {
        const Json& list = j["indices"];
        if (!list.is_array()) fail("/indices", "indices are an array, not " + Describe(list));
        if (list.size() > limits::MAX_MESH_INDICES)
            fail("/indices", std::to_string(list.size()) + " indices: a mesh holds at most " +
                                 std::to_string(limits::MAX_MESH_INDICES));
        info.indices.reserve(list.size());
        for (size_t k = 0; k < list.size(); ++k) {
            if (!list[k].is_number_unsigned() || list[k].get<uint64_t>() > UINT32_MAX)
                fail(JsonFile::Child("/indices", k),
                     "an index is a vertex number, not " + Describe(list[k]));
            info.indices.push_back(list[k].get<uint32_t>());
        }
    }
    if (info.frameCount <= 0)
        fail("/frameCount", "frameCount is " + std::to_string(info.frameCount) +
                                ": an animation needs at least one frame");
    // One texel a vertex and a row a frame: held to a picture's sides and
    // texels, so that the texture asked for can be made on any device (a
    // wider one fails in the driver, after the whole file was read).
    if (uint64_t(std::max(info.vertexCount, 0)) > limits::MAX_PICTURE_SIDE ||
        uint64_t(info.frameCount) > limits::MAX_PICTURE_SIDE ||
        uint64_t(std::max(info.vertexCount, 0)) * uint64_t(info.frameCount) >
            limits::MAX_PICTURE_PIXELS)
        fail("", std::to_string(info.vertexCount) + " vertices x " +
                     std::to_string(info.frameCount) + " frames: an animation holds at most " +
                     std::to_string(limits::MAX_PICTURE_SIDE) + " vertices, " +
                     std::to_string(limits::MAX_PICTURE_SIDE) + " frames and " +
                     std::to_string(limits::MAX_PICTURE_PIXELS) + " texels");
    if (info.vertexCount <= 0)
        fail("/vertexCount", "vertexCount is " + std::to_string(info.vertexCount) +
                                 ": an animation needs at least one vertex");
    if (!(info.fps > 0.0f)) fail("/fps", "fps must be above 0");
    if (info.indices.size() % 3 != 0)
        fail("/indices", std::to_string(info.indices.size()) + " indices are not whole triangles");
    for (size_t k = 0; k < info.indices.size(); ++k)
        if (const uint32_t i = info.indices[k]; i >= uint32_t(info.vertexCount))
            fail(JsonFile::Child("/indices", k), "index " + std::to_string(i) + " is outside the " +
                                                     std::to_string(info.vertexCount) +
                                                     " vertices");
    return info;
}

}  // namespace

std::filesystem::path VatSidecarPath(const std::filesystem::path& exr) {
    std::filesystem::path p = exr;
    return p.replace_extension(".json");
}

// Sizes are compared before either file is opened, so a mismatch leaves existing files as they
// were.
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
    if (animation.positions) {
        if (std::string why = VertexAnimationMisfit(mesh, *animation.positions); !why.empty())
            Fail(exr, why);
        return;
    }
    const auto vertices = static_cast<int>(mesh.vertices().size());
    if (vertices != animation.info.vertexCount)
        Fail(exr, "baked for " + std::to_string(animation.info.vertexCount) +
                      " vertices, but mesh '" + mesh.name + "' has " + std::to_string(vertices));
}

}  // namespace engine::content
