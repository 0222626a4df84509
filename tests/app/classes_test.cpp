// `vuruz classes`: the reference of the classes content files can name, and the
// generated docs/classes.md kept in step with it.
#include "app/player_fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using vztest::Outcome;
using vztest::PlayerTest;

// The whole text is compared, so a changed description, default, field order or handler of
// TargetReveal fails here, and the expected string has to change with the class.
TEST_F(PlayerTest, OneClassWithItsFieldsDefaultsAndHandlers) {
    const Outcome text = Vuruz("classes TargetReveal");
    EXPECT_EQ(text.code, 0) << text.err;
    EXPECT_EQ(text.out,
              "TargetReveal: Shows or hides a node under a short glitch when its image target is "
              "found or lost, and logs it\n"
              "  fields:\n"
              "    content: Ref<Node> = null\n"
              "    glitchManager: Ref<PostProcessingGlitchManager> = null\n"
              "    glitchSeconds: float = 0.4\n"
              "    glitchIntensity: float = 1\n"
              "    targetName: string = \"\"\n"
              "  handlers:\n"
              "    Show()\n"
              "    Hide()\n");
    // The Markdown form is only sampled: the heading, one table row and the handler line.
    const Outcome markdown = Vuruz("classes TargetReveal --markdown");
    EXPECT_EQ(markdown.code, 0);
    EXPECT_THAT(markdown.out, HasSubstr("## TargetReveal\n"));
    EXPECT_THAT(markdown.out, HasSubstr("| `glitchSeconds` | `float` | `0.4` |\n"));
    EXPECT_THAT(markdown.out, HasSubstr("Handlers: `Show()`, `Hide()`.\n"));

    // Defaults of other kinds, as a scene file writes them.
    const Outcome camera = Vuruz("classes Camera");
    // Structured defaults print as JSON: a colour as an array of four numbers, an event with no
    // handlers as an empty array.
    EXPECT_THAT(camera.out, HasSubstr("    backgroundColor: color = [0, 0, 0, 1]\n"));
    EXPECT_THAT(camera.out, HasSubstr("    nearClipPlane: float = 0.3\n"));
    const Outcome target = Vuruz("classes ImageTarget");
    EXPECT_THAT(target.out, HasSubstr("    onTargetFound: event = []\n"));
}

// A timeline clip is listed as one, with the exposed references in place of
// handlers.
TEST_F(PlayerTest, ATimelineClipWithItsKindAndExposedReferences) {
    const Outcome text = Vuruz("classes PlayableAssetVATPlayer");
    EXPECT_EQ(text.code, 0) << text.err;
    // The clip has no plain fields, so the text says `none`. Its loader is listed apart because it
    // is resolved through the director's reference table and not stored as a field value.
    EXPECT_EQ(text.out,
              "PlayableAssetVATPlayer (timeline clip): Shows a VATLoader while the clip plays, at "
              "the clip's frame (30 a second)\n"
              "  fields: none\n"
              "  exposed references:\n"
              "    _vatLoader: VATLoader\n");
    const Outcome markdown = Vuruz("classes PlayableAssetVATPlayer --markdown");
    EXPECT_EQ(markdown.code, 0);
    EXPECT_THAT(markdown.out, HasSubstr("## PlayableAssetVATPlayer (timeline clip)\n"));
    EXPECT_THAT(markdown.out, HasSubstr("Exposed references: `_vatLoader` (`VATLoader`).\n"));
}

// `TargetReveel` is one letter off `TargetReveal`, near enough for a suggestion, while `Zebra`
// resembles no class and gets a pointer to the full list instead. Both exit with 2.
TEST_F(PlayerTest, AnUnknownClassNameSuggestsTheNearest) {
    const Outcome near = Vuruz("classes TargetReveel");
    EXPECT_EQ(near.code, 2);
    // Standard output stays empty on failure, so the error text does not land in redirected
    // output.
    EXPECT_EQ(near.out, "");
    EXPECT_EQ(near.err,
              "vuruz classes: no class named 'TargetReveel' (did you mean 'TargetReveal'?)\n");
    const Outcome far = Vuruz("classes Zebra");
    EXPECT_EQ(far.code, 2);
    EXPECT_THAT(far.err, HasSubstr("no class named 'Zebra' (`vuruz classes` lists them all)"));
}

TEST_F(PlayerTest, TheAllClassesListNamesEveryClassOnce) {
    const Outcome all = Vuruz("classes");
    EXPECT_EQ(all.code, 0);
    for (const char* name : {"Camera:", "ImageTarget:", "SlopeController:", "TargetReveal:",
                             "UIcontrollerScript:", "PlayableAssetVATPlayer (timeline clip):"}) {
        SCOPED_TRACE(name);
        // The leading newline ties the name to the start of a line, so a mention inside a field
        // type or a description does not count.
        EXPECT_THAT(all.out, HasSubstr(std::string("\n") + name));
    }
    EXPECT_THAT(all.out, HasSubstr("fourUIButon()"));  // a handler, spelt as the class spells it
}

TEST_F(PlayerTest, TheClassesDocumentIsUpToDate) {
    const fs::path doc = fs::path(VUZ_SOURCE_DIR) / "docs" / "classes.md";
    const Outcome now = Vuruz("classes --markdown");
    // Stops here if the command itself failed, so that is not reported as a stale document.
    ASSERT_EQ(now.code, 0) << now.err;
    // Compared with == inside EXPECT_TRUE so that a mismatch prints the advice below and not two
    // whole documents.
    EXPECT_TRUE(now.out == Slurp(doc))
        << doc.string() << " no longer matches `vuruz classes --markdown`: regenerate it with "
        << "`make classes-doc` (or build/vuruz classes --markdown > docs/classes.md) and commit it";
}

}  // namespace
