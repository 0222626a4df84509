// The content tests' fixture and behaviours (no tests of its own).
#include <unistd.h>

#include "common/gltf_fixtures.h"
#include "content_fixture.h"
#include "platform/core/type_registry.h"

namespace contenttest {

namespace fs = std::filesystem;

// The base describes its own fields first. Each string here is the key that a scene's "fields"
// object uses for that member, so renaming one breaks the scenes that set it.
void AllKinds::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("flag", flag);
    v.Field("count", count);
    v.Field("speed", speed);
    v.Field("precise", precise);
    v.Field("label", label);
    v.Field("v2", v2);
    v.Field("v3", v3);
    v.Field("v4", v4);
    v.Field("turn", turn);
    v.Field("tint", tint);
    v.Field("mode", mode);
    v.Field("target", target);
    v.Field("peer", peer);
    v.Field("material", material);
    v.Field("mesh", mesh);
    v.Field("numbers", numbers);
    v.Field("nodes", nodes);
    v.Field("pair", pair);
    v.Field("pairs", pairs);
    v.Field("onFire", onFire);
}

void Receiver::DescribeHandlers(engine::HandlerList& h) {
    // Both lambdas hold `this`, so the list must not be used once this Receiver is gone. The flag
    // is true for the handler that uses its int and false for the one that ignores it.
    h.push_back({"Hit", true, [this](int n) { ++hits, lastHit = n; }});
    h.push_back({"Ping", false, [this](int) { ++pings; }});
}

int Waker::awakeCount = 0;
// Copies what is visible at this moment, so a reference or setting filled in after waking still
// shows as missing to a test.
void Waker::Awake() {
    ++awakeCount;
    settingAtAwake = setting;
    otherAtAwake = static_cast<bool>(other);
    farAtAwake = engine::World::Require().FindNode("Far") != nullptr;
}
void Waker::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("other", other);
    v.Field("setting", setting);
}

void SceneOpener::Awake() {
    engine::World::Require().LoadSceneAdditive(sceneName);
}
void SceneOpener::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("sceneName", sceneName);
}

ContentTest::ContentTest() {
    // The test scenes name these classes.
    engine::TypeRegistry& types = engine::TypeRegistry::Get();
    types.Register<AllKinds>("AllKinds");
    types.Register<Receiver>("Receiver");
    types.Register<Waker>("Waker");
    types.Register<SceneOpener>("SceneOpener");
    static int serial = 0;
    // The process id keeps parallel runs apart and the serial keeps the tests of one process
    // apart: the third fixture in process 4321 gets "vuruz-content-4321-3".
    dir = fs::temp_directory_path() /
          ("vuruz-content-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    // An earlier process with the same id may have left its folder behind.
    fs::remove_all(dir);
    fs::create_directories(dir / "root");
    loader = std::make_unique<engine::content::ContentLoader>(world, dir / "root");
    // The counter is static, so the wakes of the test before would otherwise carry over.
    Waker::awakeCount = 0;
}

ContentTest::~ContentTest() {
    // The loader goes first, while the folder and the world it was given still exist.
    loader.reset();
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    fs::remove_all(dir, ec);
}

void ContentTest::Write(const std::string& relative, const std::string& text) {
    const fs::path p = dir / "root" / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string ContentTest::Read(const std::string& relative) const {
    std::ifstream in(dir / "root" / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ContentTest::ProblemsOf(const std::string& relative) {
    try {
        loader->LoadScene(relative);
        return "";
    } catch (const engine::content::ContentError& e) {
        return e.what();
    }
}

std::string ContentTest::AssetProblemsOf(const std::string& relative) {
    std::vector<engine::content::Problem> problems;
    engine::Object* asset = loader->assets().Load(relative, problems, [&](const std::string& why) {
        engine::content::Problem p;
        p.file = relative;
        p.reason = why;
        return p;
    });
    std::string out;
    for (const auto& p : problems) out += p.ToString() + "\n";
    // A null asset with no problem gets a text of its own, because "" stands for success.
    if (!asset && out.empty()) out = "<refused without a problem>";
    return out;
}

std::string Base64(const std::string& bytes) {
    return slopetools::Base64(bytes);
}

std::string PlaceOf(const std::string& text, const std::string& anchor) {
    const size_t at = text.find(anchor);
    if (at == std::string::npos) return "<anchor " + anchor + " not found>";
    int line = 1, column = 1;
    // UTF-8 continuation bytes (10xxxxxx) add no column, so a two-byte letter counts once. For "c"
    // in "a\nbc" the scan passes 'a', the newline and 'b' and gives "2:2".
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line, column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

}  // namespace contenttest
