// Vertex animation files: the EXR and its sidecar written and read back into a
// float texture whose values the device keeps, and the faults a reader meets:
// a missing, truncated or inconsistent file, zero frames, a sidecar's faults
// at their places, chunks the file does not hold, a mesh of another vertex
// count.
#include "platform/content/vat_file.h"

#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "platform/content/exr_header.h"
#include "platform/content/problem.h"
#include "platform/render/mesh.h"
#include "platform/render/texture.h"
#include "support/recording_fixture.h"

namespace fs = std::filesystem;
using namespace engine;
using namespace engine::content;

namespace {

class VatFileTest : public vztest::RecordingRenderTest {
  protected:
    fs::path dir;
    fs::path exr;
    VatInfo info;
    // One column per vertex and one row per frame, so the size must agree with vertexCount 3 and
    // frameCount 2 in info.
    FloatImage positions{3, 2};

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("vz_vat_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        exr = dir / "bird.exr";
        info.frameCount = 2;
        info.vertexCount = 3;
        info.fps = 24.0f;
        info.boundsMin = {-1, 0, -2};
        info.boundsMax = {1, 0.5f, 2};
        info.indices = {0, 1, 2};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                float* p = positions.at(x, y);
                p[0] = 0.1f * float(x), p[1] = 0.25f + 0.5f * float(y), p[2] = 1.0f / 3.0f,
                p[3] = 1;
            }
        WriteVatFiles(exr, positions, info);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The reason LoadVatFiles fails with, or "" when it reads.
    std::string LoadError() {
        try {
            LoadVatFiles(exr);
        } catch (const ContentError& e) {
            return e.what();
        }
        return "";
    }
    void WriteSidecar(const std::string& text) { std::ofstream(VatSidecarPath(exr)) << text; }
    // Overwrites the 32-bit integer `after` bytes past the end of the header
    // attribute's name.
    void PatchHeader(const std::string& attribute, size_t after, int32_t value) {
        std::fstream f(exr, std::ios::binary | std::ios::in | std::ios::out);
        const std::string bytes((std::istreambuf_iterator<char>(f)), {});
        const size_t at = bytes.find(attribute + '\0');
        ASSERT_NE(at, std::string::npos) << attribute;
        f.seekp(std::streamoff(at + attribute.size() + 1 + after));
        f.write(reinterpret_cast<const char*>(&value), 4);  // little-endian, as the file
    }
    // Overwrites `size` bytes at `at` with the little-endian `value`.
    void PatchAt(size_t at, uint64_t value, size_t size) {
        std::fstream f(exr, std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(std::streamoff(at));
        for (size_t i = 0; i < size; ++i) f.put(char((value >> (8 * i)) & 0xff));
    }
    // Where a header attribute's value starts, and where the header ends.
    size_t ValueOf(const std::string& attribute) {
        std::ifstream f(exr, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)), {});
        const size_t name = bytes.find(attribute + '\0');
        const size_t type = bytes.find('\0', name + attribute.size() + 1);
        return type + 1 + 4;  // past the type's end and the value's size
    }
    size_t HeaderEnd() {
        std::ifstream f(exr, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(f)), {});
        ExrLayout layout;
        std::string error;
        EXPECT_TRUE(ScanExrHeader(bytes, layout, error)) << error;
        return layout.headerBytes;
    }
};

TEST_F(VatFileTest, WrittenFilesReadBackIntoAFloatTextureExactly) {
    const VatAnimation a = LoadVatFiles(exr);
    EXPECT_EQ(a.info.frameCount, 2);
    EXPECT_EQ(a.info.vertexCount, 3);
    EXPECT_EQ(a.info.fps, 24.0f);
    EXPECT_EQ(a.info.boundsMin, glm::vec3(-1, 0, -2));
    EXPECT_EQ(a.info.boundsMax, glm::vec3(1, 0.5f, 2));
    ASSERT_NE(a.positions, nullptr);
    EXPECT_TRUE(a.positions->isFloat());
    EXPECT_EQ(a.positions->width(), 3);
    EXPECT_EQ(a.positions->height(), 2);
    // The floats are compared without a tolerance, so any conversion or reordering of rows fails
    // here.
    EXPECT_EQ(device.FloatPixels(a.positions->deviceTexture()).rgba, positions.rgba)
        << "32-bit floats, rows in frame order";
    EXPECT_THROW(a.positions->Upload(Image(3, 2)), EngineError) << "no 8-bit picture over it";
    ASSERT_NE(a.mesh, nullptr) << "the sidecar has the triangles";
    EXPECT_EQ(a.mesh->GetIndexCount(0), 3);
    // Vertex 2 of frame 0 is (0.2, 0.25, 1/3) of the box from (-1, 0, -2) to (1, 0.5, 2).
    const glm::vec3 v = a.mesh->vertices()[2];
    // Each axis is min + fraction x size: x = -1 + 0.2 x 2 = -0.6, y = 0 + 0.25 x 0.5 = 0.125, z =
    // -2 + 4/3 = -2/3.
    EXPECT_NEAR(v.x, -0.6f, 1e-6);
    EXPECT_NEAR(v.y, 0.125f, 1e-6);
    EXPECT_NEAR(v.z, -2.0f / 3.0f, 1e-6);
}

TEST_F(VatFileTest, FaultsNameTheFileAndTheReason) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* file;
        const char* reason;
    };
    const Case cases[] = {
        {"no EXR", [&] { fs::remove(exr); }, "bird.exr", "no such file"},
        {"no sidecar", [&] { fs::remove(VatSidecarPath(exr)); }, "bird.json", "sidecar is missing"},
        {"truncated EXR", [&] { fs::resize_file(exr, fs::file_size(exr) / 2); }, "bird.exr",
         "not a readable OpenEXR image"},
        {"not an EXR", [&] { std::ofstream(exr) << "hello"; }, "bird.exr",
         "not a readable OpenEXR"},
        {"zero frames",
         [&] {
             WriteSidecar(
                 R"({"frameCount":0,"vertexCount":3,"boundsMin":[0,0,0],"boundsMax":[1,1,1]})");
         },
         "bird.json", "frameCount is 0"},
        {"index outside",
         [&] {
             WriteSidecar(
                 R"({"frameCount":2,"vertexCount":3,"boundsMin":[0,0,0],"boundsMax":[1,1,1],"indices":[0,1,3]})");
         },
         "bird.json", "index 3 is outside the 3 vertices"},
        // The header is read before OpenEXR sees the file: a data window that
        // would have it allocate for two billion rows, an attribute longer than
        // the file, and a file longer than the image can take are refused.
        {"hostile data window", [&] { PatchHeader("dataWindow", 6 + 4 + 12, 0x7fffffff); },
         "bird.exr", "3x2147483648 texels, but its sidecar says 3 vertices x 2 frames"},
        {"attribute past the file", [&] { PatchHeader("compression", 12, 1 << 30); }, "bird.exr",
         "attribute 'compression' of 1073741824 bytes runs past the file"},
        {"file too long",
         [&] { std::ofstream(exr, std::ios::app | std::ios::binary) << std::string(70000, 'x'); },
         "bird.exr", "is more than an image of 3 x 2 texels can take"},
        {"field missing", [&] { WriteSidecar(R"({"frameCount":2})"); }, "bird.json", "vertexCount"},
        {"size differs",
         [&] {
             WriteSidecar(
                 R"({"frameCount":2,"vertexCount":4,"boundsMin":[0,0,0],"boundsMax":[1,1,1]})");
         },
         "bird.exr", "3x2 texels, but its sidecar says 4 vertices x 2 frames"},
        // A sidecar (and so a texture) past the limits is refused before the
        // image is read.
        {"past the limits",
         [&] {
             WriteSidecar(
                 R"({"frameCount":100000,"vertexCount":100000,"boundsMin":[0,0,0],"boundsMax":[1,1,1]})");
         },
         "bird.json", "an animation holds at most 8192 vertices, 8192 frames and 16777216 texels"},
        // A texture wider than a device can make, though few texels in all.
        {"wider than a texture",
         [&] {
             WriteSidecar(
                 R"({"frameCount":1,"vertexCount":9000,"boundsMin":[0,0,0],"boundsMax":[1,1,1]})");
         },
         "bird.json", "9000 vertices x 1 frames: an animation holds at most 8192 vertices"},
        // The sidecar's faults are at their line and column, in our words.
        {"sidecar not JSON", [&] { WriteSidecar("{\"frameCount\": 2,\n  \"vertexCount\": }"); },
         "bird.json:2:", "syntax error"},
        {"index not a number",
         [&] {
             WriteSidecar(
                 "{\"frameCount\":2,\"vertexCount\":3,\"boundsMin\":[0,0,0],\n"
                 "\"boundsMax\":[1,1,1], \"indices\": [0, -1, 2]}");
         },
         "bird.json:2:37", "an index is a vertex number, not the number -1"},
        // Only the lossless packings whose output can be held to the window.
        {"PIZ compression", [&] { PatchAt(ValueOf("compression"), 4, 1); }, "bird.exr",
         "compression 4 (only none, RLE, ZIPS and ZIP are read)"},
        {"a chunk outside the file", [&] { PatchAt(HeaderEnd(), 1ull << 40, 8); }, "bird.exr",
         "chunk 0 of 1 starts at byte 1099511627776, outside the file's"},
        {"a subsampled channel", [&] { PatchAt(ValueOf("channels") + 2 + 8, 2, 4); }, "bird.exr",
         "channel 'A' is subsampled"},
        // Header and sidecar agree on 3000 x 2 texels, but the file holds the
        // packed data of 3 x 2: far less than any packing of the window.
        {"pixel data shorter than the window",
         [&] {
             PatchHeader("dataWindow", 6 + 4 + 8, 2999);
             WriteSidecar(
                 R"({"frameCount":2,"vertexCount":3000,"boundsMin":[0,0,0],"boundsMax":[1,1,1]})");
         },
         "bird.exr", "the pixel data is shorter than the data window"},
    };
    for (const Case& c : cases) {
        WriteVatFiles(exr, positions, info);
        c.spoil();
        const int textures = device.LiveTextures();
        const std::string error = LoadError();
        EXPECT_NE(error.find(c.file), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(device.LiveTextures(), textures) << c.what << ": nothing made";
    }
}

TEST_F(VatFileTest, AMeshOfAnotherVertexCountIsRefused) {
    const VatAnimation a = LoadVatFiles(exr);
    Mesh* triangle =
        Mesh::FromArrays("tri", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {{0, 1, 2}});
    // Three vertices match the three columns of the animation, so this mesh must pass.
    EXPECT_NO_THROW(CheckVatMesh(a, *triangle, exr));
    Mesh* quad = Mesh::Quad();
    try {
        CheckVatMesh(a, *quad, exr);
        // Reached only when the check did not throw.
        FAIL() << "a quad has 4 vertices";
    } catch (const ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("baked for 3 vertices"), std::string::npos)
            << e.what();
    }
}

}  // namespace
