// Loading, cloning and describing back agree: what a scene file says is what
// the World holds, what a clone holds, and what a reload of the description holds.
#include <gmock/gmock.h>

#include "common/gltf_fixtures.h"
#include "content_fixture.h"
#include "platform/anim/animator_controller.h"
#include "platform/content/scene_writer.h"

using namespace engine;
using contenttest::ContentTest;
using Json = content::Json;

namespace {

// Equal up to float rounding; the first difference is named by its pointer.
bool Near(const Json& a, const Json& b, const std::string& at, std::string& where) {
    // Numbers are compared before the types are, because JSON may hold the same value as an
    // integer on one side and as a float on the other: 1 and 1.0 differ in type but count as equal
    // here.
    if (a.is_number() && b.is_number()) {
        // There is no return for numbers further apart than 1e-4: they skip the branches below and
        // reach the report at the bottom, which writes both values.
        if (std::fabs(a.get<double>() - b.get<double>()) <= 1e-4) return true;
    } else if (a.type() == b.type() && a.is_array() && a.size() == b.size()) {
        // A failing element has already set `where`, so each level passes the false up untouched
        // and the longest pointer survives, such as /nodes/0/position/1. Arrays of different
        // lengths never get here; they fail the plain comparison below and are reported whole.
        for (size_t i = 0; i < a.size(); ++i)
            if (!Near(a[i], b[i], at + "/" + std::to_string(i), where)) return false;
        return true;
    } else if (a.type() == b.type() && a.is_object() && a.size() == b.size()) {
        // Walking only a's keys is enough: the sizes are equal, so if b has every key of a it can
        // have no other.
        for (const auto& [k, v] : a.items()) {
            // The comma operator sets `where` and then yields false. The test has to come before
            // b[k], since reading an absent key of a const Json is not allowed.
            if (!b.contains(k)) return where = at + "/" + k + " (missing)", false;
            if (!Near(v, b[k], at + "/" + k, where)) return false;
        }
        return true;
    } else if (a == b) {
        // Strings, booleans and nulls must match exactly. Pairs of different type or size also end
        // up here, and fail.
        return true;
    }
    where = at + ": " + a.dump() + " vs " + b.dump();
    return false;
}

// Holds one of each kind of value and reference. World refers to Child and Far before the text
// reaches them, so a reference can be resolved only once the nodes exist. Child has two AllKinds,
// so the peer's index 1 means the second, disabled one.
const char* SCENE = R"({"nodes": [
  {"name": "World", "position": [1, 2, 3], "rotation": [10, 20, 30], "scale": [1, 2, 1],
   "components": [{"class": "AllKinds", "fields": {
      "flag": true, "count": 4, "speed": 0.25, "label": "round", "v4": [1, 2, 3, 4],
      "turn": [0.5, 0.5, 0.5, 0.5], "tint": "#336699CC", "mode": "MODE_ON",
      "target": {"node": "World/Child"}, "peer": {"component": "World/Child", "class": "AllKinds", "index": 1},
      "material": {"asset": "red.material.json"}, "mesh": {"primitive": "Quad"},
      "numbers": [5, 6], "nodes": [{"node": "Far"}, null], "pairs": [{"a": 1, "b": "p"}],
      "onFire": [{"target": {"component": "Far", "class": "Receiver"}, "handler": "Hit", "argument": 9}]}}],
   "children": [{"name": "Child", "active": false, "layer": 2,
                 "components": [{"class": "AllKinds"}, {"class": "AllKinds", "enabled": false,
                                 "fields": {"target": {"template": "t.json"}}}]}]},
  {"name": "Far", "components": [{"class": "Receiver"}, {"class": "Waker", "fields": {"other": {"template": "t.json"}}}]}
]})";

// The root refers to its own child by node and by component, and to itself through its own file
// name, so both a load and a clone have to turn these into references within the one tree.
const char* TEMPLATE = R"({"root": {"name": "T", "components": [
    {"class": "Waker", "fields": {"other": {"node": "T/Inner"}, "setting": 2}},
    {"class": "AllKinds", "fields": {"peer": {"component": "T/Inner"}, "target": {"template": "t.json"},
                                     "onFire": [{"target": {"component": "T/Inner", "class": "Receiver"}, "handler": "Ping"}]}}],
  "children": [{"name": "Inner", "position": [0, 1, 0], "components": [{"class": "AllKinds"}, {"class": "Receiver"}]}]}})";

// Compares two descriptions rather than the description with SCENE, because the writer may spell a
// value differently from the file: the tint goes in as a hex string and comes out as an array of
// numbers.
TEST_F(ContentTest, ADescribedSceneReloadsToTheSameScene) {
    Write("red.material.json", R"({"shader": "Engine/Unlit"})");
    // SCENE names the material and the template by file, so both have to be on disk before the
    // scene is loaded.
    Write("t.json", TEMPLATE);
    Write("scene.json", SCENE);
    content::SceneWriter writer(loader.get());
    const Json first = writer.WriteScene(loader->LoadScene("scene.json"));

    // What the file said is in the description.
    const Json& fields = first["nodes"][0]["components"][0]["fields"];
    EXPECT_EQ(fields["label"], "round");
    EXPECT_EQ(fields["mode"], "MODE_ON");
    // Far from the default, so a dropped index would show: without it the reference could not tell
    // Child's two AllKinds apart.
    EXPECT_EQ(fields["peer"],
              (Json{{"component", "World/Child"}, {"class", "AllKinds"}, {"index", 1}}));
    EXPECT_EQ(fields["material"], (Json{{"asset", "red.material.json"}}));
    EXPECT_EQ(fields["mesh"], (Json{{"primitive", "Quad"}}));
    EXPECT_EQ(first["nodes"][0]["children"][0]["components"][1]["fields"]["target"],
              (Json{{"template", "t.json"}}));
    EXPECT_EQ(fields["onFire"][0]["argument"], 9);
    // Blue is hex 99, which is 153, and 153 / 255 = 0.6.
    EXPECT_NEAR(fields["tint"][2].get<double>(), 0.6, 1e-6);
    EXPECT_EQ(first["nodes"][0]["children"][0]["layer"], 2);

    // The description is itself a scene file. It is loaded into a second scene while the first
    // still exists in the same world.
    Write("again.json", first.dump(2));
    Scene* again = world.CreateScene("Again");
    const Json second = writer.WriteScene(loader->LoadScene("again.json", *again));
    std::string where;
    EXPECT_TRUE(Near(first, second, "", where)) << where;
}

// Template and clone go through the same writer, each as the only root, so any field that cloning
// loses or leaves pointing elsewhere shows up as a difference.
TEST_F(ContentTest, ACloneDescribesLikeItsTemplate) {
    Write("t.json", TEMPLATE);
    engine::Node* t = loader->LoadTemplate("t.json");
    engine::Node* clone = world.Instantiate(t);
    clone->name = t->name;  // paths in the description start with the root's name
    content::SceneWriter writer(loader.get());
    const Json original = writer.WriteScene({t});
    const Json copy = writer.WriteScene({clone});
    std::string where;
    EXPECT_TRUE(Near(original, copy, "", where)) << where;
    // References inside the template point inside the clone; the template's
    // reference to itself is now the clone's to itself.
    EXPECT_EQ(clone->GetComponent<contenttest::Waker>()->other.get(), clone->Find("Inner"));
    EXPECT_EQ(clone->GetComponent<contenttest::AllKinds>()->target.get(), clone);
    // The file says {"template": "t.json"}, but the referenced node is among those being
    // described, so the writer gives its path instead. Component 1 is the AllKinds; the Waker is
    // 0.
    EXPECT_EQ(original["nodes"][0]["components"][1]["fields"]["target"], (Json{{"node", "T"}}));
}

}  // namespace

// The scene names its parts in full, as #Strip and #Rig, and the description shortens them. The
// reload then shows that the short form finds the same parts.
TEST_F(ContentTest, AGltfPartDescribesItselfByTheFileAndItsName) {
    Write("strip.gltf", slopetools::SkinnedStripGltf());
    Write("c.controller.json", R"({"layers": [{"name": "Base", "states": [
        {"name": "slide", "clip": {"asset": "strip.gltf#slide"}}]}]})");
    Write("scene.json", R"({"nodes": [{"name": "Figure", "components": [
        {"class": "Animator", "fields": {"controller": {"asset": "c.controller.json"}}},
        {"class": "SkinnedMeshRenderer", "fields": {
          "mesh": {"asset": "strip.gltf#Strip"}, "skin": {"asset": "strip.gltf#Rig"}}}]}]})");
    content::SceneWriter writer(loader.get());
    const Json first = writer.WriteScene(loader->LoadScene("scene.json"));
    // The first part of its kind is the file; the skeleton made on waking is
    // described with the scene's own nodes.
    const Json& fields = first["nodes"][0]["components"][1]["fields"];
    EXPECT_EQ(fields["mesh"], (Json{{"asset", "strip.gltf"}}));
    EXPECT_EQ(fields["skin"], (Json{{"asset", "strip.gltf"}}));
    // The scene file gives Figure no children, so this node can only come from the skeleton.
    EXPECT_EQ(first["nodes"][0]["children"][0]["name"], "Root");

    Write("again.json", first.dump(2));
    Scene* again = world.CreateScene("Again");
    const auto roots = loader->LoadScene("again.json", *again);
    ASSERT_EQ(roots.size(), 1u);
    // The description now lists Root and Tip as ordinary nodes, so waking has to use those. A
    // second Tip under Root would make the count 2.
    EXPECT_EQ(roots[0]->Find("Root/Tip")->parent()->childCount(), 1);  // not made twice
    const Json second = writer.WriteScene(roots);
    std::string where;
    EXPECT_TRUE(Near(first, second, "", where)) << where;
    std::vector<content::Problem> problems;
    // The clip is reached through the controller, since the scene's description names only the
    // controller file. The callback turns a reason into a Problem, with no place filled in.
    const auto* slide =
        loader->assets().Load("c.controller.json", problems, [](const std::string& w) {
            content::Problem p;
            p.reason = w;
            return p;
        });
    ASSERT_NE(slide, nullptr);
    const auto* controller = dynamic_cast<const AnimatorController*>(slide);
    // The cast gives null if the file loaded as another kind of asset, and the next check
    // dereferences it.
    ASSERT_NE(controller, nullptr);
    // A clip keeps its part name in the path, unlike the mesh and skin above.
    EXPECT_EQ(loader->assets().PathOf(controller->layers[0].states[0].clip.get()),
              "strip.gltf#slide");
}
