// glTF files whose accessors, views and sizes point outside what they hold:
// each is refused with its file and reason before anything is read or
// allocated for it (run under the sanitizers, a read past a buffer fails).
#include <gmock/gmock.h>

#include "content_fixture.h"
#include "platform/core/content_limits.h"

using namespace engine;
using contenttest::ContentTest;
using ::testing::HasSubstr;

namespace {

// One triangle's positions (36 bytes) then its uint16 indices (6 bytes), with
// the accessors, views and primitive a case writes.
std::string Gltf(const std::string& accessors, const std::string& views,
                 const std::string& primitive) {
    // The floats and indices are copied in the host's byte order. glTF data is little-endian, so
    // the fixture relies on a little-endian host.
    std::string buffer;
    const float positions[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint16_t indices[] = {0, 1, 2};
    buffer.append(reinterpret_cast<const char*>(positions), sizeof positions);
    buffer.append(reinterpret_cast<const char*>(indices), sizeof indices);
    // The length of 42 is written out and does not follow the arrays: a change to them has to
    // change it and the views below.
    return R"({"asset": {"version": "2.0"},
      "buffers": [{"byteLength": 42, "uri": "data:application/octet-stream;base64,)" +
           contenttest::Base64(buffer) + R"("}],
      "bufferViews": [)" +
           views + R"(], "accessors": [)" + accessors + R"(],
      "meshes": [{"primitives": [)" +
           primitive + "]}]}";
}

// View 0 covers bytes 0 to 35 and view 1 bytes 36 to 41, with no spare bytes, so a read one
// element too long leaves its view.
const std::string VIEWS = R"({"buffer": 0, "byteOffset": 0, "byteLength": 36},
                             {"buffer": 0, "byteOffset": 36, "byteLength": 6})";
const std::string INDEXED = R"({"attributes": {"POSITION": 0}, "indices": 1})";

// 5126 is glTF's code for a 32-bit float, so a VEC3 element takes 12 bytes. `extra` is added
// inside the object and has to begin with a comma.
std::string Positions(const std::string& extra) {
    return R"({"componentType": 5126, "type": "VEC3")" + extra + "}";
}
// 5123 is an unsigned 16-bit integer: 2 bytes an element.
std::string Indices(const std::string& extra) {
    return R"({"componentType": 5123, "type": "SCALAR")" + extra + "}";
}

// The first case is the unchanged triangle, which shows that the refusals after it come from the
// one thing each of them alters.
TEST_F(ContentTest, AGltfFileThatPointsOutsideItsDataIsRefused) {
    struct Case {
        const char* name;
        std::string file;
        std::string expected;
    };
    const std::string goodPositions = Positions(R"(, "bufferView": 0, "count": 3)");
    const std::string goodIndices = Indices(R"(, "bufferView": 1, "count": 3)");
    // The large numbers are chosen to look small once they wrap. 1537228672809129302 × 12 is 2^64
    // + 8, which wraps to 8 bytes. The accessor offset is 2^64 - 4, and adding 36 gives 32, inside
    // the view. The view offset is 2^64 - 16, and adding 36 gives 20, inside the buffer. Without
    // wrapping, 4 positions need 48 of 36 bytes and 6 indices 12 of 6. In the last case the first
    // primitive uses 1500000 of 2000000 vertices, which leaves 500000 for the second.
    const Case cases[] = {
        {"the triangle itself loads", Gltf(goodPositions + "," + goodIndices, VIEWS, INDEXED), ""},
        // count × 12 bytes wraps around 2^64 to a small size.
        {"count whose byte size wraps",
         Gltf(Positions(R"(, "bufferView": 0, "count": 1537228672809129302)") + "," + goodIndices,
              VIEWS, INDEXED),
         "accessor 0 has 1537228672809129302 elements: a mesh holds at most 2000000 vertices"},
        {"offset that wraps the end back into the buffer",
         Gltf(Positions(R"(, "bufferView": 0, "count": 3, "byteOffset": 18446744073709551612)") +
                  "," + goodIndices,
              VIEWS, INDEXED),
         "accessor 0 reads past its buffer view"},
        {"one element too many",
         Gltf(Positions(R"(, "bufferView": 0, "count": 4)") + "," + goodIndices, VIEWS, INDEXED),
         "accessor 0 reads past its buffer view"},
        {"view past its buffer",
         Gltf(goodPositions + "," + goodIndices,
              R"({"buffer": 0, "byteOffset": 18446744073709551600, "byteLength": 36},
                 {"buffer": 0, "byteOffset": 36, "byteLength": 6})",
              INDEXED),
         "buffer view 0 (bytes 18446744073709551600 + 36) lies outside its buffer of 42 bytes"},
        {"missing buffer view",
         Gltf(Positions(R"(, "bufferView": 7, "count": 3)") + "," + goodIndices, VIEWS, INDEXED),
         "accessor 0 names buffer view 7, which does not exist (the file has 2)"},
        {"missing buffer",
         Gltf(
             goodPositions + "," + goodIndices,
             R"({"buffer": 3, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6})",
             INDEXED),
         "buffer view 0 names buffer 3, which does not exist (the file has 1)"},
        {"stride shorter than an element",
         Gltf(goodPositions + "," + goodIndices,
              R"({"buffer": 0, "byteLength": 36, "byteStride": 4},
                 {"buffer": 0, "byteOffset": 36, "byteLength": 6})",
              INDEXED),
         "buffer view 0 has a stride of 4 bytes, less than the 12 of accessor 0's elements"},
        {"missing accessor",
         Gltf(goodPositions + "," + goodIndices, VIEWS, R"({"attributes": {"POSITION": 5}})"),
         "accessor 5 does not exist (the file has 2)"},
        {"missing index accessor", Gltf(goodPositions, VIEWS, INDEXED),
         "not a usable glTF file: primitive indices accessor out of bounds"},
        {"indices past their view",
         Gltf(goodPositions + "," + Indices(R"(, "bufferView": 1, "count": 6)"), VIEWS, INDEXED),
         "accessor 1 reads past its buffer view"},
        // No buffer view means zeros: 500,000,000 vertices would be 6 GB of them.
        {"zeros beyond the vertex limit",
         Gltf(Positions(R"(, "count": 500000000)"), VIEWS, R"({"attributes": {"POSITION": 0}})"),
         "accessor 0 has 500000000 elements: a mesh holds at most 2000000 vertices"},
        {"indices beyond the index limit",
         Gltf(goodPositions + "," + Indices(R"(, "bufferView": 1, "count": 6000001)"), VIEWS,
              INDEXED),
         "accessor 1 has 6000001 elements: a mesh holds at most 6000000 indices"},
        {"primitives together beyond the vertex limit",
         Gltf(Positions(R"(, "count": 1500000)") + "," + goodIndices, VIEWS,
              R"({"attributes": {"POSITION": 0}, "indices": 1}, {"attributes": {"POSITION": 0}})"),
         "accessor 0 has 1500000 elements: a mesh holds at most 2000000 vertices in all (500000 "
         "left)"},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own file name, so no case can be answered with a file loaded before
        // it.
        const std::string path = "hostile" + std::to_string(++serial) + ".gltf";
        Write(path, c.file);
        const std::string problems = AssetProblemsOf(path);
        if (c.expected.empty()) {
            // Compared with "" exactly, since the good triangle must load with no problem at all.
            EXPECT_EQ(problems, "");
        } else {
            // The file's shown name is part of the expected text, so a reason without its file
            // fails too.
            EXPECT_THAT(problems, HasSubstr(Shown(path) + ": " + c.expected));
        }
    }
}

// The nesting is tested in both forms a glTF file can take, as text and as the JSON chunk of a
// binary file, since each reaches the parser by its own way.
TEST_F(ContentTest, AGltfFileNestedTooDeepIsRefusedBeforeItIsParsed) {
    // tinygltf reads "extras" recursively: this depth overflowed the stack.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    Write("deep.gltf", R"({"asset": {"version": "2.0", "extras": )" + deep + "}}");
    // The same in the JSON chunk of a binary file.
    std::string json = R"({"asset": {"extras": )" + deep + "}}";
    // The chunks of a binary glTF file are multiples of 4 bytes long, and JSON is filled up with
    // spaces. Here 200023 bytes become 200024.
    json.resize((json.size() + 3) / 4 * 4, ' ');
    // Copies the number in the host's byte order, which has to be little-endian to match the
    // format.
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // A 12-byte header (magic, version 2, total length) and an 8-byte chunk header come before the
    // JSON, hence the 20. Both lengths are taken after the padding; they have to agree with the
    // real size, or the file could be refused for that instead of its depth.
    Write("deep.glb", "glTF" + u32(2) + u32(uint32_t(20 + json.size())) +
                          u32(uint32_t(json.size())) + "JSON" + json);
    for (const char* path : {"deep.gltf", "deep.glb"}) {
        SCOPED_TRACE(path);
        EXPECT_THAT(AssetProblemsOf(path),
                    HasSubstr(Shown(path) + ": values are nested more than 512 deep"));
    }
}

TEST_F(ContentTest, AGltfFileOverTheFileSizeLimitIsNotRead) {
    // The four magic bytes are all the content it has, so the size has to be the reason given, not
    // the missing rest of the header.
    Write("huge.glb", "glTF");
    // Sparse: the size is declared, not written.
    std::filesystem::resize_file(dir / "root" / "huge.glb", content::limits::MAX_FILE_BYTES + 1);
    // 134217728 is 128 MiB and the file is one byte over. The numbers are written out here, so
    // changing the limit means changing this text as well.
    EXPECT_THAT(AssetProblemsOf("huge.glb"),
                HasSubstr("has 134217729 bytes: a content file holds at most 134217728"));
}

}  // namespace

// These limits are sums over a whole file, so the first two cases keep each mesh within its own
// limit of 2000000 vertices and go over in total.
TEST_F(ContentTest, AGltfFileAskingForTooMuchInAllIsRefusedBeforeItIsAllocated) {
    // Accessors without a buffer view are zeros: cheap to write, costly to hold.
    auto zeros = [](const char* type, uint64_t count) {
        return R"({"componentType": 5126, "type": ")" + std::string(type) + R"(", "count": )" +
               std::to_string(count) + "}";
    };
    // `targets` goes in after the attributes and has to begin with a comma, or be empty for a mesh
    // without morph targets.
    auto mesh = [](int position, const std::string& targets) {
        return R"({"primitives": [{"attributes": {"POSITION": )" + std::to_string(position) + "}" +
               targets + "}]}";
    };
    struct Case {
        const char* name;
        std::string file;
        std::string expected;
    };
    // Three meshes of 1500000 vertices make 4500000, although they share one accessor: each use
    // counts. Five targets on a mesh of 1000000 move 5000000. In the animation the 5000000 key
    // times alone pass the limit of 4000000 values, so the message names accessor 0, the sampler's
    // input, and not the output.
    const Case cases[] = {
        {"meshes that each fit but not together",
         R"({"asset": {"version": "2.0"}, "accessors": [)" + zeros("VEC3", 1'500'000) +
             R"(], "meshes": [)" + mesh(0, "") + "," + mesh(0, "") + "," + mesh(0, "") + "]}",
         "the file's meshes have 4500000 vertices in all: a glTF file holds at most 4000000"},
        {"morph targets that move too many vertices",
         R"({"asset": {"version": "2.0"}, "accessors": [)" + zeros("VEC3", 1'000'000) +
             R"(], "meshes": [)" +
             mesh(0, R"(, "targets": [{"POSITION": 0}, {"POSITION": 0}, {"POSITION": 0},
                                    {"POSITION": 0}, {"POSITION": 0}])") +
             "]}",
         "the file's morph targets move 5000000 vertices in all: a glTF file's morph targets "
         "move at most 4000000"},
        {"an animation of too many keys",
         R"({"asset": {"version": "2.0"}, "accessors": [)" + zeros("SCALAR", 5'000'000) + "," +
             zeros("VEC3", 5'000'000) + R"(], "nodes": [{"name": "N"}],
             "animations": [{"name": "long", "samplers": [{"input": 0, "output": 1}],
               "channels": [{"sampler": 0, "target": {"node": 0, "path": "translation"}}]}]})",
         "animation 'long': channel 0: accessor 0 has 5000000 elements: the animations of a file "
         "hold at most 4000000 values"},
    };
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = "much" + std::to_string(++serial) + ".gltf";
        Write(path, c.file);
        // As above, the reason has to follow the file's own name directly.
        EXPECT_THAT(AssetProblemsOf(path), HasSubstr(Shown(path) + ": " + c.expected));
    }
}
