// Assets by path: each kind read from its file, shared by every reference.
#include <gmock/gmock.h>

#include <opencv2/imgcodecs.hpp>

#include "content_fixture.h"
#include "platform/anim/animation_clip.h"
#include "platform/anim/animator_controller.h"
#include "platform/media/audio_clip.h"
#include "platform/render/mesh.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"

using namespace engine;
using contenttest::Base64;
using contenttest::ContentTest;
using ::testing::HasSubstr;

namespace {

// Appends the values' bytes as they lie in memory. glTF buffers and WAV files are little-endian,
// so the result is right on a little-endian host only, and T has to be a plain number type.
template <class T>
void Append(std::string& out, const std::vector<T>& values) {
    out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// One triangle in glTF's right-handed frame, uv row 0 at the top.
std::string TriangleGltf() {
    std::string buffer;
    Append(buffer, std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0});  // positions, 36 bytes
    Append(buffer, std::vector<float>{0, 0, 1, 0, 0, 1, 0, 0, 1});  // normals, 36 bytes
    Append(buffer, std::vector<float>{0, 0, 1, 0, 0, 1});           // uvs, 24 bytes
    Append(buffer, std::vector<uint16_t>{0, 1, 2});                 // indices, 6 bytes
    // The JSON repeats the buffer's layout: 36 + 36 + 24 = 96 bytes of vertex data in the first
    // view, with accessors at 0, 36 and 72, then 6 bytes of indices at 96, 102 in all. Changing
    // the length of a vector above means changing these numbers too.
    return R"({"asset": {"version": "2.0"},
      "buffers": [{"byteLength": 102, "uri": "data:application/octet-stream;base64,)" +
           Base64(buffer) + R"("}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 96},
                      {"buffer": 0, "byteOffset": 96, "byteLength": 6}],
      "accessors": [
        {"bufferView": 0, "byteOffset": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
        {"bufferView": 0, "byteOffset": 36, "componentType": 5126, "count": 3, "type": "VEC3"},
        {"bufferView": 0, "byteOffset": 72, "componentType": 5126, "count": 3, "type": "VEC2"},
        {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
      "meshes": [{"name": "Tri", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3}]}]})";
}

// Builds a 16-bit mono PCM file: 44 bytes of header, then the samples. The RIFF size counts what
// follows it, 36 header bytes plus the data, so 4 samples make 8 data bytes and a size of 44.
std::string MonoWav(const std::vector<int16_t>& samples, int rate) {
    std::string w = "RIFF";
    auto u32 = [&](uint32_t v) { w.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { w.append(reinterpret_cast<const char*>(&v), 2); };
    u32(uint32_t(36 + samples.size() * 2));
    w += "WAVEfmt ";
    // The fmt chunk: its length, format 1 for PCM, one channel, sample rate, bytes per second
    // (16000 at 8000 Hz), bytes per sample frame and bits per sample. The comma operator evaluates
    // left to right, so the fields land in this order.
    u32(16), u16(1), u16(1), u32(uint32_t(rate)), u32(uint32_t(rate * 2)), u16(2), u16(16);
    w += "data";
    u32(uint32_t(samples.size() * 2));
    Append(w, samples);
    return w;
}

TEST_F(ContentTest, EachAssetKindLoadsFromItsFileOnce) {
    // Rows come first here: 2 rows by 3 columns, so the texture below is 3 wide and 2 high.
    cv::Mat picture(2, 3, CV_8UC4, cv::Scalar(255, 0, 0, 255));  // BGRA: blue
    picture.at<cv::Vec4b>(0, 0) = cv::Vec4b(0, 0, 255, 128);     // top left: red, half alpha
    std::filesystem::create_directories(dir / "root" / "textures");
    ASSERT_TRUE(cv::imwrite((dir / "root" / "textures" / "p.png").string(), picture));
    Write("meshes/tri.gltf", TriangleGltf());
    Write("shaders/flat.glsl",
          "#pass Flat\n#fragment\nvoid main() { fragColor = texture(_MainTex, uv); }\n");
    Write("m.material.json",
          R"({"shader": "shaders/flat.glsl", "textures": {"_MainTex": "textures/p.png"}})");
    Write("anim/move.clip.json", R"({"length": 2, "loop": true, "curves": [
        {"path": "Arm", "position": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [0, 4, 0]}]}]})");
    Write("anim/main.controller.json", R"({"layers": [{"name": "Base", "states": [
        {"name": "CINEMA_4D____", "clip": {"asset": "anim/move.clip.json"}, "speed": 0.5}]}]})");
    Write("sound/beep.wav", MonoWav({0, 16384, -16384, 0}, 8000));

    content::AssetLibrary& assets = loader->assets();
    std::vector<content::Problem> problems;
    // Load hands a reason to the callback, which turns it into a Problem; no file refers to these
    // assets, so only the reason is filled in.
    auto load = [&](const std::string& path) {
        return assets.Load(path, problems, [&](const std::string& why) {
            content::Problem p;
            p.reason = why;
            return p;
        });
    };
    // The material names the picture by path; loading the picture directly afterwards must give
    // the very object the material holds, which the mainTexture check confirms.
    auto* material = dynamic_cast<Material*>(load("m.material.json"));
    auto* texture = dynamic_cast<Texture*>(load("textures/p.png"));
    auto* mesh = dynamic_cast<Mesh*>(load("meshes/tri.gltf"));
    auto* clip = dynamic_cast<AnimationClip*>(load("anim/move.clip.json"));
    auto* controller = dynamic_cast<AnimatorController*>(load("anim/main.controller.json"));
    auto* sound = dynamic_cast<AudioClip*>(load("sound/beep.wav"));
    // Stops with the loader's own messages before a null pointer is followed below.
    ASSERT_TRUE(problems.empty()) << content::ContentError(problems).what();
    ASSERT_TRUE(material && texture && mesh && clip && controller && sound);

    EXPECT_EQ(material->mainTexture(), texture);
    EXPECT_EQ(material->shader->passes().at(0).name, "Flat");
    // Another spelling of the path is reduced to the same asset, so both give one object.
    EXPECT_EQ(load("./textures/../textures/p.png"), texture);
    EXPECT_EQ(load("m.material.json"), material);
    EXPECT_EQ(assets.PathOf(texture), "textures/p.png");

    // The picture arrives as RGBA with row 0 at the top.
    EXPECT_EQ(texture->width(), 3);
    EXPECT_EQ(texture->height(), 2);
    const Image& pixels = device.Pixels(texture->deviceTexture());
    // `at` takes the column, then the row. The BGRA pixel (0, 0, 255, 128) comes back as (255, 0,
    // 0, 128), its colour not multiplied by alpha.
    EXPECT_EQ(std::vector<int>(pixels.at(0, 0), pixels.at(0, 0) + 4),
              (std::vector<int>{255, 0, 0, 128}));
    EXPECT_EQ(std::vector<int>(pixels.at(2, 1), pixels.at(2, 1) + 4),
              (std::vector<int>{0, 0, 255, 255}));

    // glTF's right-handed frame becomes the engine's left-handed one.
    EXPECT_EQ(mesh->vertices(), (std::vector<glm::vec3>{{0, 0, 0}, {-1, 0, 0}, {0, 1, 0}}));
    // Only x changes sign between the frames, so normals along z stay as they were.
    EXPECT_EQ(mesh->normals(), (std::vector<glm::vec3>{{0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));
    // Row 0 moves from the top to the bottom: v becomes 1 - v, so (0, 0) turns into (0, 1) and (0,
    // 1) into (0, 0).
    EXPECT_EQ(mesh->uv(), (std::vector<glm::vec2>{{0, 1}, {1, 1}, {0, 0}}));
    // Mirroring x reverses the triangle's winding, so two indices are swapped to keep its front
    // side.
    EXPECT_EQ(mesh->GetIndices(0), (std::vector<uint32_t>{0, 2, 1}));

    EXPECT_EQ(clip->length, 2.0f);
    EXPECT_TRUE(clip->loop);
    ASSERT_EQ(clip->curves.size(), 1u);
    EXPECT_EQ(clip->curves[0].position[1].value, glm::vec3(0, 4, 0));
    ASSERT_EQ(controller->layerCount(), 1);
    EXPECT_EQ(controller->layers[0].states[0].clip.get(), clip);
    EXPECT_EQ(controller->layers[0].states[0].speed, 0.5f);

    EXPECT_EQ(sound->channels, 1);
    EXPECT_EQ(sound->frequency, 8000);
    EXPECT_NEAR(sound->length, 4.0f / 8000.0f, 1e-7f);
    // 16-bit samples are scaled to the range -1 to 1: 16384 / 32768 is 0.5.
    EXPECT_NEAR(sound->data[1], 0.5f, 1e-4f);
}

TEST_F(ContentTest, ABrokenAssetNamesItsOwnFile) {
    struct Case {
        const char* path;
        std::string text;
        std::string expected;  // fragment of the problem, after the file's name
    };
    // Positions are line:column, counted from 1. In the material, column 12 is the opening quote
    // of the shader's name; in the controller, column 35 is that of the key "node". Position key 1
    // is counted from 0, so it is the second key, whose time 0 comes after time 1.
    const Case cases[] = {
        {"bad.png", "not a picture", ": not a PNG or JPEG file"},
        {"bad.gltf", "{\"asset\": {\"version\": \"2.0\"}}", ": the glTF file holds no mesh"},
        {"bad.wav", "RIFF....WAVE", ": byte "},
        {"bad.clip.json",
         R"({"length": 1, "curves": [{"path": "A", "position": [{"time": 1}, {"time": 0}]}]})",
         ":1:1: animation clip 'bad', curve 'A', position key 1: keys are not in time order"},
        {"bad.controller.json", R"({"layers": [{"states": [{"clip": {"node": "A"}}]}]})",
         ":1:35: unknown key 'node' in a reference (keys: \"asset\", \"primitive\")"},
        {"bad.material.json", R"({"shader": "Engine/Nope"})",
         ":1:12: there is no engine shader named 'Engine/Nope'"},
        {"misspelt.material.json", R"({"shader": "Engine/Lti"})",
         ":1:12: there is no engine shader named 'Engine/Lti' (did you mean 'Engine/Lit'?)"},
        {"bad.txt", "x", "unknown asset kind of 'bad.txt'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Write(c.path, c.text);
        std::vector<content::Problem> problems;
        Object* o = loader->assets().Load(c.path, problems, [&](const std::string& why) {
            content::Problem p;
            // A marker that is no asset's name: a problem blaming the referrer instead of the
            // broken file would carry it and fail the file check below.
            p.file = "<reference>";
            p.reason = why;
            return p;
        });
        EXPECT_EQ(o, nullptr);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_THAT(problems[0].ToString(), HasSubstr(c.expected));
        // The problem with bad.txt is its kind, not its contents, so it need not name the asset's
        // own file.
        if (std::string(c.path) != "bad.txt") {
            EXPECT_EQ(problems[0].file, Shown(c.path));
        }
    }
}

}  // namespace

// A vertex animation's EXR is a texture where a texture is wanted and, in a
// mesh field, the animated mesh its sidecar's triangles make; a material
// field refuses it with the type it is.
TEST_F(ContentTest, AVertexAnimationFileIsItsTextureAndItsMesh) {
    const std::filesystem::path bird = VUZ_SOURCE_DIR "/examples/vat/bird";
    std::filesystem::create_directories(dir / "root" / "vat");
    // The picture and its sidecar are copied side by side under the same stem.
    std::filesystem::copy_file(bird.string() + ".exr", dir / "root" / "vat" / "bird.exr");
    std::filesystem::copy_file(bird.string() + ".json", dir / "root" / "vat" / "bird.json");
    Write("scene.json", R"({"nodes": [{"name": "Crowd", "components": [
        {"class": "AllKinds", "fields": {"mesh": {"asset": "vat/bird.exr"}}}]}]})");
    std::vector<engine::Node*> roots = loader->LoadScene("scene.json");
    ASSERT_EQ(roots.size(), 1u);
    const engine::Mesh* mesh = roots[0]->GetComponent<contenttest::AllKinds>()->mesh.get();
    ASSERT_NE(mesh, nullptr);
    // This count comes from the example in the source tree; changing that example's mesh changes
    // the number.
    EXPECT_EQ(mesh->vertices().size(), 21u);

    std::vector<content::Problem> problems;
    // No field type is involved here, so the same path gives the texture, even after a mesh field
    // has used it.
    Object* texture = loader->assets().Load("vat/bird.exr", problems, [](const std::string& why) {
        content::Problem p;
        p.reason = why;
        return p;
    });
    ASSERT_NE(dynamic_cast<Texture*>(texture), nullptr);
    EXPECT_STREQ(texture->ClassName(), "Texture");
    EXPECT_TRUE(problems.empty());

    Write("wrong.json", R"({"nodes": [{"name": "Crowd", "components": [
        {"class": "AllKinds", "fields": {"material": {"asset": "vat/bird.exr"}}}]}]})");
    EXPECT_THAT(
        ProblemsOf("wrong.json"),
        HasSubstr("wrong type for field 'material' (Ref<Material>): asset 'vat/bird.exr' is a "
                  "Texture"));
    std::filesystem::remove(dir / "root" / "vat" / "bird.json");
    Write("missing.json", R"({"nodes": [{"name": "Crowd", "components": [
        {"class": "AllKinds", "fields": {"mesh": {"asset": "vat/lost.exr"}}}]}]})");
    EXPECT_THAT(ProblemsOf("missing.json"), HasSubstr("missing asset 'vat/lost.exr'"));
}
