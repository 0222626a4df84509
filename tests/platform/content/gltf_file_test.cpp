// glTF files as content: a file's meshes, skins and animations by the field's
// type and "#name", in the engine's frame, and the files and references that
// are refused with their file and reason.
#include <gmock/gmock.h>

#include <cmath>

#include "common/gltf_fixtures.h"
#include "content_fixture.h"
#include "platform/anim/animation_clip.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/render/skin.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/timeline/timeline_asset.h"
#include "support/vec_expect.h"

using namespace engine;
using contenttest::ContentTest;
using ::testing::HasSubstr;
using vztest::ExpectVecNear;

namespace {

// Sine and cosine of 45 degrees. A quaternion holds half its angle, so quarter turns are written
// with this value.
const float S45 = std::sqrt(0.5f);

// "rest" has no clip and comes first, so the strip keeps its rest pose until a test plays another
// state. The two clips are named by the file's animation names.
const char* const STRIP_CONTROLLER = R"({"layers": [{"name": "Base", "states": [
    {"name": "rest"},
    {"name": "bend", "clip": {"asset": "strip.gltf#bend"}, "wrap": "Once"},
    {"name": "slide", "clip": {"asset": "strip.gltf#slide"}}]}]})";

// Mesh and skin use the same reference, "#Strip"; the type of the field decides which of the two
// it gets. The Animator sits on the renderer's own node, so clip paths such as "Root/Tip" are
// found below Figure.
const char* const STRIP_SCENE = R"({"nodes": [{"name": "Figure", "components": [
    {"class": "Animator", "fields": {"controller": {"asset": "strip.controller.json"}}},
    {"class": "SkinnedMeshRenderer", "fields": {
      "mesh": {"asset": "strip.gltf#Strip"}, "skin": {"asset": "strip.gltf#Strip"}}}]}]})";

// Where a vertex of the drawn mesh lands: its joints' palette rows blended.
glm::vec3 Skinned(const std::vector<glm::vec4>& rows, const Mesh& mesh, size_t v) {
    // The three rows of an affine matrix; the fourth, (0, 0, 0, 1), is left out of the palette.
    // Joint j owns rows 3j to 3j + 2, so joint 1 has rows 3, 4 and 5.
    glm::vec4 r[3] = {glm::vec4(0.0f), glm::vec4(0.0f), glm::vec4(0.0f)};
    // An unused influence has weight 0 and adds nothing, but its joint index is still used to read
    // a row, so it has to lie inside the palette.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i)
            r[i] += mesh.weights()[v][k] * rows[size_t(mesh.joints()[v][k]) * 3 + size_t(i)];
    // The w of 1 lets the last column of each row, the translation, take effect.
    const glm::vec4 p(mesh.vertices()[v], 1.0f);
    return {glm::dot(r[0], p), glm::dot(r[1], p), glm::dot(r[2], p)};
}

}  // namespace

// Loads the file straight from the asset library, without a scene, and checks the objects made
// from it. The file itself comes back as its mesh; skins and animations are then asked for as
// parts of that object, by name and type.
TEST_F(ContentTest, ASkinnedFileBecomesAMeshASkinAndClipsInTheEnginesFrame) {
    Write("strip.gltf", slopetools::SkinnedStripGltf());
    content::AssetLibrary& assets = loader->assets();
    std::vector<content::Problem> problems;
    Object* file = assets.Load("strip.gltf", problems, [](const std::string& why) {
        content::Problem p;
        p.reason = why;
        return p;
    });
    ASSERT_TRUE(problems.empty()) << content::ContentError(problems).what();
    auto* mesh = dynamic_cast<Mesh*>(file);
    ASSERT_NE(mesh, nullptr);
    // `kind` is a null pointer that is never followed: its type alone sets the return type, the
    // cast and the filter given to Part. The filter is what lets one name, "Strip", stand for a
    // skin here while a mesh field gets the mesh.
    auto part = [&](const std::string& name, auto* kind) -> decltype(kind) {
        std::string why;
        Object* o = assets.Part(
            file, name, [](Object* c) { return dynamic_cast<decltype(kind)>(c) != nullptr; }, why);
        EXPECT_NE(o, nullptr) << why;
        return dynamic_cast<decltype(kind)>(o);
    };

    // x negated; the middle row shares its weight between both joints.
    ASSERT_EQ(mesh->vertices().size(), 6u);
    ExpectVecNear(mesh->vertices()[1], {-0.5f, 0, 0}, "vertex 1");
    ASSERT_TRUE(mesh->skinned());
    EXPECT_EQ(mesh->joints()[2], glm::vec4(0, 1, 0, 0));
    EXPECT_EQ(mesh->weights()[2], glm::vec4(0.5f, 0.5f, 0, 0));
    EXPECT_EQ(mesh->highestJoint(), 1);

    // "Strip" is the node that joins mesh and skin, "Rig" the skin itself. Both names must lead to
    // the same object, not to two equal ones.
    Skin* skin = part("Strip", static_cast<Skin*>(nullptr));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(part("Rig", static_cast<Skin*>(nullptr)), skin);  // its own name too
    ASSERT_EQ(skin->jointCount(), 2);
    EXPECT_EQ(skin->joints[0].path, "Root");
    EXPECT_EQ(skin->joints[1].path, "Root/Tip");
    // Column 3 of a glm matrix is its translation. Tip stands at y = 1 in the bind pose, so its
    // inverse bind moves a vertex down by 1.
    ExpectVecNear(glm::vec3(skin->joints[1].inverseBind[3]), {0, -1, 0}, "Tip's inverse bind");
    ASSERT_EQ(skin->restPose.size(), 2u);
    EXPECT_EQ(skin->restPose[1].path, "Root/Tip");
    // Rest poses are relative to the parent joint: Tip is 1 above Root.
    ExpectVecNear(skin->restPose[1].position, {0, 1, 0}, "Tip's rest place");

    // The first animation is the default; rotations about z turn the other
    // way in the mirrored frame, translations along x too.
    AnimationClip* bend = part("", static_cast<AnimationClip*>(nullptr));
    ASSERT_NE(bend, nullptr);
    EXPECT_EQ(part("bend", static_cast<AnimationClip*>(nullptr)), bend);
    EXPECT_FLOAT_EQ(bend->length, 1.0f);
    EXPECT_FALSE(bend->loop);
    ASSERT_EQ(bend->curves.size(), 1u);
    EXPECT_EQ(bend->curves[0].path, "Root/Tip");
    // The second key is the last one of this clip, where the turn is complete.
    const glm::quat end = bend->curves[0].rotation[1].value;
    // q and -q are the same rotation, so the absolute dot product is compared with 1 instead of
    // the components. In glm's (w, x, y, z) order the expected value is -90 degrees about z.
    EXPECT_NEAR(std::abs(glm::dot(end, glm::quat(S45, 0, 0, -S45))), 1.0f, 1e-5f);
    AnimationClip* slide = part("slide", static_cast<AnimationClip*>(nullptr));
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->curves[0].position[0].interpolation, Interpolation::Step);
    ExpectVecNear(slide->curves[0].position[1].value, {-1, 0, 0}, "slide's end");
    EXPECT_EQ(assets.PathOf(slide), "strip.gltf#slide");
    // The first animation goes by the bare file name, even though "#bend" finds it too, while the
    // second needs its "#slide".
    EXPECT_EQ(assets.PathOf(bend), "strip.gltf");
}

// Plays two animations on a plain node, without a skin, and compares its local position, scale and
// rotation at chosen times. The key values live in the glTF fixture, so the table below has to
// change with it.
TEST_F(ContentTest, NodeChannelsOfEveryInterpolationPoseTheNodeAsTheFileSays) {
    Write("box.gltf", slopetools::NodeChannelsGltf());
    Write("box.controller.json", R"({"layers": [{"name": "Base", "states": [
        {"name": "move", "clip": {"asset": "box.gltf#move"}},
        {"name": "spin", "clip": {"asset": "box.gltf#spin"}}]}]})");
    // The Animator is on Holder and the mesh on its child Box, because the clips address their
    // node by a path below the Animator.
    Write("scene.json", R"({"nodes": [{"name": "Holder", "components": [
        {"class": "Animator", "fields": {"controller": {"asset": "box.controller.json"}}}],
        "children": [{"name": "Box", "components": [
          {"class": "MeshRenderer", "fields": {"mesh": {"asset": "box.gltf"}}}]}]}]})");
    auto roots = loader->LoadScene("scene.json");
    ASSERT_EQ(roots.size(), 1u);
    engine::Node* box = roots[0]->Find("Box");
    auto* animator = roots[0]->GetComponent<Animator>();
    ASSERT_TRUE(box && animator);
    struct Case {
        const char* state;
        float time;
        glm::vec3 position, scale;
        glm::quat rotation;
    };
    const glm::quat none(1, 0, 0, 0);
    // Mirroring x keeps a quaternion's w and x and flips the signs of y and z, so (S45, 0, S45, 0)
    // in the file becomes this.
    const glm::quat quarterY(S45, 0, -S45, 0);  // glTF's +90 about y, mirrored
    // The rows share one scene and run in order. The last one expects the x of -1.5 and the scale
    // of 3 that the row before it left on the node, so moving it or adding a row between them
    // changes what it sees.
    const Case cases[] = {
        // LINEAR half way, STEP before its second key, CUBICSPLINE eased to 2.
        {"move", 0.5f, {-0.5f, 0, 0}, glm::vec3(2.0f), none},
        {"move", 1.0f, {-1, 0, 0}, glm::vec3(3.0f), quarterY},
        {"move", 1.5f, {-1.5f, 0, 0}, glm::vec3(3.0f), quarterY},
        // About x, which the mirror keeps; spin leaves the rest as move left it.
        {"spin", 0.5f, {-1.5f, 0, 0}, glm::vec3(3.0f), glm::quat(S45, S45, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " at " + std::to_string(c.time));
        // Play takes a fraction of the state's length, not seconds, so the time is divided by that
        // length. The indices 0 and 1 follow the order of "move" and "spin" in the controller
        // above; the std::string makes the comparison one of text, not of pointers.
        animator->Play(c.state, 0,
                       c.time / animator->controller->layers[0]
                                    .states[c.state == std::string("move") ? 0 : 1]
                                    .length());
        // A step of zero seconds applies the pose without moving the time on.
        world.Step(0.0);
        ExpectVecNear(box->localPosition(), c.position, "position");
        ExpectVecNear(box->localScale(), c.scale, "scale");
        EXPECT_NEAR(std::abs(glm::dot(box->localRotation(), c.rotation)), 1.0f, 1e-4f);
    }
}

// Goes the whole way from a scene file to skinned vertices: the scene names the controller and the
// mesh, the Animator turns the joints, and the renderer's palette and bounds are read back after
// each step.
TEST_F(ContentTest, ASceneBendsTheStripWhereTheMathSaysAndItsBoundsFollow) {
    Write("strip.gltf", slopetools::SkinnedStripGltf());
    Write("strip.controller.json", STRIP_CONTROLLER);
    Write("scene.json", STRIP_SCENE);
    auto roots = loader->LoadScene("scene.json");
    ASSERT_EQ(roots.size(), 1u);
    engine::Node* figure = roots[0];
    auto* renderer = figure->GetComponent<SkinnedMeshRenderer>();
    auto* animator = figure->GetComponent<Animator>();
    ASSERT_TRUE(renderer && animator);
    // The skeleton the scene did not spell out was made below the renderer.
    engine::Node* tip = figure->Find("Root/Tip");
    ASSERT_NE(tip, nullptr);
    ExpectVecNear(tip->localPosition(), {0, 1, 0}, "Tip at rest");

    world.Step(0.0);
    const Bounds rest = renderer->WorldBounds();
    // Centre plus half the size is the upper corner. The strip is 1 wide and 2 high, standing on y
    // = 0, which gives (0.5, 2).
    ExpectVecNear(rest.center + 0.5f * rest.size, {0.5f, 2, 0}, "rest bounds' top");

    // 1.0 is the end of the clip, where Tip has made its full quarter turn.
    animator->Play("bend", 0, 1.0f);
    world.Step(0.0);
    const std::vector<glm::vec4>* rows = renderer->Palette();
    ASSERT_NE(rows, nullptr);
    // Two joints of three rows each.
    ASSERT_EQ(rows->size(), 6u);
    const Mesh& mesh = *renderer->DrawnMesh();
    // Tip turned a quarter: the top row lies along +x at y 0.5 and 1.5, the
    // middle row half way between its rest place and Tip's turn of it.
    struct Case {
        size_t vertex;
        glm::vec3 expected;
    };
    // Tip turns by -90 degrees about (0, 1), which takes an offset (x, y) from that point to (y,
    // -x). Vertex 4 rests at (0.5, 2), an offset of (0.5, 1); that becomes (1, -0.5), so it lands
    // at (1, 0.5). Vertex 2 rests at (0.5, 1); Tip alone would take it to (0, 0.5), and with half
    // its weight on Root it ends at (0.25, 0.75). Vertex 0 follows Root and stays.
    const Case cases[] = {
        {0, {0.5f, 0, 0}},      {4, {1, 0.5f, 0}},       {5, {1, 1.5f, 0}},
        {2, {0.25f, 0.75f, 0}}, {3, {-0.25f, 1.25f, 0}},
    };
    for (const Case& c : cases)
        ExpectVecNear(Skinned(*rows, mesh, c.vertex), c.expected,
                      "vertex " + std::to_string(c.vertex));
    const Bounds bent = renderer->WorldBounds();
    // The low corner is vertex 1, which Root holds in place, and the high corner is vertex 5.
    // Bounds left over from the rest pose would still reach y = 2 and stop at x = 0.5.
    ExpectVecNear(bent.center - 0.5f * bent.size, {-0.5f, 0, 0}, "bent bounds' low corner");
    ExpectVecNear(bent.center + 0.5f * bent.size, {1, 1.5f, 0}, "bent bounds' high corner");

    // A STEP translation holds until its key.
    animator->Play("slide", 0, 0.9f);
    world.Step(0.0);
    ExpectVecNear(figure->Find("Root")->localPosition(), {0, 0, 0}, "Root before the step");
    // Exactly on the second key, so its value already counts: +1 along x in the file, -1 in the
    // engine's frame.
    animator->Play("slide", 0, 1.0f);
    world.Step(0.0);
    ExpectVecNear(figure->Find("Root")->localPosition(), {-1, 0, 0}, "Root after the step");
}

// Follows one blend weight through its three sources in turn: the file's default, a value set by
// code, and the animation. The drawn mesh is checked for the first two and the weight itself for
// the third.
TEST_F(ContentTest, AMorphedQuadBlendsItsTargetByTheFilesWeightsAndTheBehavioursOwn) {
    Write("quad.gltf", slopetools::MorphedQuadGltf());
    Write("quad.controller.json", R"({"layers": [{"name": "Base", "states": [
        {"name": "blink", "clip": {"asset": "quad.gltf#blink"}}]}]})");
    // The renderer has no skin here: a mesh with morph targets is drawn by the same component
    // without one. The clip reaches Quad as a child of the Animator's node.
    Write("scene.json", R"({"nodes": [{"name": "Cat", "components": [
        {"class": "Animator", "fields": {"controller": {"asset": "quad.controller.json"}}}],
        "children": [{"name": "Quad", "components": [
          {"class": "SkinnedMeshRenderer", "fields": {"mesh": {"asset": "quad.gltf#Quad"}}}]}]}]})");
    auto roots = loader->LoadScene("scene.json");
    ASSERT_EQ(roots.size(), 1u);
    auto* renderer = roots[0]->Find("Quad")->GetComponent<SkinnedMeshRenderer>();
    auto* animator = roots[0]->GetComponent<Animator>();
    ASSERT_TRUE(renderer && animator);
    // This is the loaded mesh, whose vertices the weights leave alone. DrawnMesh gives the blended
    // one, so the expected positions are these vertices plus the target's offset times the weight.
    Mesh* mesh = renderer->mesh.get();
    ASSERT_EQ(mesh->blendShapeCount(), 1);
    EXPECT_EQ(mesh->blendShapes()[0].name, "Raise");
    // Before any animation: the file's default weight, 0.25.
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(0), 0.25f);
    // Keeps the animation from writing the weight while the file's and the code's values are
    // checked.
    animator->SetEnabled(false);
    ExpectVecNear(renderer->DrawnMesh()->vertices()[2],
                  mesh->vertices()[2] + glm::vec3(0, 0.25f, 0), "top vertex at the default weight");
    // The bottom vertices have no offset; every normal tilts towards -x.
    ExpectVecNear(renderer->DrawnMesh()->vertices()[0], mesh->vertices()[0], "bottom vertex");
    EXPECT_LT(renderer->DrawnMesh()->normals()[0].x, 0.0f);

    // A behaviour's weight, then the animation's (CUBICSPLINE, flat: 0.5 half way).
    renderer->SetBlendShapeWeight(0, 1.0f);
    // No world step comes between setting the weight and this: DrawnMesh has to take up the new
    // weight by itself.
    ExpectVecNear(renderer->DrawnMesh()->vertices()[3], mesh->vertices()[3] + glm::vec3(0, 1, 0),
                  "top vertex at weight 1");
    // Enabled before Play, so that the next step replaces the 1 set above with the clip's value.
    animator->SetEnabled(true);
    animator->Play("blink", 0, 0.5f);
    world.Step(0.0);
    EXPECT_NEAR(renderer->GetBlendShapeWeight(0), 0.5f, 1e-5f);
    // The mesh has one shape, so index 1 is the first one out of range.
    EXPECT_THROW(renderer->SetBlendShapeWeight(1, 1.0f), OutOfRangeError);
}

// A sparse accessor stores just the elements that differ from its base. The same quad is written
// both ways and must give the same offsets; two damaged copies then break different limits of the
// sparse part.
TEST_F(ContentTest, ASparseMorphTargetReadsAsItsDenseTwinAndAFaultySparsePartIsRefused) {
    Write("dense.gltf", slopetools::MorphedQuadGltf());
    const std::string sparse = slopetools::MorphedQuadGltf(true);
    Write("sparse.gltf", sparse);
    // Changes the first match in the sparse file's text. The check reports a fixture whose wording
    // has changed; the replace would then throw, so no case can go on with an undamaged file.
    auto spoilt = [&](const std::string& from, const std::string& to) {
        std::string text = sparse;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Five entries are more than the accessor's four elements, so the count alone is refused.
    Write("more.gltf", spoilt(R"("sparse": {"count": 2)", R"("sparse": {"count": 5)"));
    // Three entries would fit an accessor of four, so this one gets past the count and fails on
    // the index data, which is too short for them.
    Write("past.gltf", spoilt(R"("sparse": {"count": 2)", R"("sparse": {"count": 3)"));
    // Gives an empty list when the file has no mesh or not exactly one shape. The size check on
    // the dense list below keeps two empty lists from passing as equal.
    auto shape = [&](const std::string& file) -> std::vector<glm::vec3> {
        std::vector<content::Problem> problems;
        auto* mesh =
            dynamic_cast<Mesh*>(loader->assets().Load(file, problems, [](const std::string& w) {
                content::Problem p;
                p.reason = w;
                return p;
            }));
        EXPECT_TRUE(problems.empty()) << content::ContentError(problems).what();
        if (!mesh || mesh->blendShapeCount() != 1) return {};
        return mesh->blendShapes()[0].deltaPositions;
    };
    const std::vector<glm::vec3> dense = shape("dense.gltf");
    ASSERT_EQ(dense.size(), 4u);
    // Compared exactly: both encodings hold the same floats, so no tolerance is needed.
    EXPECT_EQ(shape("sparse.gltf"), dense);
    EXPECT_THAT(AssetProblemsOf("more.gltf"),
                HasSubstr(Shown("more.gltf") + ": mesh 'QuadMesh': accessor 3's sparse part has 5 "
                                               "elements, for an accessor of 4"));
    EXPECT_THAT(AssetProblemsOf("past.gltf"),
                HasSubstr(Shown("past.gltf") + ": mesh 'QuadMesh': accessor 3's sparse indices "
                                               "read past their buffer view"));
}

// Each case reaches its glTF file the way a game would, from a scene through an animator
// controller to a clip, and the reason has to come back through all of them.
TEST_F(ContentTest, GltfPartsThatCannotBeUsedAreRefusedWithTheFileAndReason) {
    Write("strip.gltf", slopetools::SkinnedStripGltf());
    // 65 joints are one more than a skin may hold.
    Write("many.gltf", slopetools::SkinnedStripGltf(65));
    // Two joints as usual, but the mesh is written without its joint and weight attributes.
    Write("bare.gltf", slopetools::SkinnedStripGltf(2, false));
    Write("move.clip.json", R"({"length": 1})");
    // The strip with one fault written into its text.
    auto spoilt = [](const std::string& from, const std::string& to) {
        std::string text = slopetools::SkinnedStripGltf();
        // A fixture text that no longer contains `from` is reported here, and the replace below
        // throws instead of writing an undamaged file.
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Tip is node 1, so listing 1 among its children makes it its own parent.
    Write("cycle.gltf", spoilt(R"({"name": "Tip",)", R"({"name": "Tip", "children": [1],)"));
    Write("joint.gltf", spoilt(R"("joints": [1, 2])", R"("joints": [1, 9])"));
    // CUBICSPLINE stores an in-tangent, a value and an out-tangent for each key. Two keys then
    // need 6 elements, and the STEP data has 2.
    Write("short.gltf", spoilt(R"("interpolation": "STEP")", R"("interpolation": "CUBICSPLINE")"));
    struct Case {
        const char* name;
        std::string clip;  // the controller state's clip reference
        std::string expected;
    };
    // The damaged files are asked for "#bend", which is intact in each of them. They are refused
    // all the same, even when the fault is in "slide", because the file is checked as a whole and
    // not just the part that was named.
    const Case cases[] = {
        {"an animation the file lacks", R"({"asset": "strip.gltf#wlak"})",
         "asset 'strip.gltf': no animation 'wlak' (animations: bend, slide)"},
        {"a skin over the joint limit", R"({"asset": "many.gltf#bend"})",
         Shown("many.gltf") + ": skin 'Rig': the skin has 65 joints: a skin holds at most 64"},
        {"a skin without weights", R"({"asset": "bare.gltf#bend"})",
         Shown("bare.gltf") +
             ": mesh 'StripMesh' of node 'Strip', skinned by skin 'Rig': the mesh has no joints "
             "and weights (JOINTS_0, WEIGHTS_0)"},
        {"a node its own ancestor", R"({"asset": "cycle.gltf#bend"})",
         Shown("cycle.gltf") + ": node 1 is its own ancestor"},
        {"a joint that is no node", R"({"asset": "joint.gltf#bend"})",
         Shown("joint.gltf") + ": skin 'Rig': joint node 9 does not exist (the file has 3 nodes)"},
        {"a CUBICSPLINE output without its tangents", R"({"asset": "short.gltf#bend"})",
         Shown("short.gltf") +
             ": animation 'slide': channel 0: output accessor 8 has 2 elements for 2 keys (6 "
             "expected)"},
        {"a name after another kind of file", R"({"asset": "move.clip.json#x"})",
         "asset 'move.clip.json': '#' names a part of a glTF file only"},
    };
    // A new controller name for each case, so that none can be answered with a controller loaded
    // for an earlier one. The scene keeps its name and is written again each time.
    int serial = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string controller = "c" + std::to_string(++serial) + ".controller.json";
        Write(controller, R"({"layers": [{"name": "Base", "states": [{"name": "s", "clip": )" +
                              c.clip + "}]}]}");
        Write("scene.json", R"({"nodes": [{"name": "N", "components": [
            {"class": "Animator", "fields": {"controller": {"asset": ")" +
                                controller + R"("}}}]}]})");
        EXPECT_THAT(ProblemsOf("scene.json"), HasSubstr(c.expected));
    }
}

// A renderer gives the strip's one primitive its material; a second one has
// no submesh to draw, and the scene is refused at the list.
TEST_F(ContentTest, SubmeshMaterialsAreOneASubmeshAtMost) {
    Write("strip.gltf", slopetools::SkinnedStripGltf());
    Write("white.material.json", R"({"shader": "Engine/Unlit"})");
    // Puts the given JSON list in as the renderer's materials; mesh and skin stay the same, so the
    // list is the one difference between the two scenes.
    auto scene = [](const std::string& materials) {
        return R"({"nodes": [{"name": "N", "components": [{"class": "SkinnedMeshRenderer",
            "fields": {"mesh": {"asset": "strip.gltf"}, "skin": {"asset": "strip.gltf"},
            "sharedMaterials": )" +
               materials + "}}]}]}";
    };
    Write("one.json", scene(R"([{"asset": "white.material.json"}])"));
    EXPECT_EQ(ProblemsOf("one.json"), "");
    // The null entry counts as well: the length of the list is compared with the submeshes, not
    // the number of materials set.
    const std::string two = scene(R"([{"asset": "white.material.json"}, null])");
    Write("two.json", two);
    // The anchor is the opening bracket of the materials list, the first "[" in the text that is
    // followed by an asset reference.
    EXPECT_THAT(ProblemsOf("two.json"),
                HasSubstr(Shown("two.json") + ":" + contenttest::PlaceOf(two, "[{\"asset\"") +
                          ": 2 materials for a mesh of 1 submeshes"));
}

// Timelines reach glTF animations through the same library as controllers do, so the "#name" form
// must work there too.
TEST_F(ContentTest, ATimelinesAnimationClipNamesAGltfAnimationTheSameWay) {
    Write("strip.gltf", slopetools::SkinnedStripGltf());
    // "slide" is the file's second animation. A loader that dropped the name would give the
    // default, "bend", and the path check at the end would fail.
    Write("t.timeline.json", R"({"tracks": [{"name": "Arm", "kind": "animation", "clips": [
        {"start": 0, "duration": 1, "clip": {"asset": "strip.gltf#slide"}}]}]})");
    std::vector<content::Problem> problems;
    auto reason = [](const std::string& why) {
        content::Problem p;
        p.reason = why;
        return p;
    };
    auto* timeline =
        dynamic_cast<TimelineAsset*>(loader->assets().Load("t.timeline.json", problems, reason));
    ASSERT_TRUE(problems.empty()) << content::ContentError(problems).what();
    ASSERT_NE(timeline, nullptr);
    // at() throws on a missing track or clip, which fails the test instead of reading past an
    // empty list.
    const AnimationClip* clip = timeline->tracks.at(0).clips.at(0).animation.get();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(loader->assets().PathOf(clip), "strip.gltf#slide");
}
