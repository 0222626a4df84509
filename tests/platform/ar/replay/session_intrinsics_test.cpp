// The session header's camera intrinsics: focal lengths with a principal
// point, or a vertical field of view resolved against the video's size.
#include <gtest/gtest.h>

#include "platform/ar/replay/session_file.h"

namespace {

using engine::ar::ParseSession;
using engine::ar::SessionError;

// Wraps the fragment in the smallest session around it, with an empty entry list, so a refusal can
// come only from the intrinsics. The name "walk.json" is what the first refusal message below
// begins with.
engine::ar::Session Parse(const std::string& intrinsics) {
    return ParseSession("{\"intrinsics\": " + intrinsics + ", \"entries\": []}", "walk.json");
}

TEST(SessionIntrinsics, FocalAndPrincipalOrFieldOfView) {
    const auto pinhole = Parse(R"({"focal": [800, 810.5], "principal": [270, 481]})").intrinsics;
    ASSERT_TRUE(pinhole);
    const auto r = pinhole->Resolved(540, 960);
    EXPECT_FLOAT_EQ(r.focal.y, 810.5f);
    EXPECT_FLOAT_EQ(r.principal.y, 481.0f);

    const auto fov = Parse(R"({"fieldOfView": 60})").intrinsics;
    ASSERT_TRUE(fov);
    const auto f = fov->Resolved(540, 960);
    // The vertical angle sets the focal length from half the height: 480 / tan(30°), about 831.4
    // pixels. Checking it on x shows that both axes share it, and the principal point falls at
    // half the width, 270.
    EXPECT_NEAR(f.focal.x, 480.0 / std::tan(glm::radians(30.0)), 1e-3);
    EXPECT_FLOAT_EQ(f.principal.x, 270.0f);
    // A header without intrinsics is accepted and leaves the optional empty.
    EXPECT_FALSE(ParseSession(R"({"entries": []})", "walk.json").intrinsics);
}

TEST(SessionIntrinsics, RefusesWhatIsNotAPinhole) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {R"({"focal": [800, 800]})", "walk.json: header (/intrinsics): expected {\"focal\""},
        {R"({"focal": [800, -1], "principal": [270, 480]})",
         "(/intrinsics/focal): expected [x, y] pixels"},
        {R"({"fieldOfView": 200})", "(/intrinsics/fieldOfView): expected vertical degrees"},
        {R"({"fieldOfView": 60, "focal": [1, 1]})", "(/intrinsics): expected"},
        {"60", "(/intrinsics): expected"},
    };
    for (const auto& [text, message] : cases) {
        try {
            Parse(text);
            // Reached only when Parse returned without throwing; the failure is recorded and the
            // remaining cases still run.
            ADD_FAILURE() << "accepted " << text;
        } catch (const SessionError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
