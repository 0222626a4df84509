#include <gtest/gtest.h>

#include <optional>

#include "platform/core/engine.h"
#include "platform/render/compute_buffer.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"
#include "support/recording_fixture.h"

using namespace engine;
using Kind = render::RecordedCommand::Kind;
using Origin = render::UniformValue::Origin;

namespace {

class RecordingTest : public vztest::RecordingRenderTest {
  protected:
    // Each #pass line opens a pass, numbered in order: Mask is 0 and Picture is 1, so 2 is the
    // first index out of range.
    Shader* twoPass =
        Shader::FromSource("#pass Mask\nvoid main(){}\n#pass Picture\nvoid main(){}\n", "Optical");
};

TEST_F(RecordingTest, BlitThroughAMaterialRecordsEveryPassWithAPropertySnapshot) {
    Texture* source = Texture::Create(vztest::SolidImage(4, 4, 255, 0, 0), "camera");
    RenderTexture* mask = RenderTexture::Create(4, 4, 16, "mask");
    RenderTexture* out = RenderTexture::Create(4, 4, 16, "out");
    Material* m = Material::Create(twoPass, "Distort");
    m->SetFloat("amt", 0.5f);
    m->SetInt("_Frame", 3);
    m->SetVector("_Dir", {1, 2, 3, 4});
    m->SetTexture("_MaskTex", mask);
    m->EnableKeyword("FAST");
    device.ClearCommands();

    // Without a pass index this records one copy for each of the shader's two passes. With the
    // single pass and the plain copy below, that makes 2 + 1 + 1 = 4.
    Graphics::Blit(source, out, m);  // every pass
    // Changed between two blits to show that a record keeps the values of its own moment: the
    // first two copies must still hold 0.5 and the third 0.9.
    m->SetFloat("amt", 0.9f);
    Graphics::Blit(source, mask, m, 0);
    Graphics::Blit(source, out);

    const auto copies = device.Commands(Kind::Copy);
    // Asserted because the loop below indexes four records.
    ASSERT_EQ(copies.size(), 4u);
    struct Expect {
        int pass;
        render::TargetId destination;
        float amt;
    };
    const Expect expected[] = {{0, out->deviceTarget(), 0.5f},
                               {1, out->deviceTarget(), 0.5f},
                               {0, mask->deviceTarget(), 0.9f},
                               {-1, out->deviceTarget(), 0.0f}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const auto& c = copies[i];
        EXPECT_EQ(c.pass, expected[i].pass);
        EXPECT_EQ(c.source, source->deviceTexture());
        EXPECT_EQ(c.destination, expected[i].destination);
        // A copy without a material has no properties to compare, and the lookups below would
        // throw on its empty maps.
        if (c.pass < 0) {
            EXPECT_TRUE(c.material.empty());
            EXPECT_TRUE(c.floats.empty());
            continue;
        }
        EXPECT_EQ(c.material, "Distort");
        EXPECT_EQ(c.shader, "Optical");
        EXPECT_EQ(c.floats.at("amt"), expected[i].amt);
        EXPECT_EQ(c.ints.at("_Frame"), 3);
        EXPECT_EQ(c.vectors.at("_Dir"), glm::vec4(1, 2, 3, 4));
        EXPECT_EQ(c.textures.at("_MaskTex"), mask->deviceTexture());
        EXPECT_EQ(c.textures.at("_MainTex"), source->deviceTexture())
            << "the source is the main texture";
        EXPECT_EQ(c.keywords, std::vector<std::string>{"FAST"});
    }
}

// Which value a uniform receives: the material's own, else the shader's
// #default, else a global, else the scale-offset default for "<tex>_ST", else 0.
struct UniformCase {
    const char* label;
    const char* type;
    const char* name;
    const char* defaults;                            // #default lines of the shader
    // A plain function pointer, so the lambdas in the table can't capture; what a case needs comes
    // in through the material and the device.
    void (*set)(Material&, render::Device& device);  // properties and globals
    Origin origin;
    glm::vec4 value;
    // Left out for uniforms that aren't int; the test then expects `isInt` to be false.
    std::optional<int> integer;  // an int property: its exact value
};

// For cases where the value must come from the shader's #default or from the fallback rules.
void SetNothing(Material&, render::Device&) {}

// GoogleTest finds this overload by argument type and prints the label in place of the struct's
// raw bytes.
void PrintTo(const UniformCase& c, std::ostream* os) {
    *os << c.label;
}

// The recording fixture is already a test class, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second ::testing::Test base.
class UniformRuleTest : public vztest::RecordingRenderTest,
                        public ::testing::WithParamInterface<UniformCase> {};

TEST_P(UniformRuleTest, TheCopyRecordsTheValueTheShaderReceives) {
    const UniformCase& c = GetParam();
    // Builds a shader that declares just the uniform under test. For material_int_is_exact it
    // reads "#default _Frame 2", then "uniform int _Frame;", then an empty main.
    const std::string source = std::string(c.defaults) + "uniform " + c.type + " " + c.name +
                               ";\nout vec4 fragColor;\nvoid main() {}\n";
    Material* m = Material::Create(Shader::FromSource(source, c.label), "M");
    // Properties and globals have to be set before the blit, since the record resolves each
    // uniform at that moment.
    c.set(*m, device);
    Graphics::Blit(Texture::Create(vztest::SolidImage(2, 2, 0, 0, 0)),
                   RenderTexture::Create(2, 2, 0), m, 0);

    const auto copies = device.Commands(Kind::Copy);
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_EQ(copies[0].uniforms.count(c.name), 1u) << "declared uniforms are all recorded";
    const render::UniformValue& v = copies[0].uniforms.at(c.name);
    EXPECT_EQ(v.origin, c.origin);
    EXPECT_EQ(v.vector, c.value);
    // An int is kept twice, as a float in the vector and exactly in `integer`. 16777217 is 2^24 +
    // 1, which a float can't hold, so the vector shows 16777216 while `integer` must still be
    // 16777217.
    EXPECT_EQ(v.isInt, c.integer.has_value());
    if (c.integer) {
        EXPECT_EQ(v.integer, *c.integer);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Rules, UniformRuleTest, ::testing::Values(
    UniformCase{"material_beats_default_and_global", "float", "_Amount", "#default _Amount 0.25\n",
                [](Material& m, render::Device& d) { m.SetFloat("_Amount", 0.5f); d.SetGlobalFloat("_Amount", 0.75f); },
                Origin::Material, {0.5f, 0, 0, 0}},
    UniformCase{"material_int_is_exact", "int", "_Frame", "#default _Frame 2\n",
                [](Material& m, render::Device&) { m.SetInt("_Frame", 16777217); },
                Origin::Material, {16777216.0f, 0, 0, 0}, 16777217},
    UniformCase{"material_vector", "vec4", "_Dir", "",
                [](Material& m, render::Device&) { m.SetVector("_Dir", {1, 2, 3, 4}); },
                Origin::Material, {1, 2, 3, 4}},
    UniformCase{"default_beats_global", "vec4", "_Color", "#default _Color 1 0.5 0 1\n",
                [](Material&, render::Device& d) { d.SetGlobalVector("_Color", {0, 0, 1, 1}); },
                Origin::ShaderDefault, {1, 0.5f, 0, 1}},
    UniformCase{"short_default_pads_with_zeros", "vec3", "_Curve", "#default _Curve 0.5 2\n", SetNothing,
                Origin::ShaderDefault, {0.5f, 2, 0, 0}},
    UniformCase{"global_vector", "vec4", "_Time", "",
                [](Material&, render::Device& d) { d.SetGlobalVector("_Time", {0.05f, 1, 2, 3}); },
                Origin::Global, {0.05f, 1, 2, 3}},
    UniformCase{"float_global_reads_x", "float", "_Fade", "",
                [](Material&, render::Device& d) { d.SetGlobalFloat("_Fade", 0.3f); },
                Origin::Global, {0.3f, 0, 0, 0}},
    UniformCase{"last_global_wins", "vec4", "_LightDir", "",
                [](Material&, render::Device& d) { d.SetGlobalVector("_LightDir", {1, 0, 0, 0}); d.SetGlobalFloat("_LightDir", 2); },
                Origin::Global, {2, 0, 0, 0}},
    UniformCase{"scale_offset_default", "vec4", "_MainTex_ST", "", SetNothing,
                Origin::ScaleOffsetDefault, {1, 1, 0, 0}},
    UniformCase{"material_scale_offset", "vec4", "_MainTex_ST", "",
                [](Material& m, render::Device&) { m.SetVector("_MainTex_ST", {2, 2, 0.5f, 0}); },
                Origin::Material, {2, 2, 0.5f, 0}},
    UniformCase{"global_scale_offset", "vec4", "_NoiseTex_ST", "",
                [](Material&, render::Device& d) { d.SetGlobalVector("_NoiseTex_ST", {3, 3, 0, 0}); },
                Origin::Global, {3, 3, 0, 0}},
    UniformCase{"bare_st_is_no_scale_offset", "vec4", "_ST", "", SetNothing, Origin::Nothing, {0, 0, 0, 0}},
    UniformCase{"nothing_is_zero", "float", "_Unset", "#default _Other 1\n", SetNothing, Origin::Nothing, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

// Textures: a copy's source is "_MainTex" whatever the material holds; a draw
// reads the material's; texel sizes describe the texture the sampler reads.
TEST_F(RecordingTest, SamplersAndTexelSizesFollowTheTextureEachDrawReads) {
    Shader* shader = Shader::FromSource(R"(
uniform sampler2D _MainTex, _MaskTex, _Unset;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _MaskTex_TexelSize;
uniform vec4 _Unset_TexelSize;
out vec4 fragColor;
void main() {}
)",
                                        "Textured");
    // The picture sizes all differ, so a texel size tells which texture it came from: the 16x4
    // source gives (1/16, 1/4, 16, 4) and the 8x2 `own` gives (1/8, 1/2, 8, 2).
    Texture* source = Texture::Create(vztest::SolidImage(16, 4, 0, 0, 0), "source");
    Texture* own = Texture::Create(vztest::SolidImage(8, 2, 0, 0, 0), "own");
    Texture* mask = Texture::Create(vztest::SolidImage(5, 10, 0, 0, 0), "mask");
    Texture* gone = Texture::Create(vztest::SolidImage(2, 2, 0, 0, 0), "gone");
    RenderTexture* target = RenderTexture::Create(4, 4, 0);
    Material* m = Material::Create(shader, "M");
    m->SetMainTexture(own);
    m->SetTexture("_MaskTex", mask);
    m->SetTexture("_Unset", gone);
    m->SetFloat("_Undeclared", 1.0f);
    // The material still refers to the destroyed texture when the copy and the draw run. The
    // sampler must then resolve to no texture, with a texel size of all ones in place of the lost
    // 2x2 size.
    world.Destroy(gone);  // reads as no texture

    // The same material serves a copy and then a draw. The copy replaces "_MainTex" with its
    // source, and the draw after it must see `own` again, so the replacement may not stick to the
    // material.
    Graphics::Blit(source, target, m, 0);
    render::DrawCall call;
    call.mesh = device.CreateMesh(render::MeshData{{{0, 0, 0}}, {}, {}, {{0}}});
    call.material = m;
    call.target = target->deviceTarget();
    // Two different multiples of the identity, so swapped matrices would show in the checks at the
    // end.
    call.objectToWorld = glm::mat4(2.0f);
    call.matrixVP = glm::mat4(3.0f);
    device.DrawMesh(call);

    // Both records are copied out by value, which keeps the pointers in the table below valid.
    const auto copy = device.Commands(Kind::Copy).at(0);
    const auto draw = device.Commands(Kind::DrawMesh).at(0);
    struct Expect {
        const render::RecordedCommand* command;
        const char* uniform;
        Origin origin;
        render::TextureId texture;
        glm::vec4 vector;
    };
    const Expect expected[] = {
        {&copy, "_MainTex", Origin::CopySource, source->deviceTexture(), {0, 0, 0, 0}},
        {&copy,
         "_MainTex_TexelSize",
         Origin::CopySource,
         source->deviceTexture(),
         {1 / 16.0f, 1 / 4.0f, 16, 4}},
        {&copy, "_MaskTex", Origin::Material, mask->deviceTexture(), {0, 0, 0, 0}},
        {&copy,
         "_MaskTex_TexelSize",
         Origin::Material,
         mask->deviceTexture(),
         {1 / 5.0f, 1 / 10.0f, 5, 10}},
        {&copy, "_Unset", Origin::Nothing, {}, {0, 0, 0, 0}},
        {&copy, "_Unset_TexelSize", Origin::Nothing, {}, {1, 1, 1, 1}},
        {&draw, "_MainTex", Origin::Material, own->deviceTexture(), {0, 0, 0, 0}},
        {&draw,
         "_MainTex_TexelSize",
         Origin::Material,
         own->deviceTexture(),
         {1 / 8.0f, 1 / 2.0f, 8, 2}},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(std::string(e.command == &copy ? "copy " : "draw ") + e.uniform);
        const render::UniformValue& v = e.command->uniforms.at(e.uniform);
        EXPECT_EQ(v.origin, e.origin);
        EXPECT_EQ(v.texture, e.texture);
        EXPECT_EQ(v.vector, e.vector);
    }
    // The two maps answer different questions: `uniforms` holds what the shader declares, resolved
    // to a value, and `floats` holds what the material was given, declared or not.
    EXPECT_EQ(copy.uniforms.count("_Undeclared"), 0u) << "only what the pass declares";
    EXPECT_EQ(copy.floats.at("_Undeclared"), 1.0f) << "the material snapshot keeps every property";

    // A mesh pass without #vertex gets the engine's mesh vertex shader and its matrices.
    EXPECT_EQ(copy.uniforms.count("_MatrixVP"), 0u);
    EXPECT_EQ(draw.uniforms.at("_ObjectToWorld").matrix, glm::mat4(2.0f));
    EXPECT_EQ(draw.uniforms.at("_MatrixVP").matrix, glm::mat4(3.0f));
    EXPECT_EQ(draw.uniforms.at("_MatrixVP").origin, Origin::Draw);
}

// Follows real pixels through the device. Each target changes colour between its two reads, `a`
// from red to green and `b` from red to blue, so a step that did nothing would leave the earlier
// colour behind. Colours go in as 0 to 1 and are read as 0 to 255.
TEST_F(RecordingTest, CopiesMovePicturesAndClearsFill) {
    Texture* red = Texture::Create(vztest::SolidImage(2, 2, 255, 0, 0), "red");
    RenderTexture* a = RenderTexture::Create(4, 4, 0);
    RenderTexture* b = RenderTexture::Create(4, 4, 0);
    Material* m = Material::Create(twoPass);

    Graphics::Blit(red, a);  // scaled up, nearest pixel
    EXPECT_EQ(vztest::PixelText(a->ReadPixels(), 3, 3), "255,0,0,255");
    Graphics::Blit(a, b, m, 1);  // a material copy passes the source through
    EXPECT_EQ(vztest::PixelText(b->ReadPixels(), 0, 0), "255,0,0,255");
    b->Clear({0, 0, 1, 1});
    EXPECT_EQ(vztest::PixelText(b->ReadPixels(), 2, 1), "0,0,255,255");
    device.Fill(a->deviceTarget(), {0, 1, 0, 1});
    EXPECT_EQ(vztest::PixelText(a->ReadPixels(), 0, 0), "0,255,0,255");
}

TEST_F(RecordingTest, BadBlitsAreEngineErrors) {
    Texture* source = Texture::Create(vztest::SolidImage(2, 2, 0, 0, 0));
    RenderTexture* target = RenderTexture::Create(2, 2);
    Material* material = Material::Create(twoPass);
    Material* noShader = Material::Create(nullptr);
    Texture* gone = Texture::Create(vztest::SolidImage(2, 2, 0, 0, 0));
    // The pointer stays non-null after this, so the blit from `gone` tests that a destroyed
    // texture counts as missing just as null does.
    world.Destroy(gone);

    EXPECT_THROW(Graphics::Blit(nullptr, target), MissingReferenceError);
    EXPECT_THROW(Graphics::Blit(gone, target), MissingReferenceError);
    EXPECT_THROW(Graphics::Blit(source, nullptr), MissingReferenceError);
    // A null material passed explicitly is an error; a plain copy is asked for by leaving the
    // argument out.
    EXPECT_THROW(Graphics::Blit(source, target, nullptr), MissingReferenceError);
    EXPECT_THROW(Graphics::Blit(source, target, noShader), MissingReferenceError);
    EXPECT_THROW(Graphics::Blit(source, target, material, 2), OutOfRangeError);
    EXPECT_THROW(Graphics::Blit(source, target, material, -2), OutOfRangeError);
    // A copy can't read and write the same texture.
    EXPECT_THROW(Graphics::Blit(target, target), EngineError);
    // Each refusal has to come before anything is recorded, so a failed blit leaves no trace in
    // the log.
    EXPECT_EQ(device.Count(Kind::Copy), 0);
}

// A behaviour whose Update fails in each frame, since its blit has no source.
class BlitsInUpdate : public Behaviour {
    VZ_BEHAVIOUR(BlitsInUpdate)
  public:
    Ref<RenderTexture> target;
    int steps = 0;
    void Update() override {
        // Counted before the blit throws, so `steps` includes the updates that fail.
        ++steps;
        Graphics::Blit(nullptr, target.get());
    }
};

TEST_F(RecordingTest, AFailedBlitEndsTheStepWithALoggedError) {
    auto* b = world.CreateNode("Effect")->AddComponent<BlitsInUpdate>();
    b->target = RenderTexture::Create(2, 2);
    // Two frames give two updates, and each one throws. The world catches the error, logs it and
    // goes on to the next frame, hence two steps and two logged errors.
    world.RunFrames(2, 1.0 / 30);
    EXPECT_EQ(b->steps, 2) << "the next frame runs again";
    EXPECT_EQ(world.log().ErrorCount(), 2);
    EXPECT_TRUE(world.log().Contains("source texture is missing"));
}

// Uses a bare World in place of the fixture, so no device has been lent to its context.
TEST(RenderDeviceService, MissingDeviceIsAMissingReference) {
    World world;
    EXPECT_THROW(render::CurrentDevice(), MissingReferenceError);
    EXPECT_THROW(RenderTexture::Create(4, 4), MissingReferenceError);
}

TEST_F(RecordingTest, TargetsAreMadeAtOnceWithTheirDepth) {
    RenderTexture* t = RenderTexture::Create(8, 6, 16, "fx");
    const auto made = device.Commands(Kind::CreateTarget);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].width, 8);
    EXPECT_EQ(made[0].height, 6);
    EXPECT_EQ(made[0].depthBits, 16);
    // A render texture can be sampled like a picture: its texture id is that of its target's
    // colour.
    EXPECT_EQ(t->deviceTexture(), device.TargetTexture(t->deviceTarget()));
    EXPECT_THROW(RenderTexture::Create(0, 4), EngineError);
    // A depth of 8 bits is refused, while 0 and 16 are accepted elsewhere in these tests.
    EXPECT_THROW(RenderTexture::Create(4, 4, 8), EngineError);
}

TEST_F(RecordingTest, DestroyedObjectsFreeTheirDeviceResourcesAtEndOfFrame) {
    Texture* t = Texture::Create(vztest::SolidImage(2, 2, 0, 0, 0));
    RenderTexture* rt = RenderTexture::Create(2, 2);
    ComputeBuffer* b = ComputeBuffer::Create(1, 20, ComputeBufferType::IndirectArguments);
    EXPECT_EQ(device.LiveTextures(), 2);  // the picture and the target's colour
    EXPECT_EQ(device.LiveTargets(), 1);
    world.Destroy(t);
    world.Destroy(rt);
    world.Destroy(b);
    // Destroy takes effect at the end of the frame, so a step has to run before the device's
    // counts fall to zero.
    world.Step(1.0 / 30);
    EXPECT_EQ(device.LiveTextures(), 0);
    EXPECT_EQ(device.LiveTargets(), 0);
    EXPECT_EQ(device.LiveBuffers(), 0);
}

// Covers both ways an object can go after its device: the render texture is destroyed and
// collected by a later Step, and the picture is left for the world's own destruction. The world
// sits in a unique_ptr so that it can outlive the block holding the device and then be torn down
// inside a check.
TEST(RenderDeviceLifetime, ObjectsOutlivingTheirDeviceDoNotReachIt) {
    auto world = std::make_unique<World>();
    {
        render::RecordingDevice device;
        Registration loan = world->context().lend<render::Device>(device);
        Texture::Create(vztest::SolidImage(2, 2, 0, 0, 0));
        RenderTexture* rt = RenderTexture::Create(2, 2);
        // The loan is returned before the Destroy. From here on the device is still alive but no
        // longer the world's, so the target must stay counted as live.
        loan.Reset();
        world->Destroy(rt);
        EXPECT_EQ(device.LiveTargets(), 1);
    }
    EXPECT_NO_THROW(world->Step(1.0 / 30));
    EXPECT_NO_THROW(world.reset());
}

TEST_F(RecordingTest, ComputeBufferHoldsItsWordsUntilReleased) {
    ComputeBuffer* b = ComputeBuffer::Create(1, 20, ComputeBufferType::IndirectArguments);
    // One element of 20 bytes is five 32-bit words, and they read as zero until set.
    EXPECT_EQ(b->GetData(), std::vector<uint32_t>(5, 0u));
    b->SetData({36, 10});
    // Data shorter than the buffer is allowed and fills it from the front; six words for five
    // places, below, is out of range.
    EXPECT_EQ(b->GetData(), (std::vector<uint32_t>{36, 10, 0, 0, 0}));
    EXPECT_EQ(device.BufferData(b->deviceBuffer()), b->GetData());
    EXPECT_THROW(b->SetData(std::vector<uint32_t>(6, 1u)), OutOfRangeError);
    // Release frees the device's buffer at once, without waiting for a step. A second Release does
    // nothing, but writing afterwards is an error.
    b->Release();
    EXPECT_TRUE(b->isReleased());
    EXPECT_EQ(device.LiveBuffers(), 0);
    EXPECT_THROW(b->SetData({1}), EngineError);
    EXPECT_NO_THROW(b->Release());
    // An element of 6 bytes doesn't divide into 32-bit words, and a count of 0 would leave no
    // record to draw from.
    EXPECT_THROW(ComputeBuffer::Create(1, 6, ComputeBufferType::IndirectArguments), EngineError);
    EXPECT_THROW(ComputeBuffer::Create(0, 20, ComputeBufferType::IndirectArguments), EngineError);
}

// Indirect arguments that would read outside the mesh end the step instead of
// reaching the GPU.
struct IndirectCase {
    const char* label;
    std::vector<uint32_t> args;  // index count, instances, start index, base vertex, start instance
    int submesh;
    // In bytes; 20 selects the second record.
    int offset;
    const char* error;  // nullptr: drawn
};

void PrintTo(const IndirectCase& c, std::ostream* os) {
    *os << c.label;
}

class IndirectArgsTest : public vztest::RecordingRenderTest,
                         public ::testing::WithParamInterface<IndirectCase> {};

TEST_P(IndirectArgsTest, ChecksTheArgumentsAgainstTheMesh) {
    const IndirectCase& c = GetParam();
    Mesh* quad = Mesh::Quad();  // 4 vertices, 6 indices
    Material* m = Material::Create(Shader::FromSource("void main(){}", "Instanced"));
    ComputeBuffer* args = ComputeBuffer::Create(2, 20, ComputeBufferType::IndirectArguments);
    std::vector<uint32_t> words = c.args;
    // The buffer has room for two records of five words. A case that lists one gets a second
    // filled with zeros, so SetData always receives all ten words.
    words.resize(10, 0u);
    args->SetData(words);
    const Bounds bounds{{0, 0, 0}, {100, 100, 100}};
    if (!c.error) {
        Graphics::DrawMeshInstancedIndirect(quad, c.submesh, m, bounds, args, c.offset);
        const auto draws = device.Commands(Kind::DrawMeshIndirect);
        ASSERT_EQ(draws.size(), 1u);
        // Turns the byte offset into a word index: for second_record 20 / 4 = 5, so the draw must
        // record {3, 2, 3, 0, 0} and two instances.
        const auto record = words.begin() + c.offset / 4;
        EXPECT_EQ(draws[0].words, std::vector<uint32_t>(record, record + 5));
        EXPECT_EQ(draws[0].instanceCount, static_cast<int>(record[1]));
        EXPECT_EQ(draws[0].material, m->name);
        return;
    }
    // Caught by hand where EXPECT_THROW would check the type alone, because the message must name
    // the argument at fault. FAIL returns from the test if the draw goes through.
    try {
        Graphics::DrawMeshInstancedIndirect(quad, c.submesh, m, bounds, args, c.offset);
        FAIL() << "drawn";
    } catch (const EngineError& e) {
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    // A refused draw must not be recorded either.
    EXPECT_EQ(device.Count(Kind::DrawMeshIndirect), 0);
}

// The quad's limits decide the cases. Indices may run up to 6, so start 3 with count 3 passes
// while 0 + 7 and 3 + 6 fail, and a count of zero is accepted. A record must lie inside the
// 40-byte buffer: offset 20 ends exactly at 40, but 24 would end at 44. Offset 2 isn't on a word
// boundary.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndirectArgsTest,
    ::testing::Values(IndirectCase{"whole_submesh", {6, 10, 0, 0, 0}, 0, 0, nullptr},
                      IndirectCase{"no_indices", {0, 10, 0, 0, 0}, 0, 0, nullptr},
                      IndirectCase{"second_record", {0, 0, 0, 0, 0, 3, 2, 3, 0, 0}, 0, 20, nullptr},
                      IndirectCase{"too_many_indices", {7, 1, 0, 0, 0}, 0, 0, "indices 0 to 7"},
                      IndirectCase{"start_past_the_end", {6, 1, 3, 0, 0}, 0, 0, "indices 3 to 9"},
                      IndirectCase{
                          "base_vertex_past_the_vertices", {6, 1, 0, 1, 0}, 0, 0, "base vertex 1"},
                      IndirectCase{"start_instance", {6, 1, 0, 0, 2}, 0, 0, "start instance 2"},
                      IndirectCase{"missing_submesh", {6, 1, 0, 0, 0}, 1, 0, "submesh 1"},
                      IndirectCase{"offset_past_the_buffer", {6, 1, 0, 0, 0}, 0, 24, "byte 24"},
                      IndirectCase{"unaligned_offset", {6, 1, 0, 0, 0}, 0, 2, "byte 2"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RecordingTest, IndirectDrawWithoutMeshOrBufferIsAMissingReference) {
    Material* m = Material::Create(twoPass);
    ComputeBuffer* args = ComputeBuffer::Create(1, 20, ComputeBufferType::IndirectArguments);
    const Bounds bounds;
    // Each call leaves out one thing and keeps the others valid, so the error can only come from
    // that one.
    EXPECT_THROW(Graphics::DrawMeshInstancedIndirect(nullptr, 0, m, bounds, args),
                 MissingReferenceError);
    EXPECT_THROW(Graphics::DrawMeshInstancedIndirect(Mesh::Quad(), 0, nullptr, bounds, args),
                 MissingReferenceError);
    EXPECT_THROW(Graphics::DrawMeshInstancedIndirect(Mesh::Quad(), 0, m, bounds, nullptr),
                 MissingReferenceError);
    // The pointer is still good, but a released buffer has no words left to read, so the draw
    // treats it like a null one.
    args->Release();
    EXPECT_THROW(Graphics::DrawMeshInstancedIndirect(Mesh::Quad(), 0, m, bounds, args),
                 MissingReferenceError);
}

}  // namespace
