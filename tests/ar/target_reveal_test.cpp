// The examples' reaction to a picture: the content starts hidden, found shows
// it and lost hides it, each with a log line and a glitch that fades out.
#include "ar/target_reveal.h"

#include <gtest/gtest.h>

#include "effects/post_processing_glitch_manager.h"
#include "support/world_fixture.h"

namespace vztest {

class TargetRevealTest : public WorldTest {
  protected:
    engine::Node* content = Node("Content");
    PostProcessingGlitchManager* glitch =
        Node("Glitch")->AddComponent<PostProcessingGlitchManager>();
    // Must stay below `content` and `glitch`: members are initialised in the order they are
    // declared, and MakeReveal reads both.
    TargetReveal* reveal = MakeReveal();

    // Its fields set before it wakes, as a scene file sets them.
    TargetReveal* MakeReveal() {
        engine::Node* n = Node("Reveal");
        n->SetActive(false);
        auto* r = n->AddComponent<TargetReveal>();
        r->content = content;
        r->glitchManager = glitch;
        // The waits in the tests are chosen around this length: 0.2 s falls in the middle of a
        // fade, 0.5 s after its end.
        r->glitchSeconds = 0.4f;
        r->glitchIntensity = 0.8f;
        r->targetName = "poster";
        n->SetActive(true);
        return r;
    }
};

TEST_F(TargetRevealTest, FoundShowsAndLostHidesUnderAGlitchThatFadesOut) {
    Frame();
    EXPECT_FALSE(content->activeSelf()) << "the content starts hidden";

    reveal->Show();
    EXPECT_TRUE(content->activeSelf());
    EXPECT_TRUE(log().Contains("target found: poster"));
    EXPECT_TRUE(glitch->effectEnabled());
    EXPECT_FLOAT_EQ(glitch->intensity(), 0.8f);
    // Half way through the fade. Only the bounds are checked, so the curve of the fade is left
    // open.
    Seconds(0.2);
    EXPECT_GT(glitch->intensity(), 0.0f);
    EXPECT_LT(glitch->intensity(), 0.8f);
    // 0.2 s and 0.3 s make 0.5 s, past the 0.4 s fade.
    Seconds(0.3);
    EXPECT_FLOAT_EQ(glitch->intensity(), 0.0f);
    EXPECT_FALSE(glitch->effectEnabled()) << "switched off once faded";

    reveal->Hide();
    EXPECT_FALSE(content->activeSelf());
    EXPECT_TRUE(log().Contains("target lost: poster"));
    EXPECT_TRUE(glitch->effectEnabled());
    EXPECT_EQ(log().ErrorCount(), 0);
}

TEST_F(TargetRevealTest, ANewChangeRestartsTheGlitchFromItsFullStrength) {
    Frame();
    reveal->Show();
    Seconds(0.2);
    reveal->Hide();
    EXPECT_FLOAT_EQ(glitch->intensity(), 0.8f);
    // Now 0.5 s after Show but 0.3 s after Hide. A fade still counted from Show would have ended,
    // while the restarted one has 0.1 s left.
    Seconds(0.3);
    EXPECT_GT(glitch->intensity(), 0.0f) << "the first fade no longer runs";
    EXPECT_TRUE(glitch->effectEnabled());
}

TEST_F(TargetRevealTest, WithoutAGlitchManagerOnlyTheContentChanges) {
    // Only the reveal's reference is cleared. The manager still exists, so the test can check that
    // it was left alone.
    reveal->glitchManager = nullptr;
    Frame();
    reveal->Show();
    Frames(20);
    EXPECT_TRUE(content->activeSelf());
    EXPECT_FLOAT_EQ(glitch->intensity(), 0.0f);
    EXPECT_FALSE(glitch->effectEnabled());
    EXPECT_EQ(log().ErrorCount(), 0);
}

}  // namespace vztest
