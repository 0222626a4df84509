/*
 * Checks how Shader::FromSource turns one marked-up text into passes, versions, defaults, required
 * textures and uniform lists, and how it reports text it cannot parse. Three tables of cases drive
 * the parameterized tests: good sources are split into passes, plain GLSL goes straight to the
 * static Shader::DeclaredUniforms, and broken sources must throw an EngineError that gives the
 * line and the reason. The single tests in between cover line numbers, includes, defaults and
 * ordering. FromSource takes no World argument, so every test that calls it has a World alive
 * first.
 */
#include "platform/render/shader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/core/engine.h"
#include "platform/core/world.h"
#include "platform/render/shader.h"

using engine::EngineError;
using engine::Shader;

namespace {

// The pass text without the #line directives the parser adds.
std::string Code(const std::string& stage) {
    // getline strips each newline and the loop puts one back, so kept text ends in a newline even
    // where the stage text did not.
    std::string out, line;
    std::istringstream in(stage);
    while (std::getline(in, line))
        if (line.rfind("#line ", 0) != 0) out += line + "\n";
    return out;
}

// The four vectors run in parallel, one entry per expected pass. The test indexes them all by the
// length of names, so a shorter one would be read past its end.
struct PassCase {
    const char* label;
    const char* source;
    std::vector<std::string> names;
    std::vector<bool> hasVertex;
    // Text that must appear in the fragment of each pass, and must not.
    std::vector<std::string> fragmentHas;
    // An empty string means there is nothing to check for that pass. It cannot be searched for
    // like the others, because find("") succeeds at position 0 in any text.
    std::vector<std::string> fragmentLacks;
};

// gtest finds this overload through the argument's namespace and prints the label in place of a
// dump of the struct's bytes.
void PrintTo(const PassCase& c, std::ostream* os) {
    *os << c.label;
}

class ShaderPassTest : public ::testing::TestWithParam<PassCase> {
  protected:
    // Built before the test body and destroyed after it, so it outlives the use of the Shader
    // pointer that FromSource returns.
    engine::World world;
};

TEST_P(ShaderPassTest, SplitsPasses) {
    const PassCase& c = GetParam();
    Shader* s = Shader::FromSource(c.source, c.label);
    // An ASSERT, because the loop below indexes passes() and must not run when the count is wrong.
    ASSERT_EQ(s->passCount(), static_cast<int>(c.names.size()));
    for (size_t i = 0; i < c.names.size(); ++i) {
        const Shader::Pass& p = s->passes()[i];
        EXPECT_EQ(p.name, c.names[i]) << "pass " << i;
        EXPECT_EQ(!p.vertex.empty(), c.hasVertex[i]) << "pass " << i;
        // Both searches look at the fragment only. In two_passes_do_not_mix, pass 0 must hold a()
        // and not b(), and pass 1 the reverse, so text leaking either way fails the case.
        EXPECT_NE(Code(p.fragment).find(c.fragmentHas[i]), std::string::npos)
            << "pass " << i << ":\n"
            << p.fragment;
        if (!c.fragmentLacks[i].empty()) {
            EXPECT_EQ(Code(p.fragment).find(c.fragmentLacks[i]), std::string::npos) << "pass " << i;
        }
    }
}

// Text with no markers gives one pass with an empty name, the same name a bare #pass gets. Text
// under a pass but outside #vertex counts as its fragment, so hasVertex is true just where the
// source has that marker. The lambda at the end makes each label the test's name, so labels must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Sources, ShaderPassTest,
    ::testing::Values(
        PassCase{"no_markers",
                 "out vec4 fragColor;\nvoid main() { fragColor = vec4(1); }\n",
                 {""},
                 {false},
                 {"fragColor = vec4(1)"},
                 {""}},
        PassCase{"one_named_pass",
                 "#pass Glow\nvoid main() { glow(); }\n",
                 {"Glow"},
                 {false},
                 {"glow()"},
                 {""}},
        PassCase{"two_passes_do_not_mix",
                 "#pass A\nvoid main() { a(); }\n#pass B\nvoid main() { b(); }\n",
                 {"A", "B"},
                 {false, false},
                 {"a()", "b()"},
                 {"b()", "a()"}},
        PassCase{"vertex_and_fragment",
                 "#pass\n#vertex\nvoid main() { vert(); }\n#fragment\nvoid main() { frag(); }\n",
                 {""},
                 {true},
                 {"frag()"},
                 {"vert()"}},
        PassCase{"shared_header_reaches_every_pass",
                 "uniform float _Shared;\n#pass A\nvoid main() { a(); }\n#pass B\nvoid main() { "
                 "b(); }\n",
                 {"A", "B"},
                 {false, false},
                 {"uniform float _Shared;", "uniform float _Shared;"},
                 {"", ""}},
        PassCase{"pass_text_before_stages_reaches_both",
                 "#pass\nuniform vec4 _Both;\n#vertex\nvoid main() {}\n#fragment\nvoid main() { "
                 "f(); }\n",
                 {""},
                 {true},
                 {"uniform vec4 _Both;"},
                 {""}},
        PassCase{"fragment_marker_alone",
                 "#pass X\n#fragment\nvoid main() { x(); }\n",
                 {"X"},
                 {false},
                 {"x()"},
                 {""}},
        PassCase{"version_line_is_taken_out",
                 "#version 310 es\n#pass\nvoid main() { v(); }\n",
                 {""},
                 {false},
                 {"v()"},
                 {"#version"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ShaderSource, LineDirectivesNameTheFileLines) {
    engine::World world;
    Shader* s = Shader::FromSource("// header\n#pass A\n\nvoid main() {}\n", "lines");
    // The pass body starts on line 3 of the file.
    EXPECT_NE(s->passes()[0].fragment.find("#line 3\n"), std::string::npos)
        << s->passes()[0].fragment;
    EXPECT_EQ(s->passes()[0].line, 2);
}

// A #version above the first pass holds for passes without their own: A gets 310 es from the top,
// while B's own line gives it 300 es. The stored version is the text after the directive's name.
TEST(ShaderSource, VersionAndDefaults) {
    engine::World world;
    Shader* s = Shader::FromSource(
        "#version 310 es\n#default _Color 1 0.5 0.25 1\n#default _Amount 2\n#pass A\nvoid main() "
        "{}\n"
        "#pass B\n#version 300 es\nvoid main() {}\n",
        "versions");
    EXPECT_EQ(s->passes()[0].version, "310 es");
    EXPECT_EQ(s->passes()[1].version, "300 es");
    EXPECT_EQ(s->defaults().at("_Color"), glm::vec4(1, 0.5f, 0.25f, 1));
    // One number fills x and the missing components become 0, so "2" gives (2, 0, 0, 0) and not 2
    // in all four.
    EXPECT_EQ(s->defaults().at("_Amount"), glm::vec4(2, 0, 0, 0));
}

// _MainTex is named above the pass and again inside it. The list keeps its first place, so the
// repeat after _UVTex1 neither adds an entry nor moves it.
TEST(ShaderSource, RequiredTexturesOnceEachInOrder) {
    engine::World world;
    Shader* s = Shader::FromSource(
        "#requires _MainTex\n#pass A\n#requires _UVTex1\n#requires _MainTex\nvoid main() {}\n",
        "required");
    EXPECT_EQ(s->requiredTextures(), (std::vector<std::string>{"_MainTex", "_UVTex1"}));
    EXPECT_EQ(s->passes()[0].fragment.find("#requires"), std::string::npos)
        << "the line is not GLSL";
}

TEST(ShaderSource, IncludeStandsForTheEngineChunkAndKeepsTheLinesAfterIt) {
    engine::World world;
    Shader* s = Shader::FromSource(
        "#include Engine/FullScreenInputs\n#pass A\n#fragment\n#include Engine/Hash\n"
        "void main() { fragColor = vec4(hash12(uv)); }\n",
        "included");
    const Shader::Pass& pass = s->passes()[0];
    EXPECT_EQ(pass.fragment.find("#include"), std::string::npos) << "the line is not GLSL";
    EXPECT_NE(pass.fragment.find("float hash12(vec2 p)"), std::string::npos);
    EXPECT_NE(pass.fragment.find("#line 5\nvoid main()"), std::string::npos)
        << "the driver names the file's own line after the chunk:\n"
        << pass.fragment;
    // The source text declares no uniform itself, so this one can only have come from an included
    // chunk.
    EXPECT_NE(std::find(pass.uniforms.begin(), pass.uniforms.end(),
                        Shader::Uniform{"_MainTex_TexelSize", "vec4"}),
              pass.uniforms.end())
        << "a chunk's uniforms are the pass's";
}

// What a pass declares is what a device fills: every name once, with its type.
struct DeclarationCase {
    const char* label;
    const char* glsl;
    // Compared as a whole vector, so the order of declaration counts too. Precision words and
    // array sizes are dropped: "highp vec4 _B, _C[3]" gives _B and _C, both plain vec4.
    std::vector<Shader::Uniform> uniforms;
};

void PrintTo(const DeclarationCase& c, std::ostream* os) {
    *os << c.label;
}

class DeclaredUniformsTest : public ::testing::TestWithParam<DeclarationCase> {};

TEST_P(DeclaredUniformsTest, ListsEachDeclaredName) {
    EXPECT_EQ(Shader::DeclaredUniforms(GetParam().glsl), GetParam().uniforms);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, DeclaredUniformsTest, ::testing::Values(
    DeclarationCase{"one", "uniform float _A;\nvoid main() {}", {{"_A", "float"}}},
    DeclarationCase{"precision_list_and_arrays", "uniform highp vec4 _B, _C[3],\n  _D;",
                    {{"_B", "vec4"}, {"_C", "vec4"}, {"_D", "vec4"}}},
    DeclarationCase{"sampler_then_value", "uniform sampler2D _MainTex;uniform vec4 _MainTex_ST;",
                    {{"_MainTex", "sampler2D"}, {"_MainTex_ST", "vec4"}}},
    DeclarationCase{"comments_are_not_declarations",
                    "// uniform float _No;\n/* uniform float _No2;\n */ uniform int _Yes; // uniform float _No3;",
                    {{"_Yes", "int"}}},
    DeclarationCase{"preprocessor_lines_pass_over_but_guarded_ones_count",
                    "#define UNIFORM_X uniform float _Macro;\n#ifdef FAST\nuniform float _Fast;\n#endif",
                    {{"_Fast", "float"}}},
    DeclarationCase{"uniform_blocks_are_skipped",
                    "layout(std140) uniform Block { vec4 member; float other; } block;\nuniform float _After;",
                    {{"_After", "float"}}},
    DeclarationCase{"a_name_declared_twice_counts_once", "uniform vec4 _T;\nuniform vec4 _T;", {{"_T", "vec4"}}},
    DeclarationCase{"words_that_only_contain_uniform", "float uniformity; uniform_x = 1.0;", {}}),
    [](const auto& info) { return std::string(info.param.label); });
// clang-format on

TEST(ShaderSource, APassListsTheUniformsOfItsSharedVertexAndFragmentText) {
    engine::World world;
    Shader* s = Shader::FromSource(
        "uniform float _Shared;\n"
        "#pass A\nuniform vec4 _Both;\n#vertex\nuniform mat4 _Vert;\nvoid main() {}\n"
        "#fragment\nuniform sampler2D _Frag;\nvoid main() {}\n"
        "#pass B\nuniform float _OnlyB;\nvoid main() {}\n",
        "declared");
    // The order is shared header, pass text, vertex, fragment. _Both reaches both stages of pass A
    // and is still listed once.
    const std::vector<Shader::Uniform> a{
        {"_Shared", "float"}, {"_Both", "vec4"}, {"_Vert", "mat4"}, {"_Frag", "sampler2D"}};
    // Pass B gets the shared header but nothing from pass A, not even _Both, which stands before
    // A's stage markers.
    const std::vector<Shader::Uniform> b{{"_Shared", "float"}, {"_OnlyB", "float"}};
    EXPECT_EQ(s->passes()[0].uniforms, a);
    EXPECT_EQ(s->passes()[1].uniforms, b);
}

// The message holds the line number as well as the reason, so adding or removing a line in source
// usually changes the expected text.
struct ErrorCase {
    const char* label;
    const char* source;
    const char* message;  // a part of the error text
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.label;
}

class ShaderErrorTest : public ::testing::TestWithParam<ErrorCase> {
  protected:
    engine::World world;
};

TEST_P(ShaderErrorTest, NamesTheLineAndTheReason) {
    const ErrorCase& c = GetParam();
    try {
        // The name passed here must come back in the error as "shader 'broken'", next to the line
        // and reason from the table.
        Shader::FromSource(c.source, "broken");
        // FAIL returns from the test, so the search for leftover shaders below runs only after an
        // EngineError was caught. An exception of another type is not caught here and gtest
        // reports it as a failure.
        FAIL() << "no error for " << c.label;
    } catch (const EngineError& e) {
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("shader 'broken'"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(world.FindObjectsOfType<Shader>().empty())
        << "a failed parse leaves no shader behind";
}

INSTANTIATE_TEST_SUITE_P(
    Errors, ShaderErrorTest,
    ::testing::Values(ErrorCase{"empty", "\n  \n", "line 1: no pass"},
                      ErrorCase{"duplicate_pass_name",
                                "#pass A\nvoid main(){}\n#pass A\nvoid main(){}\n",
                                "line 3: a second pass named 'A'"},
                      ErrorCase{"second_vertex", "#pass A\n#vertex\nx\n#vertex\n",
                                "line 4: a second #vertex in pass 'A'"},
                      ErrorCase{"vertex_without_fragment", "#pass A\n#vertex\nvoid main(){}\n",
                                "line 1: pass 'A' has #vertex but no #fragment"},
                      ErrorCase{"empty_pass", "#pass A\nvoid main(){}\n#pass B\n// nothing\n",
                                "line 3: pass 'B' is empty"},
                      ErrorCase{"text_after_marker", "#pass\n#fragment main\n",
                                "line 2: unexpected 'main' after #fragment"},
                      ErrorCase{"bad_version", "#version 100\nvoid main(){}\n",
                                "line 1: unsupported #version '100'"},
                      ErrorCase{"bad_default", "#default _X 1 two\nvoid main(){}\n",
                                "line 1: #default _X: 'two' is not a number"},
                      ErrorCase{"default_without_value", "#default _X\nvoid main(){}\n",
                                "line 1: #default _X has no value"},
                      ErrorCase{"requires_without_name", "void main(){}\n#requires\n",
                                "line 2: #requires needs one texture name"},
                      ErrorCase{"requires_two_names", "#requires _A _B\nvoid main(){}\n",
                                "line 1: #requires needs one texture name"},
                      ErrorCase{"unknown_chunk", "void main(){}\n#include Engine/Hsah\n",
                                "line 2: no shader chunk named 'Engine/Hsah' (known: "
                                "Engine/FlatLight, Engine/FullScreenInputs"},
                      ErrorCase{"include_without_name", "#include\nvoid main(){}\n",
                                "line 1: #include needs one shader chunk name"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
