// The VAT example played from its recorded walk through the `vuruz` program on
// the GL device: its log tells the find, the timeline clip showing the crowd
// half a second later and hiding it after its eleven seconds, then the loss.
#include <gmock/gmock.h>

#include "example_world.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// At a quarter of the recording's pixels: only the log is read, and the
// session has no taps whose places would need its size.
TEST(VatPlayer, ItsLogShowsTheClipShowingAndHidingTheCrowdWhileThePictureIsSeen) {
    const fs::path example = fs::path(VUZ_SOURCE_DIR) / "examples/vat";
    const vztest::PlayerRun run =
        vztest::RunPlayer({example.string(), "--session", (example / "session/walk.json").string(),
                           "--size", "270x480"},
                          false);
    ASSERT_TRUE(run.exitedWithZero) << run.output;
    EXPECT_THAT(run.log, HasSubstr(" 0 errors logged"));

    const std::string crowd = "VATLoader 'FlockTarget/Content/Flock/Crowd': ";
    std::vector<std::string> story;
    double found = -1, shown = -1, hidden = -1;
    for (const vztest::LogEvent& e : vztest::ReadLog(run.log)) {
        if (e.text == "target found: Flock") found = e.time, story.push_back("found");
        if (e.text == "target lost: Flock") story.push_back("lost");
        if (e.text == crowd + "shown") shown = e.time, story.push_back("shown");
        if (e.text == crowd + "hidden") hidden = e.time, story.push_back("hidden");
    }
    EXPECT_THAT(story, ::testing::ElementsAre("found", "shown", "hidden", "lost"));
    // The clip covers 0.5 s to 11.5 s of the timeline, which starts at the find.
    EXPECT_NEAR(shown - found, 0.5, 1.5 / 30);
    EXPECT_NEAR(hidden - shown, 11.0, 1.5 / 30);
}

}  // namespace
