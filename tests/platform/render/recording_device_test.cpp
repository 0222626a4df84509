/*
 * Exercises blits, render targets, compute buffers and indirect draws against a device that logs
 * commands and holds pixels that can be read back. Tests create objects through the engine,
 * trigger the call, then query the device for commands of a given kind, live resource counts or
 * pixel values. Refused calls are checked twice over, by the exception and by the absence of a
 * recorded command. Most tests share the fixture's world and device; the two plain ones manage a
 * World themselves to cover a missing or departing device.
 */
#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/render/compute_buffer.h"
#include "platform/render/graphics.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"
#include "render_fixture.h"

using namespace engine;
using Kind = render::RecordedCommand::Kind;

namespace {

// Derived fixtures are constructed after their base, so the shader is compiled once the base
// constructor has finished but before SetUp is called.
class RecordingTest : public vztest::RecordingRenderTest {
protected:
    Shader* twoPass = Shader::FromSource("#pass Mask\nvoid main(){}\n#pass Picture\nvoid main(){}\n", "Optical");
};

// Covers the three forms of Blit: with a material and no pass index, with one chosen pass, and
// without a material. They add 2, 1 and 1 copies to the log.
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

    Graphics::Blit(source, out, m);  // every pass
    // The two copies already logged must keep 0.5; if the log referred to the live material, they
    // would now read 0.9.
    m->SetFloat("amt", 0.9f);
    Graphics::Blit(source, mask, m, 0);
    Graphics::Blit(source, out);

    const auto copies = device.Commands(Kind::Copy);
    ASSERT_EQ(copies.size(), 4u);
    struct Expect {
        int pass;
        render::TargetId destination;
        float amt;
    };
    // Rows follow the order of the calls, one row per recorded copy, with -1 standing for no
    // material pass.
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
        // A copy without a material has no properties to look up, so just its emptiness is checked
        // before going on to the next row.
        if (c.pass < 0) {
            EXPECT_TRUE(c.material.empty());
            EXPECT_TRUE(c.floats.empty());
            continue;
        }
        EXPECT_EQ(c.material, "Distort");
        EXPECT_EQ(c.shader, "Optical");
        // Exact float equality works here because both sides start from the same literal and the
        // value is stored without arithmetic.
        EXPECT_EQ(c.floats.at("amt"), expected[i].amt);
        EXPECT_EQ(c.ints.at("_Frame"), 3);
        EXPECT_EQ(c.vectors.at("_Dir"), glm::vec4(1, 2, 3, 4));
        EXPECT_EQ(c.textures.at("_MaskTex"), mask->deviceTexture());
        EXPECT_EQ(c.textures.at("_MainTex"), source->deviceTexture()) << "the source is the main texture";
        EXPECT_EQ(c.keywords, std::vector<std::string>{"FAST"});
    }
}

TEST_F(RecordingTest, CopiesMovePicturesAndClearsFill) {
    Texture* red = Texture::Create(vztest::SolidImage(2, 2, 255, 0, 0), "red");
    RenderTexture* a = RenderTexture::Create(4, 4, 0);
    RenderTexture* b = RenderTexture::Create(4, 4, 0);
    Material* m = Material::Create(twoPass);

    Graphics::Blit(red, a);  // scaled up, nearest pixel
    // The source has no pixel (3, 3); finding red there means that the 2 by 2 picture was enlarged
    // to fill the 4 by 4 target.
    EXPECT_EQ(vztest::PixelText(a->ReadPixels(), 3, 3), "255,0,0,255");
    Graphics::Blit(a, b, m, 1);  // a material copy passes the source through
    EXPECT_EQ(vztest::PixelText(b->ReadPixels(), 0, 0), "255,0,0,255");
    // Colours go in as floats from 0 to 1 and are read back as bytes, so {0, 0, 1, 1} becomes
    // 0,0,255,255.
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
    // Leaves a non-null pointer to a destroyed texture, which Blit must reject in the same way as
    // nullptr.
    world.Destroy(gone);

    EXPECT_THROW(Graphics::Blit(nullptr, target), MissingReferenceError);
    EXPECT_THROW(Graphics::Blit(gone, target), MissingReferenceError);
    EXPECT_THROW(Graphics::Blit(source, nullptr), MissingReferenceError);
    EXPECT_THROW(Graphics::Blit(source, target, nullptr), MissingReferenceError);
    EXPECT_THROW(Graphics::Blit(source, target, noShader), MissingReferenceError);
    // The shader has passes 0 and 1, so 2 is one past the end; -2 covers the negative side.
    EXPECT_THROW(Graphics::Blit(source, target, material, 2), OutOfRangeError);
    EXPECT_THROW(Graphics::Blit(source, target, material, -2), OutOfRangeError);
    // Reading from and writing to the same target in one copy is refused.
    EXPECT_THROW(Graphics::Blit(target, target), EngineError);
    EXPECT_EQ(device.Count(Kind::Copy), 0);
}

// A component that fails in each Update, used to see how the world deals with exceptions thrown by
// user code.
class BlitsInUpdate : public Behaviour {
    VZ_BEHAVIOUR(BlitsInUpdate)
public:
    Ref<RenderTexture> target;
    int steps = 0;
    void Update() override {
        // Must come before the throwing blit, or the test could not tell a repeated Update from
        // one that was skipped.
        ++steps;
        Graphics::Blit(nullptr, target.get());
    }
};

TEST_F(RecordingTest, AFailedBlitEndsTheStepWithALoggedError) {
    auto* b = world.CreateNode("Effect")->AddComponent<BlitsInUpdate>();
    b->target = RenderTexture::Create(2, 2);
    // Returns normally although both updates throw: the world logs each failure and goes on to the
    // next frame.
    world.RunFrames(2, 1.0 / 30);
    EXPECT_EQ(b->steps, 2) << "the next frame runs again";
    EXPECT_EQ(world.log().ErrorCount(), 2);
    EXPECT_TRUE(world.log().Contains("source texture is missing"));
}

// Needs a World without a device, which the fixture would not give, hence the plain TEST.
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
    // The object's own texture id and the one the device reports for its target must agree, so
    // either route reaches the same picture.
    EXPECT_EQ(t->deviceTexture(), device.TargetTexture(t->deviceTarget()));
    EXPECT_THROW(RenderTexture::Create(0, 4), EngineError);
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
    // Destroy is followed by one step because the device resources are returned when the frame
    // ends.
    world.Step(1.0 / 30);
    EXPECT_EQ(device.LiveTextures(), 0);
    EXPECT_EQ(device.LiveTargets(), 0);
    EXPECT_EQ(device.LiveBuffers(), 0);
}

TEST(RenderDeviceLifetime, ObjectsOutlivingTheirDeviceDoNotReachIt) {
    // Declared outside the device's block so that it lives longer, and held by pointer so that its
    // teardown can be checked too.
    auto world = std::make_unique<World>();
    {
        render::RecordingDevice device;
        world->SetService<render::Device>(&device);
        Texture::Create(vztest::SolidImage(2, 2, 0, 0, 0));
        RenderTexture* rt = RenderTexture::Create(2, 2);
        // Must happen before the device leaves scope, since the world was given its raw address.
        // With the service cleared, destroying rt no longer reaches the device and its count stays
        // at 1.
        world->SetService<render::Device>(nullptr);
        world->Destroy(rt);
        EXPECT_EQ(device.LiveTargets(), 1);
    }
    // Runs with the device already gone: first the pending destruction of rt, then the teardown of
    // the world with the texture still in it.
    EXPECT_NO_THROW(world->Step(1.0 / 30));
    EXPECT_NO_THROW(world.reset());
}

TEST_F(RecordingTest, ComputeBufferHoldsItsWordsUntilReleased) {
    ComputeBuffer* b = ComputeBuffer::Create(1, 20, ComputeBufferType::IndirectArguments);
    EXPECT_EQ(b->GetData(), std::vector<uint32_t>(5, 0u));
    b->SetData({36, 10});
    // Writing two of the five words is allowed, and the three not supplied read as zero.
    EXPECT_EQ(b->GetData(), (std::vector<uint32_t>{36, 10, 0, 0, 0}));
    EXPECT_EQ(device.BufferData(b->deviceBuffer()), b->GetData());
    // The capacity is 20 / 4 = 5 words, so a sixth is out of range.
    EXPECT_THROW(b->SetData(std::vector<uint32_t>(6, 1u)), OutOfRangeError);
    b->Release();
    EXPECT_TRUE(b->isReleased());
    EXPECT_EQ(device.LiveBuffers(), 0);
    EXPECT_THROW(b->SetData({1}), EngineError);
    EXPECT_NO_THROW(b->Release());
    // A 6-byte element does not divide into 32-bit words, and a buffer of zero elements is refused
    // as well.
    EXPECT_THROW(ComputeBuffer::Create(1, 6, ComputeBufferType::IndirectArguments), EngineError);
    EXPECT_THROW(ComputeBuffer::Create(0, 20, ComputeBufferType::IndirectArguments), EngineError);
}

// Indirect arguments that would read outside the mesh end the step instead of
// reaching the GPU.
struct IndirectCase {
    const char* label;
    std::vector<uint32_t> args;  // index count, instances, start index, base vertex, start instance
    int submesh;
    // A byte offset to the start of the record; it has to be a multiple of 4, so 2 is refused.
    int offset;
    const char* error;  // nullptr: drawn
};

class IndirectArgsTest : public vztest::RecordingRenderTest, public ::testing::WithParamInterface<IndirectCase> {};

TEST_P(IndirectArgsTest, ChecksTheArgumentsAgainstTheMesh) {
    const IndirectCase& c = GetParam();
    Mesh* quad = Mesh::Quad();  // 4 vertices, 6 indices
    Material* m = Material::Create(Shader::FromSource("void main(){}", "Instanced"));
    ComputeBuffer* args = ComputeBuffer::Create(2, 20, ComputeBufferType::IndirectArguments);
    std::vector<uint32_t> words = c.args;
    // The buffer has room for 2 records of 5 words. Filling the unused ones with zeros lets a case
    // list just the record it cares about.
    words.resize(10, 0u);
    args->SetData(words);
    const Bounds bounds{{0, 0, 0}, {100, 100, 100}};
    if (!c.error) {
        Graphics::DrawMeshInstancedIndirect(quad, c.submesh, m, bounds, args, c.offset);
        const auto draws = device.Commands(Kind::DrawMeshIndirect);
        ASSERT_EQ(draws.size(), 1u);
        // Byte offset 20 is word 5, the start of the second record. The device must log those five
        // words and not the first record.
        const auto record = words.begin() + c.offset / 4;
        EXPECT_EQ(draws[0].words, std::vector<uint32_t>(record, record + 5));
        EXPECT_EQ(draws[0].instanceCount, static_cast<int>(record[1]));
        EXPECT_EQ(draws[0].material, m->name);
        return;
    }
    try {
        Graphics::DrawMeshInstancedIndirect(quad, c.submesh, m, bounds, args, c.offset);
        FAIL() << "drawn";
    } catch (const EngineError& e) {
        // Matches a fragment of the message, so the test also confirms that the call failed for
        // the intended reason and not for another one.
        EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
    EXPECT_EQ(device.Count(Kind::DrawMeshIndirect), 0);
}

// Limits are half-open: 6 indices from 0 fit the quad, 7 do not, and 6 from index 3 would end at
// 9. A start instance other than 0 is refused even when the mesh range is valid.
INSTANTIATE_TEST_SUITE_P(
    Cases, IndirectArgsTest,
    ::testing::Values(IndirectCase{"whole_submesh", {6, 10, 0, 0, 0}, 0, 0, nullptr},
                      IndirectCase{"no_indices", {0, 10, 0, 0, 0}, 0, 0, nullptr},
                      IndirectCase{"second_record", {0, 0, 0, 0, 0, 3, 2, 3, 0, 0}, 0, 20, nullptr},
                      IndirectCase{"too_many_indices", {7, 1, 0, 0, 0}, 0, 0, "indices 0 to 7"},
                      IndirectCase{"start_past_the_end", {6, 1, 3, 0, 0}, 0, 0, "indices 3 to 9"},
                      IndirectCase{"base_vertex_past_the_vertices", {6, 1, 0, 1, 0}, 0, 0, "base vertex 1"},
                      IndirectCase{"start_instance", {6, 1, 0, 0, 2}, 0, 0, "start instance 2"},
                      IndirectCase{"missing_submesh", {6, 1, 0, 0, 0}, 1, 0, "submesh 1"},
                      IndirectCase{"offset_past_the_buffer", {6, 1, 0, 0, 0}, 0, 24, "byte 24"},
                      IndirectCase{"unaligned_offset", {6, 1, 0, 0, 0}, 0, 2, "byte 2"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RecordingTest, IndirectDrawWithoutMeshOrBufferIsAMissingReference) {
    Material* m = Material::Create(twoPass);
    ComputeBuffer* args = ComputeBuffer::Create(1, 20, ComputeBufferType::IndirectArguments);
    const Bounds bounds;
    EXPECT_THROW(Graphics::DrawMeshInstancedIndirect(nullptr, 0, m, bounds, args), MissingReferenceError);
    EXPECT_THROW(Graphics::DrawMeshInstancedIndirect(Mesh::Quad(), 0, nullptr, bounds, args), MissingReferenceError);
    EXPECT_THROW(Graphics::DrawMeshInstancedIndirect(Mesh::Quad(), 0, m, bounds, nullptr), MissingReferenceError);
    // Checked last because the earlier calls need a usable buffer to show that their error comes
    // from the mesh or material.
    args->Release();
    EXPECT_THROW(Graphics::DrawMeshInstancedIndirect(Mesh::Quad(), 0, m, bounds, args), MissingReferenceError);
}

}  // namespace
