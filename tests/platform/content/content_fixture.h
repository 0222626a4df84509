#pragma once
// A World with the recording render device and a content root in a fresh
// temporary folder, plus behaviours whose fields cover every described kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/content/content_loader.h"
#include "platform/core/engine.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/recording/recording_device.h"
#include "support/world_fixture.h"

namespace contenttest {

// Every kind of described field.
class AllKinds : public engine::Behaviour {
    VZ_BEHAVIOUR(AllKinds)
  public:
    enum class Mode { MODE_OFF, MODE_ON, MODE_AUTO = 7 };
    struct Pair {
        int a = 0;
        std::string b;
        void Describe(engine::FieldVisitor& v) {
            v.Field("a", a);
            v.Field("b", b);
        }
    };
    bool flag = false;
    int count = 0;
    float speed = 0;
    double precise = 0;
    std::string label;
    glm::vec2 v2{0.0f};
    glm::vec3 v3{0.0f};
    glm::vec4 v4{0.0f};
    glm::quat turn{1, 0, 0, 0};
    engine::Color tint;
    Mode mode = Mode::MODE_OFF;
    engine::Ref<engine::Node> target;
    engine::Ref<AllKinds> peer;
    engine::Ref<engine::Material> material;
    engine::Ref<engine::Mesh> mesh;
    engine::CheckedList<int> numbers;
    engine::CheckedList<engine::Ref<engine::Node>> nodes;
    Pair pair;
    engine::CheckedList<Pair> pairs;
    engine::AuthoredEvent onFire;
    void Describe(engine::FieldVisitor& v) override;
};

// Public handlers for event bindings; counts what reached it.
class Receiver : public engine::Behaviour {
    VZ_BEHAVIOUR(Receiver)
  public:
    int hits = 0, lastHit = -1, pings = 0;
    void DescribeHandlers(engine::HandlerList& h) override;
};

// Records, when it wakes, what it could see of the scene around it.
class Waker : public engine::Behaviour {
    VZ_BEHAVIOUR(Waker)
  public:
    engine::Ref<engine::Node> other;
    int setting = 0;
    // Seen in Awake: the setting, whether `other` resolved and whether the
    // node "Far" (in another root) could be found.
    int settingAtAwake = -1;
    bool otherAtAwake = false, farAtAwake = false;
    static int awakeCount;
    void Awake() override;
    void Describe(engine::FieldVisitor& v) override;
};

// Loads a scene by name as it wakes, as a scene-cycling tool does.
class SceneOpener : public engine::Behaviour {
    VZ_BEHAVIOUR(SceneOpener)
  public:
    std::string sceneName;
    void Awake() override;
    void Describe(engine::FieldVisitor& v) override;
};

class ContentTest : public vztest::WorldTest {
  protected:
    engine::render::RecordingDevice device;
    engine::Registration deviceLoan = world.context().lend<engine::render::Device>(device);
    std::filesystem::path dir;
    std::unique_ptr<engine::content::ContentLoader> loader;

    ContentTest();
    ~ContentTest() override;
    // Writes a file under the content root (folders made as needed).
    void Write(const std::string& relative, const std::string& text);
    std::string Read(const std::string& relative) const;
    // How problems name a file of the root.
    std::string Shown(const std::string& relative) const {
        return loader->root().Display(relative);
    }
    // The problems of loading `relative` as a scene ("" when it loads).
    std::string ProblemsOf(const std::string& relative);
    // The problems of loading `relative` as an asset, one a line ("" when it loads).
    std::string AssetProblemsOf(const std::string& relative);
};

// Standard base64 with padding, for data URIs.
std::string Base64(const std::string& bytes);

// "line:column" of the first occurrence of `anchor` in `text` (1-based).
std::string PlaceOf(const std::string& text, const std::string& anchor);

}  // namespace contenttest

VZ_ENUM_NAMES(contenttest::AllKinds::Mode, {"MODE_OFF", 0}, {"MODE_ON", 1}, {"MODE_AUTO", 7});
