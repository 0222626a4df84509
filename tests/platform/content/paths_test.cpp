// Paths in content files never leave the content root.
#include <gmock/gmock.h>

#include "content_fixture.h"
#include "platform/content/content_root.h"

using namespace engine;
using contenttest::ContentTest;
using ::testing::HasSubstr;

namespace {

namespace fs = std::filesystem;

// Runs path strings through the loader's content root and checks that each one comes back either
// as a clean relative path or as a refusal with its reason. The first test calls Resolve directly
// against a small tree with three symbolic links. The second writes a scene, a material and a glTF
// that point outside, loads the scene once and looks for each refusal in the collected problem
// text. Both need their directories and links on disk before the first lookup.
TEST_F(ContentTest, PathsStayInsideTheContentRoot) {
    fs::create_directories(dir / "outside");
    std::ofstream(dir / "outside" / "secret.png") << "x";
    fs::create_directories(dir / "root" / "inner");
    fs::create_directory_symlink(dir / "outside", dir / "root" / "out");        // leads out
    fs::create_directory_symlink(dir / "root" / "inner", dir / "root" / "in");  // stays in
    // This link is the last part of its path, so checking only the directories on the way would
    // miss it.
    fs::create_symlink(dir / "outside" / "secret.png", dir / "root" / "secret.png");

    // A row sets either relative or refusal and leaves the other null; the loop picks its branch
    // by relative.
    struct Case {
        const char* path;
        const char* relative;  // when accepted
        const char* refusal;   // fragment, when refused
    };
    // Names are folded from left to right: "./a/./b/../c.json" drops both dots, ".." cancels b,
    // and "a/c.json" remains. "a/b/../../../root/x.json" climbs three levels from a depth of two,
    // so it is refused although it would come back in. Accepted files need not exist.
    const Case cases[] = {
        {"a/b.json", "a/b.json", nullptr},
        {"./a/./b/../c.json", "a/c.json", nullptr},
        {"a//b.json", "a/b.json", nullptr},
        {"in/x.json", "in/x.json", nullptr},
        {"../x.json", nullptr, "leaves the content root"},
        {"a/../../x.json", nullptr, "leaves the content root"},
        {"a/b/../../../root/x.json", nullptr, "leaves the content root"},
        {"/etc/passwd", nullptr, "is absolute"},
        {"a\\..\\..\\x", nullptr, "uses '\\'"},
        {"", nullptr, "the path is empty"},
        {".", nullptr, "names the content root itself"},
        {"a/..", nullptr, "names the content root itself"},
        {"out/secret.png", nullptr, "leads out of the content root through a symbolic link"},
        {"out/missing.png", nullptr, "leads out of the content root through a symbolic link"},
        {"secret.png", nullptr, "leads out of the content root through a symbolic link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const content::ResolvedPath r = loader->root().Resolve(c.path);
        if (c.relative) {
            EXPECT_TRUE(r.ok) << r.reason;
            EXPECT_EQ(r.relative, c.relative);
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_THAT(r.reason, HasSubstr(c.refusal));
        }
    }
}

// The same rule holds for every place a path is written: assets, material
// textures, templates, the scenes index and glTF buffers.
TEST_F(ContentTest, EveryKindOfReferenceRefusesAnEscape) {
    fs::create_directories(dir / "outside");
    std::ofstream(dir / "outside" / "t.json") << R"({"root": {"name": "T"}})";
    fs::create_directory_symlink(dir / "outside", dir / "root" / "out");
    // A glTF whose buffer lies outside the root.
    std::ofstream(dir / "outside" / "tri.bin") << std::string(36, '\0');
    // Three VEC3 positions of 4-byte floats take 3 x 3 x 4 = 36 bytes, the exact size of tri.bin,
    // so the buffer's location is the only thing to object to.
    Write("mesh.gltf", R"({"asset": {"version": "2.0"},
        "buffers": [{"uri": "../outside/tri.bin", "byteLength": 36}],
        "bufferViews": [{"buffer": 0, "byteLength": 36}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3",
                       "min": [0, 0, 0], "max": [0, 0, 0]}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}]})");
    const std::string material =
        R"({"shader": "Engine/Unlit", "textures": {"_MainTex": "../outside/p.png"}})";
    Write("m.material.json", material);
    Write("scene.json", R"({"nodes": [{"name": "A", "components": [{"class": "AllKinds", "fields": {
        "target": {"template": "out/t.json"},
        "material": {"asset": "m.material.json"},
        "mesh": {"asset": "mesh.gltf"}}}]}]})");
    const std::string all = ProblemsOf("scene.json");
    EXPECT_THAT(
        all, HasSubstr("path 'out/t.json' leads out of the content root through a symbolic link"));
    EXPECT_THAT(all,
                HasSubstr(Shown("m.material.json") + ":" + contenttest::PlaceOf(material, "\"../") +
                          ": path '../outside/p.png' leaves the content root"));
    EXPECT_THAT(all, HasSubstr(Shown("mesh.gltf") + ": not a usable glTF file"));
    EXPECT_THAT(all, HasSubstr("lies outside the content root")) << all;
    // The buffer does exist, so the reason must be its location and not a failed open.
    EXPECT_THAT(all, ::testing::Not(HasSubstr("File not found"))) << all;
}

}  // namespace
