// The player's side of the facade characters' reference silhouettes: each
// file loaded as a scene names a glTF model, posed by its own animation at a
// listed time, drawn on the GL device (Mesa) with the listed orthographic
// camera, covers what Blender drew for the same frame (IoU at least the
// listing's minimum). A reading that disagrees with the exporter's about the
// skin, the morph targets, the channels or the handedness draws a different
// outline: the cameras look from one side and down.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "examples/gltf_silhouettes.h"
#include "platform/anim/animation_clip.h"
#include "platform/content/content_loader.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/frame_renderer.h"
#include "platform/render/render_texture.h"
#include "platform/services/standard_services.h"
#include "support/gl_fixture.h"

using namespace silhouettes;

namespace {

// A scene of one glTF model: a node at the origin named "Model" with no
// transform of its own. A skinned mesh's renderer sits on it (its skeleton's
// paths start there, and glTF places a skinned mesh by its joints alone); an
// unskinned one on a child at its node's name, placed as the file places that
// node, so that the file's channels find it.
json ModelScene(const std::string& file, const json& gltf) {
    const std::string asset = "models/" + file;
    json model = {{"name", "Model"}, {"components", json::array()}, {"children", json::array()}};
    for (const json& node : gltf.at("nodes")) {
        if (node.value("mesh", -1) != 0) continue;
        const std::string name = node.at("name");
        json fields = {{"mesh", {{"asset", asset + "#" + name}}},
                       {"sharedMaterial", {{"asset", "flat.material.json"}}}};
        if (node.contains("skin")) {
            fields["skin"] = {{"asset", asset + "#" + name}};
            model["components"].push_back({{"class", "SkinnedMeshRenderer"}, {"fields", fields}});
            continue;
        }
        // The characters' unskinned mesh nodes are top-level and only moved.
        EXPECT_FALSE(node.contains("rotation") || node.contains("scale") ||
                     node.contains("children"))
            << name << ": only a translation is carried over here";
        const glm::dvec3 t =
            node.contains("translation") ? Vec(node["translation"]) : glm::dvec3(0);
        model["children"].push_back(
            {{"name", name},
             {"position", {-t.x, t.y, t.z}},
             {"components", {{{"class", "SkinnedMeshRenderer"}, {"fields", fields}}}}});
    }
    return {{"nodes", {model}}};
}

class FacadeSilhouettes : public vztest::GlRenderTest {
  protected:
    fs::path root;

    void SetUp() override {
        vztest::GlRenderTest::SetUp();
        if (IsSkipped()) return;
        // A content root of the models and one scene a file.
        root = fs::temp_directory_path() / ("vuruz-silhouettes-" + std::to_string(::getpid()));
        fs::create_directories(root / "models");
        std::ofstream(root / "flat.material.json")
            << R"({"shader": "Engine/Unlit", "colors": {"_Color": "#FFFFFFFF"}})";
        for (const auto& entry : fs::directory_iterator(kModels)) {
            if (entry.path().extension() != ".glb") continue;
            const std::string file = entry.path().filename().string();
            fs::copy_file(entry.path(), root / "models" / file);
            std::ofstream(root / (file + ".scene.json"))
                << ModelScene(file, GlbJson(entry.path())).dump(2);
        }
    }
    void TearDown() override {
        vztest::GlRenderTest::TearDown();
        if (!root.empty()) fs::remove_all(root);
    }

    // The model of `file` in a fresh World, posed at `time` of `animation`
    // ("" for the rest pose), drawn by `camera`; rows as a picture's (row 0
    // at the top).
    cv::Mat Draw(const std::string& file, const std::string& animation, double time,
                 const Camera& camera, int size) {
        auto scene = std::make_unique<engine::World>();
        engine::InstallStandardServices(*scene);
        engine::Registration loan = scene->context().lend<engine::render::Device>(*device);
        cv::Mat mask;
        {
            engine::content::ContentLoader loader(*scene, root);
            engine::FrameRenderer frames(*scene, *device, size, size);
            std::vector<engine::Node*> roots;
            try {
                roots = loader.LoadScene(file + ".scene.json");
            } catch (const engine::EngineError& e) {
                ADD_FAILURE() << e.what();
                return mask;
            }
            if (roots.size() != 1) {
                ADD_FAILURE() << "the scene holds " << roots.size() << " roots";
                return mask;
            }
            engine::Node* model = roots[0];
            if (!animation.empty()) {
                std::vector<engine::content::Problem> problems;
                engine::Object* asset =
                    loader.assets().Load("models/" + file, problems, [&](const std::string& why) {
                        return engine::content::Problem{file, 0, 0, "", why};
                    });
                std::string reason;
                auto* clip = dynamic_cast<engine::AnimationClip*>(loader.assets().Part(
                    asset, animation,
                    [](engine::Object* o) { return dynamic_cast<engine::AnimationClip*>(o); },
                    reason));
                if (!clip) {
                    ADD_FAILURE() << file << "#" << animation << ": " << reason;
                    return mask;
                }
                clip->Apply(model, float(time));
            }
            engine::Node* eye = scene->CreateNode("Camera");
            eye->SetLocalPosition(glm::vec3(camera.position));
            eye->SetLocalRotation(glm::quat_cast(glm::mat3(
                glm::vec3(camera.right), glm::vec3(camera.up), glm::vec3(camera.forward))));
            auto* lens = eye->AddComponent<engine::Camera>();
            lens->backgroundColor = engine::Color(0, 0, 0, 1);
            lens->useProjectionMatrix = true;
            lens->projection =
                glm::orthoLH_NO(float(-camera.xmag), float(camera.xmag), float(-camera.ymag),
                                float(camera.ymag), float(camera.znear), float(camera.zfar));
            scene->Step(1.0 / 30);
            const engine::Image picture = frames.screen()->ReadPixels();
            mask = cv::Mat(size, size, CV_8UC1, cv::Scalar(0));
            for (int row = 0; row < size; ++row)
                for (int col = 0; col < size; ++col) {
                    const uint8_t* p = picture.at(col, row);
                    if (p[0] || p[1] || p[2]) mask.at<uchar>(row, col) = 255;
                }
        }
        return mask;
    }
};

TEST_F(FacadeSilhouettes, EveryReferenceIsWhatThePlayerDraws) {
    const json listing = Listing();
    const int size = listing.at("resolution").at(0).get<int>();
    const double minimum = listing.at("minimum_iou").get<double>();
    std::vector<double> ious;
    std::ostringstream table;
    for (const json& r : listing.at("references")) {
        const std::string mask = r.at("mask");
        SCOPED_TRACE(mask);
        const std::string animation = r.at("animation").is_null() ? "" : r.at("animation");
        const double time = r.at("time").is_null() ? 0.0 : r.at("time").get<double>();
        const cv::Mat drawn =
            Draw(r.at("file"), animation, time, EngineCamera(r.at("camera")), size);
        ASSERT_FALSE(drawn.empty());
        const double iou = Iou(drawn, Mask(mask));
        EXPECT_GE(iou, minimum);
        ious.push_back(iou);
        table << mask << " " << iou << "\n";
    }
    std::sort(ious.begin(), ious.end());
    ASSERT_FALSE(ious.empty());
    RecordProperty("min_iou", std::to_string(ious.front()));
    RecordProperty("median_iou", std::to_string(ious[ious.size() / 2]));
    std::cout << table.str() << "IoU min " << ious.front() << ", median " << ious[ious.size() / 2]
              << "\n";
}

}  // namespace
