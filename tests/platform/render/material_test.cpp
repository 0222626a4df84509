/*
 * Checks what a material stores and hands back, and which vertex and index arrays a mesh accepts;
 * no test here draws or reads a pixel. The material tests share one two-pass shader from their
 * fixture, and each makes its own materials from it. Values and keywords set on a material are
 * followed into an explicit copy and into the private copy a renderer makes for itself. The mesh
 * tests use no fixture, so each declares its own World before it makes a mesh.
 */
#include "platform/render/material.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "support/recording_fixture.h"

using namespace engine;

namespace {

class MaterialTest : public vztest::RecordingRenderTest {
  protected:
    // Runs after the base class is constructed, so the fixture's world exists by then. The two
    // #pass sections are what the pass count of 2 below comes from.
    Shader* shader = Shader::FromSource("#pass A\nvoid main(){}\n#pass B\nvoid main(){}\n", "Two");
};

TEST_F(MaterialTest, CopyIsIndependentOfItsOriginal) {
    Material* original = Material::Create(shader, "Glow");
    Texture* picture = Texture::Create(vztest::SolidImage(2, 2, 255, 0, 0), "red");
    original->SetFloat("_Amount", 0.5f);
    original->SetInt("_Count", 3);
    original->SetColor("_Tint", {1, 0, 0, 1});
    original->SetTexture("_MainTex", picture);
    original->EnableKeyword("GLOW_ON");

    // The original holds one property of each kind and a keyword, so a kind left out of the
    // copying would show in the checks that follow.
    Material* copy = Material::CreateCopy(*original);
    EXPECT_EQ(copy->shader.get(), shader);
    EXPECT_EQ(copy->passCount(), 2);
    EXPECT_EQ(copy->GetFloat("_Amount"), 0.5f);
    EXPECT_EQ(copy->GetInt("_Count"), 3);
    EXPECT_EQ(copy->GetVector("_Tint"), glm::vec4(1, 0, 0, 1));
    // The texture itself is shared: the copy points to the same object.
    EXPECT_EQ(copy->mainTexture(), picture);
    EXPECT_TRUE(copy->IsKeywordEnabled("GLOW_ON"));

    // The copy has a value replaced, a keyword removed and one added; storage shared with the
    // original would show in one of the three checks.
    copy->SetFloat("_Amount", 2.0f);
    copy->DisableKeyword("GLOW_ON");
    copy->EnableKeyword("EXTRA");
    EXPECT_EQ(original->GetFloat("_Amount"), 0.5f);
    EXPECT_TRUE(original->IsKeywordEnabled("GLOW_ON"));
    EXPECT_FALSE(original->IsKeywordEnabled("EXTRA"));
}

TEST_F(MaterialTest, PropertiesKeepOneKindPerName) {
    Material* m = Material::Create(shader);
    m->SetInt("_Frame", 7);
    // Setting a float drops the int of the same name, so one name never has two values that
    // disagree.
    m->SetFloat("_Frame", 1.5f);
    EXPECT_EQ(m->ints().count("_Frame"), 0u);
    EXPECT_EQ(m->GetFloat("_Frame"), 1.5f);
    // The float is read as an int by cutting off the fraction: 1.5 gives 1, where rounding would
    // give 2.
    EXPECT_EQ(m->GetInt("_Frame"), 1);
    // Reading a missing name gives zero or null and does not throw, so HasProperty is the way to
    // tell an unset value from a zero.
    EXPECT_EQ(m->GetFloat("_Missing"), 0.0f);
    EXPECT_EQ(m->GetTexture("_Missing"), nullptr);
    EXPECT_FALSE(m->HasProperty("_Missing"));
}

TEST_F(MaterialTest, KeywordsAreSortedIdentifiers) {
    Material* m = Material::Create(shader);
    m->EnableKeyword("B_KEY");
    m->EnableKeyword("A_KEY");
    m->EnableKeyword("A_KEY");
    // Sorted and without duplicates, so the order of enabling, or enabling twice, does not make a
    // different keyword set.
    EXPECT_EQ(m->shaderKeywords(), (std::vector<std::string>{"A_KEY", "B_KEY"}));
    // Empty, starting with a digit, holding a space, and holding a line break that would add a
    // second directive if pasted into shader source.
    for (const char* bad : {"", "1ST", "TWO WORDS", "X\n#define Y"})
        EXPECT_THROW(m->EnableKeyword(bad), EngineError) << bad;
}

TEST_F(MaterialTest, RendererMakesItsOwnCopyOnce) {
    Material* shared = Material::Create(shader, "Camera");
    shared->EnableKeyword("YUV");
    Node* a = world.CreateNode("A");
    Node* b = world.CreateNode("B");
    auto* ra = a->AddComponent<MeshRenderer>();
    auto* rb = b->AddComponent<MeshRenderer>();
    ra->sharedMaterial = shared;
    rb->sharedMaterial = shared;

    // The first call copies the shared material and puts the copy in its place on this renderer;
    // later calls return that copy.
    Material* own = ra->material();
    EXPECT_NE(own, shared);
    EXPECT_EQ(ra->material(), own) << "the copy is kept";
    EXPECT_EQ(ra->sharedMaterial.get(), own) << "what the renderer draws";
    EXPECT_EQ(own->name, "Camera (Instance)");
    EXPECT_TRUE(own->IsKeywordEnabled("YUV"));
    own->SetFloat("_Only", 1.0f);
    EXPECT_FALSE(shared->HasProperty("_Only"));
    EXPECT_EQ(rb->sharedMaterial.get(), shared) << "other renderers keep the shared one";

    auto* empty = world.CreateNode("C")->AddComponent<MeshRenderer>();
    // With no material there is nothing to copy, so the call throws and does not return null.
    EXPECT_THROW(empty->material(), MissingReferenceError);
}

TEST(MeshTest, PrimitivesAreWholeTrianglesInsideTheirVertices) {
    World world;
    struct Case {
        Mesh* mesh;
        int indices;
    };
    // Six indices make one square of two triangles: the cube has 6 squares, the plane 100.
    // Sphere(8) is 8 squares around by 4 from pole to pole, or 192 indices, and the half sphere
    // has half of that.
    for (const Case& c : {Case{Mesh::Cube(), 36}, Case{Mesh::Quad(), 6}, Case{Mesh::Plane(), 600},
                          Case{Mesh::Sphere(8), 8 * 4 * 6}, Case{Mesh::HalfSphere(8), 8 * 2 * 6}}) {
        SCOPED_TRACE(c.mesh->name);
        EXPECT_EQ(c.mesh->GetIndexCount(0), c.indices);
        EXPECT_NO_THROW(c.mesh->Validate());
        EXPECT_EQ(c.mesh->normals().size(), c.mesh->vertices().size());
        EXPECT_EQ(c.mesh->uv().size(), c.mesh->vertices().size());
        for (const glm::vec3& n : c.mesh->normals()) EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    }
    // The small tolerance lets rounding put the rim just below zero.
    for (const glm::vec3& v : Mesh::HalfSphere(8)->vertices()) EXPECT_GE(v.y, -1e-6f);
    // The quad faces a camera that looks along +z.
    EXPECT_EQ(Mesh::Quad()->normals()[0], glm::vec3(0, 0, -1));
}

TEST(MeshTest, BadArraysAndSubmeshesAreErrors) {
    World world;
    Mesh* quad = Mesh::Quad();
    EXPECT_THROW(quad->GetIndexCount(1), OutOfRangeError);
    EXPECT_THROW(quad->GetIndexCount(-1), OutOfRangeError);
    // Index 2 points past the two vertices.
    EXPECT_THROW(Mesh::FromArrays("bad", {{0, 0, 0}, {1, 0, 0}}, {}, {}, {{0, 1, 2}}), EngineError);
    // Two indices do not make a whole triangle.
    EXPECT_THROW(Mesh::FromArrays("bad", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {{0, 1}}),
                 EngineError);
    // Two normals for one vertex: when normals are given, their count must match.
    EXPECT_THROW(Mesh::FromArrays("bad", {{0, 0, 0}}, {{0, 1, 0}, {0, 1, 0}}, {}, {}), EngineError);
    EXPECT_THROW(Mesh::Sphere(2), EngineError);
    // Both submeshes index the same three vertices, in opposite winding.
    Mesh* two =
        Mesh::FromArrays("two", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, {}, {{0, 1, 2}, {2, 1, 0}});
    EXPECT_EQ(two->subMeshCount(), 2);
    EXPECT_EQ(two->normals().size(), 3u) << "normals are made when none are given";
}

}  // namespace
