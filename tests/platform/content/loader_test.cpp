// Loading scene and template files: every field kind, references of every
// form, templates, and that a load either happens whole or not at all.
#include <gmock/gmock.h>

#include <functional>

#include "content_fixture.h"
#include "platform/content/scene_writer.h"
#include "platform/core/world.h"
#include "platform/render/shaders/builtin_shaders.h"

using namespace engine;
using contenttest::AllKinds;
using contenttest::ContentTest;
using contenttest::PlaceOf;
using contenttest::Receiver;
using contenttest::Waker;
using ::testing::HasSubstr;

namespace {

// Several tests write this text as materials/red.material.json. "_Offset" has only two numbers on
// purpose: read back as a vec4 it must give (1, 2, 0, 0).
const char* RED_MATERIAL = R"({"shader": "Engine/Unlit", "colors": {"_Color": [1, 0, 0, 1]},
  "floats": {"_Glow": 0.5}, "vectors": {"_Offset": [1, 2]}, "keywords": ["RED"]})";

// The references run forwards as well as back: World names "World/Child" and "Far" before either
// is written, so names can only be resolved once the file's nodes are known. Child is inactive and
// its AllKinds disabled, and both must still be reachable by reference. Each entry of "pairs"
// leaves one member out, and the second "onFire" binding gives neither class nor argument.
const char* EVERY_KIND = R"({"nodes": [
  {"name": "World", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
   "components": [{"class": "AllKinds", "fields": {
      "flag": true, "count": -7, "speed": 2.5, "precise": 0.125, "label": "hi",
      "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4], "turn": [0, 0, 90], "tint": "#FF000080",
      "mode": "MODE_AUTO",
      "target": {"node": "World/Child"},
      "peer": {"component": "World/Child", "class": "AllKinds"},
      "material": {"asset": "materials/red.material.json"},
      "mesh": {"primitive": "Cube"},
      "numbers": [1, 2, 3],
      "nodes": [{"node": "World"}, null, {"node": "Far"}],
      "pair": {"a": 4, "b": "x"},
      "pairs": [{"a": 1}, {"b": "y"}],
      "onFire": [{"target": {"component": "Far", "class": "Receiver"}, "handler": "Hit", "argument": 3},
                 {"target": {"component": "Far"}, "handler": "Ping"}]}}],
   "children": [{"name": "Child", "active": false, "components": [{"class": "AllKinds", "enabled": false}]}]},
  {"name": "Far", "components": [{"class": "Receiver"}]}
]})";

// The material is written first because the scene names it by path. The checks then follow the
// order of the text in EVERY_KIND, so a key added there needs its check here.
TEST_F(ContentTest, ASceneFileFillsEveryKindOfField) {
    Write("materials/red.material.json", RED_MATERIAL);
    Write("scene.json", EVERY_KIND);
    // The roots come back in file order: roots[0] is World and roots[1] is Far. The reference
    // checks below rest on that order.
    std::vector<engine::Node*> roots = loader->LoadScene("scene.json");
    ASSERT_EQ(roots.size(), 2u);
    engine::Node* w = roots[0];
    EXPECT_FALSE(w->IsTemplate());
    EXPECT_EQ(w->localPosition(), glm::vec3(1, 2, 3));
    // Angles in the file are degrees. They are compared with a small tolerance because a turn does
    // not come back bit for bit as the number written.
    EXPECT_NEAR(w->localEulerAngles().y, 90.0f, 1e-3f);
    EXPECT_EQ(w->localScale(), glm::vec3(2, 2, 2));
    // The lines below use child without a further test, so a null here has to end the test at
    // once.
    engine::Node* child = w->Find("Child");
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->activeSelf());
    EXPECT_FALSE(child->GetComponent<AllKinds>()->enabled());

    auto* k = w->GetComponent<AllKinds>();
    ASSERT_NE(k, nullptr);
    EXPECT_TRUE(k->flag);
    EXPECT_EQ(k->count, -7);
    EXPECT_EQ(k->speed, 2.5f);
    EXPECT_EQ(k->precise, 0.125);
    EXPECT_EQ(k->label, "hi");
    EXPECT_EQ(k->v2, glm::vec2(1, 2));
    EXPECT_EQ(k->v3, glm::vec3(1, 2, 3));
    EXPECT_EQ(k->v4, glm::vec4(1, 2, 3, 4));
    // Three numbers for a quaternion field are angles in degrees about x, y and z, so [0, 0, 90]
    // reads back as 90 about z.
    EXPECT_NEAR(math::ToEuler(k->turn).z, 90.0f, 1e-3f);
    // The last two digits are the alpha: hex 80 is 128, and 128 / 255 is about 0.502, not exactly
    // a half.
    EXPECT_EQ(k->tint, (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(k->mode, AllKinds::Mode::MODE_AUTO);
    EXPECT_EQ(k->target.get(), child);
    // World and Child both carry an AllKinds, so comparing with the child's own component shows
    // that the path was followed and not just the class matched.
    EXPECT_EQ(k->peer.get(), child->GetComponent<AllKinds>());
    ASSERT_TRUE(k->material);
    EXPECT_EQ(k->material->GetVector("_Color"), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(k->material->GetFloat("_Glow"), 0.5f);
    EXPECT_EQ(k->material->GetVector("_Offset"), glm::vec4(1, 2, 0, 0));
    EXPECT_TRUE(k->material->IsKeywordEnabled("RED"));
    ASSERT_TRUE(k->mesh);
    // The primitive is compared by its vertex count with a cube made directly.
    EXPECT_EQ(k->mesh->vertices().size(), Mesh::Cube()->vertices().size());
    EXPECT_EQ(k->numbers.items(), (std::vector<int>{1, 2, 3}));
    // The null in the list stays as an empty entry. Dropping it would give a size of 2 and move
    // Far from index 2 to index 1.
    ASSERT_EQ(k->nodes.size(), 3u);
    EXPECT_EQ(k->nodes[0].get(), w);
    EXPECT_FALSE(k->nodes[1]);
    EXPECT_EQ(k->nodes[2].get(), roots[1]);
    EXPECT_EQ(k->pair.a, 4);
    EXPECT_EQ(k->pair.b, "x");
    ASSERT_EQ(k->pairs.size(), 2u);
    EXPECT_EQ(k->pairs[0].a, 1);
    EXPECT_EQ(k->pairs[1].b, "y");

    // One Invoke runs both bindings: Hit with the argument 3 from the file, then Ping, which takes
    // none. Each counter must stand at exactly 1, so a binding lost or made twice would show.
    k->onFire.Invoke();
    auto* r = roots[1]->GetComponent<Receiver>();
    EXPECT_EQ(r->hits, 1);
    EXPECT_EQ(r->lastHit, 3);
    EXPECT_EQ(r->pings, 1);
    // Checked last, so that it covers the load and the Invoke alike.
    EXPECT_EQ(log().ErrorCount(), 0);
}

// The accepted spellings of values, each with what it must give.
TEST_F(ContentTest, EveryAcceptedSpellingGivesItsValue) {
    // The fields text becomes the "fields" object of the root's AllKinds, and holds is then asked
    // about that loaded component.
    struct Case {
        const char* fields;
        std::function<bool(const AllKinds&)> holds;
    };
    // Some rows sit on an edge. The turn [0, 0, 0, 2] is in x, y, z, w order with length 2 and
    // must come out as the unit quaternion, which glm::quat writes w first as (1, 0, 0, 0). The
    // count -2147483648 is the lowest int. "index": 1 counts from zero and picks the second
    // AllKinds of the child, the disabled one, which is why its test asks for !enabled().
    const Case cases[] = {
        {R"({"tint": "#336699"})",
         [](const AllKinds& k) {
             // Each pair of hex digits is divided by 255: 33 is 51 and gives 0.2, 66 is 102 and
             // gives 0.4, 99 is 153 and gives 0.6. With no fourth pair the alpha is 1.
             return k.tint == Color{0.2f, 0.4f, 0.6f, 1};
         }},
        {R"({"tint": "#33669900"})", [](const AllKinds& k) { return k.tint.a == 0; }},
        {R"({"tint": [0.5, 0.25, 1]})",
         [](const AllKinds& k) {
             // An array of three numbers leaves out the alpha, which then is 1 and not 0.
             return k.tint == Color{0.5f, 0.25f, 1, 1};
         }},
        {R"({"turn": [0, 0, 0, 2]})",
         [](const AllKinds& k) { return k.turn == glm::quat(1, 0, 0, 0); }},
        {R"({"turn": [0, 90, 0]})",
         [](const AllKinds& k) {
             // The turn is judged by what it does to a vector: 90 degrees about y takes +z to +x.
             // That avoids comparing quaternions, where q and -q are the same turn, and the small
             // limit allows for float rounding.
             return glm::length(k.turn * glm::vec3(0, 0, 1) - glm::vec3(1, 0, 0)) < 1e-5f;
         }},
        {R"({"count": -2147483648})", [](const AllKinds& k) { return k.count == INT32_MIN; }},
        {R"({"precise": 1e300, "speed": 3})",
         [](const AllKinds& k) { return k.precise == 1e300 && k.speed == 3; }},
        {R"({"numbers": [], "nodes": []})",
         [](const AllKinds& k) { return k.numbers.empty() && k.nodes.empty(); }},
        {R"({"pair": {}})", [](const AllKinds& k) { return k.pair.a == 0 && k.pair.b.empty(); }},
        {R"({"label": "Grüße \u00e9\n"})",
         [](const AllKinds& k) { return k.label == "Grüße \u00e9\n"; }},
        {R"({"target": {"node": "Ünï/Çhild"}})",
         [](const AllKinds& k) { return k.target && k.target->name == "Çhild"; }},
        {R"({"peer": {"component": "Ünï/Çhild", "index": 1}})",
         [](const AllKinds& k) { return k.peer && !k.peer->enabled(); }},
        {R"({"onFire": []})", [](const AllKinds& k) { return k.onFire.bindings.empty(); }},
    };
    // Gives each case a file of its own: valid1.json, valid2.json and so on.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const std::string file = "valid" + std::to_string(++n) + ".json";
        // A byte order mark and non-ASCII names are fine too.
        Write(
            file,
            "\xEF\xBB\xBF" +
                std::string(
                    R"({"nodes": [{"name": "Ünï", "components": [{"class": "AllKinds", "fields": )") +
                c.fields +
                R"(}], "children": [{"name": "Çhild", "components": [{"class": "AllKinds"},
                        {"class": "AllKinds", "enabled": false}]}]}]})");
        // A refusal is caught inside the loop and becomes a failure of its own case, so the cases
        // after it still run. Uncaught, it would end the test at the first one.
        try {
            auto roots = loader->LoadScene(file);
            EXPECT_TRUE(c.holds(*roots[0]->GetComponent<AllKinds>()));
        } catch (const content::ContentError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// One file of every kind of fault; each gives the problem it must, at the
// place it must, and no others.
struct BadCase {
    // Shown by SCOPED_TRACE beside a failure, so it should tell the case apart from the others.
    const char* name;
    // The full text of scene.json. Expected places are worked out from this same string, so its
    // line breaks and spacing count.
    std::string scene;
    // Further files to write, path to text. A file named in expected must be either scene.json or
    // a key of this map, since its text is looked up there with at().
    std::map<std::string, std::string> files;
    // (file, anchor in that file, reason fragment); an empty anchor: no place.
    std::vector<std::tuple<std::string, std::string, std::string>> expected;
};

// An anchor is a piece of the file's text that marks where the problem must be reported, so it
// should be long enough to pick out the right spot. "Twin" stands three times in its scene, but
// the anchor "Twin"}}} fits only the reference. In the same way the anchor for Reciever runs on
// into "fields", which follows the name only on the component and not in the references to it.
std::vector<BadCase> BadCases() {
    // Wraps one "fields" object in a scene with two roots: World with the AllKinds that gets the
    // fields, and Far with a Receiver. Cases can therefore refer to "World" and "Far" without
    // writing them. World has no children, so "World/Missing" fails at its second step. The text
    // is copied into the result, so a pointer into a temporary string, as the long label passes,
    // need only live for the call.
    auto one = [](const char* fields) {
        return std::string(
                   R"({"nodes": [{"name": "World", "components": [{"class": "AllKinds", "fields": )") +
               fields + R"(}]}, {"name": "Far", "components": [{"class": "Receiver"}]}]})";
    };
    // The limit cases stand just past the limit or well beyond it. 16385 characters is one more
    // than the 16384 allowed, layer 32 is one past 31, 3000000000 is above the largest int,
    // 2147483647, and 1e400 is above the largest double, about 1.8e308. A case with a knock-on,
    // such as a reference to a class that could not be made, lists only the root problem, and the
    // test below then refuses any extra one.
    return {
        {"syntax",
         "{\"nodes\": [\n  {\"name\": \"A\",, }\n]}",
         {},
         {{"scene.json", ", }", "syntax error while parsing object key"}}},
        {"unknown class",
         R"({"nodes": [{"name": "A", "components": [{"class": "Nope"}]}]})",
         {},
         {{"scene.json", "\"Nope\"", "unknown component class 'Nope'"}}},
        {"misspelt class",
         R"({"nodes": [{"name": "A", "components": [{"class": "AllKind"}]}]})",
         {},
         {{"scene.json", "\"AllKind\"",
           "unknown component class 'AllKind' (did you mean 'AllKinds'?)"}}},
        {"timeline clip class as a component",
         R"({"nodes": [{"name": "A", "components": [{"class": "PlayableAssetVATPlayer"}]}]})",
         {},
         {{"scene.json", "\"PlayableAssetVATPlayer\"",
           "'PlayableAssetVATPlayer' is a timeline clip, not a component class"}}},
        // Fields, references and bindings of a component that could not be made
        // would only repeat its one problem.
        {"unknown class without its knock-on",
         R"({"nodes": [{"name": "World", "components": [{"class": "AllKinds", "fields": {
               "peer": {"component": "Far", "class": "Reciever"},
               "onFire": [{"target": {"component": "Far", "class": "Reciever"}, "handler": "Hit", "argument": 1},
                          {"target": {"component": "Far"}, "handler": "Ping"}]}}]},
             {"name": "Far", "components": [{"class": "Reciever", "fields": {"bogus": 1}}]}]})",
         {},
         {{"scene.json", "\"Reciever\", \"fields",
           "unknown component class 'Reciever' (did you mean 'Receiver'?)"}}},
        {"unknown class in a referred template",
         one(R"({"peer": {"template": "templates/t.json", "class": "Ghost"}})"),
         {{"templates/t.json", R"({"root": {"name": "T", "components": [{"class": "Ghost"}]}})"}},
         {{"templates/t.json", "\"Ghost\"", "unknown component class 'Ghost'"}}},
        {"misspelt field",
         one(R"({"speeed": 1})"),
         {},
         {{"scene.json", "\"speeed\"",
           "unknown field 'speeed' of AllKinds (did you mean 'speed'?)"}}},
        {"unknown field",
         one(R"({"wobble": 1})"),
         {},
         {{"scene.json", "\"wobble\"", "unknown field 'wobble' of AllKinds (fields: flag, count"}}},
        {"wrong type",
         one(R"({"speed": "fast"})"),
         {},
         {{"scene.json", "\"fast\"",
           "wrong type for field 'speed' (float): expected a number, found the string \"fast\""}}},
        {"fraction for an int",
         one(R"({"count": 1.5})"),
         {},
         {{"scene.json", "1.5",
           "wrong type for field 'count' (int): expected a whole number, found the number 1.5"}}},
        // A value deeper in a field names the whole path to it, as an author writes it.
        {"wrong type in a list",
         one(R"({"numbers": [1, "two"]})"),
         {},
         {{"scene.json", "\"two\"",
           "wrong type for field 'numbers[1]' (int): expected a whole number, found the string "
           "\"two\""}}},
        {"wrong type in a struct in a list",
         one(R"({"pairs": [{"a": 1}, {"b": 2}]})"),
         {},
         {{"scene.json", "2}]",
           "wrong type for field 'pairs[1].b' (string): expected a string, found the number 2"}}},
        {"wrong type of a vector's number",
         one(R"({"v2": [1, "y"]})"),
         {},
         {{"scene.json", "\"y\"",
           "wrong type for field 'v2[1]' (vec2): expected a number, found the string \"y\""}}},
        {"wrong type of a node's placement",
         R"({"nodes": [{"name": "A", "position": [0, 1]}]})",
         {},
         {{"scene.json", "[0, 1]",
           "wrong type for field 'position' (vec3): expected an array of 3 numbers"}}},
        {"node where a component is bound",
         one(R"({"peer": {"node": "Far"}})"),
         {},
         {{"scene.json", "{\"node\"",
           "wrong type for field 'peer' (Ref<contenttest::AllKinds>): node 'Far' is a node"}}},
        {"int out of range",
         one(R"({"count": 3000000000})"),
         {},
         {{"scene.json", "3000000000", "the number 3000000000 is out of range for an int"}}},
        {"short vector",
         one(R"({"v3": [1, 2]})"),
         {},
         {{"scene.json", "[1, 2]",
           "wrong type for field 'v3' (vec3): expected an array of 3 numbers, found an array of "
           "2"}}},
        {"bad colour",
         one(R"({"tint": "#12345"})"),
         {},
         {{"scene.json", "\"#12345\"", "a colour string is \"#RRGGBB\" or \"#RRGGBBAA\""}}},
        {"unknown enum member",
         one(R"({"mode": "MODE_MAYBE"})"),
         {},
         {{"scene.json", "\"MODE_MAYBE\"", "unknown member 'MODE_MAYBE' of enum"},
          {"scene.json", "\"MODE_MAYBE\"", "(members: MODE_OFF, MODE_ON, MODE_AUTO)"}}},
        {"dangling node",
         one(R"({"target": {"node": "World/Missing"}})"),
         {},
         {{"scene.json", "\"World/Missing\"",
           "no node 'World/Missing' in this file: 'World' has no child named 'Missing'"}}},
        {"dangling root",
         one(R"({"target": {"node": "Nowhere"}})"),
         {},
         {{"scene.json", "\"Nowhere\"",
           "no node 'Nowhere' in this file: no root node is named 'Nowhere'"}}},
        {"no such component",
         one(R"({"peer": {"component": "Far", "class": "AllKinds"}})"),
         {},
         {{"scene.json", "{\"component\"", "no component of class AllKinds on node 'Far'"}}},
        {"node for a component",
         one(R"({"peer": {"node": "Far"}})"),
         {},
         {{"scene.json", "{\"node\"", "node 'Far' is a node; write {\"component\": \"Far\"}"}}},
        {"ambiguous path",
         R"({"nodes": [{"name": "Twin"}, {"name": "Twin"},
             {"name": "A", "components": [{"class": "AllKinds", "fields": {"target": {"node": "Twin"}}}]}]})",
         {},
         {{"scene.json", "\"Twin\"}}}",
           "node path 'Twin' is ambiguous: 2 nodes named 'Twin' are roots"}}},
        {"missing asset",
         one(R"({"material": {"asset": "materials/none.material.json"}})"),
         {},
         {{"scene.json", "\"materials/none",
           "missing asset 'materials/none.material.json': no such file"}}},
        {"asset of the wrong kind",
         one(R"({"material": {"primitive": "Cube"}})"),
         {},
         {{"scene.json", "{\"primitive\"", "primitive 'Cube' is a Mesh"}}},
        {"escaping asset path",
         one(R"({"material": {"asset": "../outside.material.json"}})"),
         {},
         {{"scene.json", "\"../outside",
           "path '../outside.material.json' leaves the content root"}}},
        {"absolute asset path",
         one(R"({"material": {"asset": "/etc/passwd"}})"),
         {},
         {{"scene.json", "\"/etc/passwd\"",
           "is absolute: content paths are relative to the content root"}}},
        {"unknown handler",
         one(R"({"onFire": [{"target": {"component": "Far", "class": "Receiver"}, "handler": "Explode"}]})"),
         {},
         {{"scene.json", "\"Explode\"",
           "unknown handler 'Explode' of Receiver (handlers: Hit, Ping)"}}},
        {"misspelt handler",
         one(R"({"onFire": [{"target": {"component": "Far", "class": "Receiver"}, "handler": "Hti"}]})"),
         {},
         {{"scene.json", "\"Hti\"", "unknown handler 'Hti' of Receiver (did you mean 'Hit'?)"}}},
        {"handler without its argument",
         one(R"({"onFire": [{"target": {"component": "Far"}, "handler": "Hit"}]})"),
         {},
         {{"scene.json", "\"Hit\"",
           "handler 'Hit' of Receiver takes an int: the binding needs \"argument\""}}},
        {"repeated key",
         R"({"nodes": [{"name": "A", "name": "B"}]})",
         {},
         {{"scene.json", "\"name\": \"B\"", "the key 'name' is written twice in this object"}}},
        {"template file as a scene",
         R"({"root": {"name": "A"}})",
         {},
         {{"scene.json", "\"root\"", "\"root\" makes a template file: a scene file has \"nodes\""},
          {"scene.json", "{", "a scene file needs \"nodes\""}}},
        {"missing template",
         one(R"({"target": {"template": "templates/none.json"}})"),
         {},
         {{"scene.json", "\"templates/none",
           "missing template 'templates/none.json': no such file"}}},
        {"fault inside a template",
         one(R"({"target": {"template": "templates/t.json"}})"),
         {{"templates/t.json", R"({"root": {"name": "T", "components": [{"class": "Ghost"}]}})"}},
         {{"templates/t.json", "\"Ghost\"", "unknown component class 'Ghost'"}}},
        {"fault inside a material",
         one(R"({"material": {"asset": "m.material.json"}})"),
         {{"m.material.json",
           "{\"shader\": \"Engine/Unlit\",\n \"floats\": {\"_Glow\": \"bright\"}}"}},
         {{"m.material.json", "\"bright\"",
           "wrong type for float property '_Glow': expected a number, found the string "
           "\"bright\""}}},
        {"fault inside a shader",
         one(R"({"material": {"asset": "m.material.json"}})"),
         {{"m.material.json", R"({"shader": "bad.glsl"})"},
          {"bad.glsl",
           "#pass A\n#fragment\nvoid main() {}\n#pass  A\n#fragment\nvoid main() {}\n"}},
         {{"bad.glsl", "#pass  A", "a second pass named 'A'"}}},
        {"unknown shader chunk",
         one(R"({"material": {"asset": "m.material.json"}})"),
         {{"m.material.json", R"({"shader": "inc.glsl"})"},
          {"inc.glsl", "#include Engine/FullScreenInputs\n#include Engine/Hsah\nvoid main() {}\n"}},
         {{"inc.glsl", "#include Engine/Hsah", "no shader chunk named 'Engine/Hsah' (known: "}}},
        {"layer outside 0 to 31",
         R"({"nodes": [{"name": "A", "layer": 32}, {"name": "B", "layer": "Ignore Raycast"}]})",
         {},
         {{"scene.json", "32", "\"layer\" is a whole number from 0 to 31, not the number 32"},
          {"scene.json", "\"Ignore Raycast\"", "\"layer\" is a whole number from 0 to 31"}}},
        {"number past a double",
         one(R"({"precise": 1e400})"),
         {},
         {{"scene.json", "1e400", "the number 1e400 is beyond the range of a double"}}},
        {"string past the text limit",
         one((R"({"label": ")" + std::string(16385, 'x') + R"("})").c_str()),
         {},
         {{"scene.json", "\"xxx",
           "the string has 16385 characters: an authored text holds at most 16384"}}},
        {"every fault of a file",
         "{\"nodes\": [\n {\"name\": \"A\", \"components\": [{\"class\": \"Nope\"}]},\n"
         " {\"name\": \"B\", \"colour\": 1, \"name\": \"C\",\n  \"components\": [{\"class\": "
         "\"AllKinds\", \"fields\": {\"count\": true}}]}]}",
         {},
         {{"scene.json", "\"Nope\"", "unknown component class 'Nope'"},
          {"scene.json", "\"colour\"", "unknown key 'colour' in a node"},
          {"scene.json", "\"name\": \"C\"", "the key 'name' is written twice in this object"},
          {"scene.json", "true",
           "wrong type for field 'count' (int): expected a whole number, found true"}}},
    };
}

// The check goes both ways: each expected entry must match some problem, and the number of
// problems must equal the number of distinct expected places. The first finds a lost or misplaced
// message, the second a needless one.
TEST_F(ContentTest, EveryFaultIsReportedWithFilePlaceAndReason) {
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.name);
        // A fresh root per case: assets and templates of one case stay out of the next.
        std::filesystem::remove_all(dir / "root");
        // remove_all took the directory itself as well as its contents, so it is made anew before
        // anything is written.
        std::filesystem::create_directories(dir / "root");
        for (const auto& [path, text] : c.files) Write(path, text);
        Write("scene.json", c.scene);
        // Declared outside the try because the exception is gone once its handler ends, while the
        // problems are needed after it.
        std::vector<content::Problem> problems;
        try {
            loader->LoadScene("scene.json");
            ADD_FAILURE() << "the scene loaded";
            // With no exception there are no problems to compare. Going on would only add a
            // failure for each expected entry.
            continue;
        } catch (const content::ContentError& e) {
            problems = e.problems();
        }
        // A new ContentError is built from the copied problems just for its joined text, which the
        // failure messages below show. It is copied into a string because the temporary ends with
        // this statement.
        const std::string all = content::ContentError(problems).what();
        // Being a set, it counts two expected entries at one place once. A case can thus check two
        // fragments of a single message.
        std::set<std::string> places;
        for (const auto& [file, anchor, fragment] : c.expected) {
            // The place is worked out from the text of the file that the entry names, which need
            // not be the scene: a problem inside a template or shader is reported in that file.
            const std::string text = file == "scene.json" ? c.scene : c.files.at(file);
            // Has the form in which a problem's text begins: file, place, then ": ". The closing
            // ": " matters, as without it a longer place that starts with the same characters
            // would match too.
            const std::string place = anchor.empty()
                                          ? Shown(file) + ": "
                                          : Shown(file) + ":" + PlaceOf(text, anchor) + ": ";
            places.insert(place);
            // One and the same problem has to meet both conditions: its text starts with the
            // place, since rfind(place, 0) looks at position 0 only, and its reason contains the
            // fragment. The right reason at the wrong place does not count.
            bool found = false;
            for (const content::Problem& p : problems)
                found = found || (p.ToString().rfind(place, 0) == 0 &&
                                  p.reason.find(fragment) != std::string::npos);
            EXPECT_TRUE(found) << "expected " << place << "..." << fragment << "\ngot:\n" << all;
        }
        // The unknown enum member has two entries at one place, so exactly one problem is expected
        // there, while "every fault of a file" has four places and needs four. Two separate
        // problems at the same place cannot be written as a case, because they would count as one
        // here.
        EXPECT_EQ(problems.size(), places.size()) << all;
    }
}

// A refused scene leaves no trace: nothing woke, no object stayed (templates
// and assets it brought in included), no file changed.
TEST_F(ContentTest, ARefusedSceneLeavesNothingBehind) {
    Write("materials/red.material.json", RED_MATERIAL);
    // The template carries a Waker too, so a template that stayed behind or ran would show in the
    // same checks as the scene's own nodes.
    Write("templates/t.json", R"({"root": {"name": "T", "components": [{"class": "Waker"}]}})");
    // Node A is sound and brings in a material, a template and a mesh, and only B, written last,
    // is refused. The load therefore has something to undo. The text is kept in a variable to be
    // compared with the file afterwards.
    const std::string scene = R"({"nodes": [
      {"name": "A", "components": [{"class": "Waker", "fields": {"setting": 3}},
        {"class": "AllKinds", "fields": {"material": {"asset": "materials/red.material.json"},
                                          "target": {"template": "templates/t.json"},
                                          "mesh": {"primitive": "Sphere"}}}]},
      {"name": "B", "components": [{"class": "Nope"}]}]})";
    Write("scene.json", scene);
    // Made before the count below. Otherwise the refused load could be the first to need the
    // shader, and the kept shader would look like an object left behind.
    render::BuiltinShader(
        "Engine/Unlit");  // the engine's own shaders are made once per World and kept
    Frame();
    // The baseline for the comparison after the refusal, so nothing that makes lasting objects may
    // be put between here and that check, apart from the load itself.
    const size_t objects = world.ObjectCount();
    EXPECT_THROW(loader->LoadScene("scene.json"), content::ContentError);
    // Asked before any frame runs, so the objects must already be out of reach when the exception
    // arrives.
    EXPECT_TRUE(world.FindObjectsOfType<Waker>().empty());
    // Frames give anything left over the chance to wake, so the count of 0 below speaks for later
    // frames as well as for the moment of the refusal.
    Frames(2);
    EXPECT_EQ(Waker::awakeCount, 0);
    EXPECT_EQ(world.ObjectCount(), objects);
    EXPECT_TRUE(world.templateStore()->roots.empty());
    EXPECT_TRUE(world.activeScene()->roots.empty());
    EXPECT_EQ(Read("scene.json"), scene);

    // Fixed, the same scene loads, with the template and material it needs.
    Write("scene.json", R"({"nodes": [{"name": "A", "components": [{"class": "AllKinds", "fields": {
        "material": {"asset": "materials/red.material.json"}, "target": {"template": "templates/t.json"}}}]}]})");
    // The same loader is used again. Had it kept a reference to the material or template it rolled
    // back, this load would be handed something that no longer exists.
    auto roots = loader->LoadScene("scene.json");
    auto* k = roots[0]->GetComponent<AllKinds>();
    EXPECT_TRUE(k->material);
    ASSERT_TRUE(k->target);
    // The target is the template itself and not a copy placed in the scene.
    EXPECT_TRUE(k->target->IsTemplate());
}

// Behaviours wake only once the whole scene is built: fields set, references
// resolved, the other roots present.
TEST_F(ContentTest, BehavioursWakeAfterTheWholeSceneExists) {
    // A names Far, which is written after it, so waking A as soon as it was read would find the
    // reference still empty.
    Write("scene.json", R"({"nodes": [
      {"name": "A", "components": [{"class": "Waker", "fields": {"setting": 5, "other": {"node": "Far"}}}]},
      {"name": "Far"}]})");
    auto roots = loader->LoadScene("scene.json");
    auto* w = roots[0]->GetComponent<Waker>();
    // No frame has run yet, so the waking happens within LoadScene, and only once.
    EXPECT_EQ(Waker::awakeCount, 1);
    // Compares what was noted at waking, not the field's present value, which would be 5 even if
    // it had been set too late.
    EXPECT_EQ(w->settingAtAwake, 5);
    EXPECT_TRUE(w->otherAtAwake);
    EXPECT_TRUE(w->farAtAwake);
}

// Templates: loaded once per path, kept in the template store where they never
// run, cloned at run time with references inside them moved onto the clone.
TEST_F(ContentTest, TemplatesAreSharedNeverRunAndClone) {
    Write("materials/red.material.json", RED_MATERIAL);
    // The template refers to itself (its root) and to a shared asset.
    Write("templates/t.json", R"({"root": {"name": "T", "components": [
        {"class": "Waker", "fields": {"other": {"template": "templates/t.json"}}},
        {"class": "AllKinds", "fields": {"material": {"asset": "materials/red.material.json"}}}]}})");
    // A and B name the template by two spellings. "./templates/../templates/t.json" reduces to
    // "templates/t.json", so both must lead to one object. A also uses the same material file as
    // the template.
    Write("scene.json", R"({"nodes": [
      {"name": "A", "components": [{"class": "AllKinds", "fields": {
          "target": {"template": "templates/t.json"},
          "peer": {"template": "templates/t.json", "class": "AllKinds"},
          "material": {"asset": "materials/red.material.json"}}}]},
      {"name": "B", "components": [{"class": "AllKinds", "fields": {"target": {"template": "./templates/../templates/t.json"}}}]}]})");
    auto roots = loader->LoadScene("scene.json");
    auto* a = roots[0]->GetComponent<AllKinds>();
    auto* b = roots[1]->GetComponent<AllKinds>();
    engine::Node* t = a->target.get();
    // The template is used through t from here on, so a null ends the test.
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->IsTemplate());
    // Pointer equality shows that the cache goes by the reduced path. Keyed by the text as
    // written, it would give two templates.
    EXPECT_EQ(b->target.get(), t);
    // A template reference with a "class" gives the component on the template's root instead of
    // the node.
    EXPECT_EQ(a->peer.get(), t->GetComponent<AllKinds>());
    // Assets are shared in the same way: the scene and the template hold the same material object,
    // so a change made through one is seen through the other.
    EXPECT_EQ(a->material.get(), a->peer->material.get());
    EXPECT_EQ(loader->LoadTemplate("templates/t.json"), t);
    // The template's Waker gets several frames in which it could wake, and must not.
    Frames(3);
    EXPECT_EQ(Waker::awakeCount, 0);
    EXPECT_EQ(t->GetComponent<Waker>()->other.get(), t);

    // The clone is a live node under roots[0] and wakes during the call: the count goes from 0 to
    // 1 with no frame in between.
    engine::Node* clone = world.Instantiate(t, roots[0]);
    EXPECT_EQ(Waker::awakeCount, 1);
    // Inside the template "other" points at the template's own root, so on the clone it must point
    // at the clone's root. Left as it was, the live node would be tied to the template.
    EXPECT_EQ(clone->GetComponent<Waker>()->other.get(), clone);
    // The material lies outside the cloned tree, so the reference is kept and the asset is not
    // copied.
    EXPECT_EQ(clone->GetComponent<AllKinds>()->material.get(), a->material.get());
}

TEST_F(ContentTest, TheScenesIndexLetsScenesLoadByName) {
    Write("scenes.json", R"({"start": "One", "scenes": {"One": "one.json", "Two": "two.json"}})");
    Write("one.json", R"({"nodes": [{"name": "First"}]})");
    Write("two.json", R"({"nodes": [{"name": "Second", "components": [{"class": "Waker"}]}]})");
    // Reading the index loads no scene. It only gives the start name and the file behind each
    // name.
    const content::SceneIndex index = loader->ReadIndex();
    EXPECT_EQ(index.start, "One");
    EXPECT_EQ(index.FileOf("Two"), "two.json");
    // Has to come before the calls to LoadSceneAdditive below, which give the world a bare name
    // that only the index can turn into a file.
    loader->InstallSceneLoader();
    Scene* two = world.LoadSceneAdditive("Two");
    ASSERT_EQ(two->roots.size(), 1u);
    EXPECT_EQ(two->roots[0]->name, "Second");
    // The Waker stands in two.json only, so a count of 1 shows that loading by name wakes the
    // scene just as LoadScene does.
    EXPECT_EQ(Waker::awakeCount, 1);
    EXPECT_NE(world.FindNode("Second"), nullptr);
    // Caught by hand and not with EXPECT_THROW because the text matters too: it must name the
    // index file and list the scenes that do exist.
    try {
        world.LoadSceneAdditive("Three");
        ADD_FAILURE() << "an unknown scene loaded";
    } catch (const content::ContentError& e) {
        EXPECT_THAT(e.what(), HasSubstr(Shown("scenes.json") +
                                        ": no scene named 'Three' (scenes: One, Two)"));
    }

    // Replaces the index with one that has three problems at once: a start scene not listed, a
    // path out of the content root and a file that was not written. "One" stays valid, since
    // one.json is still there.
    Write(
        "scenes.json",
        R"({"start": "Zero", "scenes": {"One": "one.json", "Bad": "../x.json", "Gone": "gone.json"}})");
    try {
        loader->ReadIndex();
        ADD_FAILURE() << "a bad index was read";
    } catch (const content::ContentError& e) {
        // Must stay the same, character for character, as the text written above, because the
        // expected places are worked out from it.
        const std::string text =
            R"({"start": "Zero", "scenes": {"One": "one.json", "Bad": "../x.json", "Gone": "gone.json"}})";
        // The three checks look into one message, so a single read has to report the three
        // problems together and not stop at the first. Each anchor begins at the value, not at the
        // scene's name.
        EXPECT_THAT(e.what(), HasSubstr(":" + PlaceOf(text, "\"../x") +
                                        ": path '../x.json' leaves the content root"));
        EXPECT_THAT(e.what(), HasSubstr(":" + PlaceOf(text, "\"gone") +
                                        ": scene 'Gone': no such file 'gone.json'"));
        EXPECT_THAT(e.what(), HasSubstr(":" + PlaceOf(text, "\"Zero") +
                                        ": the start scene 'Zero' is not in \"scenes\""));
    }
}

// A scene that a behaviour loads as it wakes is a load of its own: refused, it
// leaves nothing behind, and the scene that woke the behaviour stays.
TEST_F(ContentTest, ALoadStartedWhileWakingRollsBackAlone) {
    // Only the scene that is opened by name needs an entry. main.json is loaded by its path, and
    // the index does without a "start".
    Write("scenes.json", R"({"scenes": {"Bad": "bad.json"}})");
    Write("templates/t.json", R"({"root": {"name": "T"}})");
    // The first component is sound and brings in a template, the second is refused. The inner load
    // thus has both a component and a template to take back.
    Write("bad.json", R"({"nodes": [{"name": "B", "components": [
        {"class": "AllKinds", "fields": {"target": {"template": "templates/t.json"}}}, {"class": "Nope"}]}]})");
    // The opener stands before the Waker on the same node, so the refused load falls in the middle
    // of waking main.json.
    Write("main.json", R"({"nodes": [{"name": "A", "components": [
        {"class": "SceneOpener", "fields": {"sceneName": "Bad"}}, {"class": "Waker"}]}]})");
    loader->InstallSceneLoader();
    // Returns normally: the refusal of the inner scene does not reach this caller as an exception,
    // and shows in the log instead.
    auto roots = loader->LoadScene("main.json");
    ASSERT_EQ(roots.size(), 1u);
    // The Waker of main.json still woke, exactly once, although the load started beside it was
    // refused.
    EXPECT_EQ(Waker::awakeCount, 1);
    EXPECT_TRUE(log().Contains("unknown component class 'Nope'"));
    // main.json uses no template and no AllKinds, so anything found by this check or the next
    // could only come from bad.json.
    EXPECT_TRUE(world.templateStore()->roots.empty());
    EXPECT_TRUE(world.FindObjectsOfType<AllKinds>().empty());
}

// Check loads fully, reports, and keeps nothing: also not a template that a
// load had cached before.
TEST_F(ContentTest, CheckReportsWithoutKeepingAnything) {
    Write("templates/t.json", R"({"root": {"name": "T", "components": [{"class": "Waker"}]}})");
    // Loaded beforehand so that there is a cached template which Check could wrongly throw out or
    // replace.
    engine::Node* t = loader->LoadTemplate("templates/t.json");
    // The scene itself is sound. The problem lies one step away in templates/u.json, so finding it
    // shows that Check follows references as a load does.
    Write("scene.json", R"({"nodes": [{"name": "A", "components": [{"class": "AllKinds", "fields": {
        "target": {"template": "templates/u.json"}}}]}]})");
    Write(
        "templates/u.json",
        R"({"root": {"name": "U", "components": [{"class": "Waker", "fields": {"setting": "x"}}]}})");
    Frame();
    // The baseline includes the cached template, so the later comparison finds an object lost as
    // well as one left over.
    const size_t objects = world.ObjectCount();
    // The problems are returned and not thrown, so an empty list means that the file would load.
    auto problems = loader->Check("scene.json");
    ASSERT_EQ(problems.size(), 1u);
    // The problem is filed under the template that holds it, not under the scene that was asked
    // about.
    EXPECT_EQ(problems[0].file, Shown("templates/u.json"));
    EXPECT_THAT(problems[0].reason, HasSubstr("wrong type for field 'setting' (int)"));
    // Checks the very file that is already cached, the case in which clearing up afterwards could
    // most easily take the cached template along.
    EXPECT_TRUE(loader->Check("templates/t.json").empty());
    Frame();
    EXPECT_EQ(world.ObjectCount(), objects);
    // The same pointer as before, so the loader still holds the template and did not load it
    // again.
    EXPECT_EQ(loader->LoadTemplate("templates/t.json"), t);
    // A file that does not exist gives one problem and no exception. It has no place in a text, so
    // the message goes straight from the file to the reason.
    auto missing = loader->Check("nothing.json");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].ToString(), Shown("nothing.json") + ": no such file");
}

}  // namespace
