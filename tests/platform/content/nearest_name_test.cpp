// Suggestions for misspelt names: which known name is offered, and when none is.
#include "platform/content/nearest_name.h"

#include <gmock/gmock.h>

using engine::content::DidYouMean;
using engine::content::EditDistance;
using engine::content::NearestName;
using engine::content::NearestNames;

namespace {

TEST(NearestName, EditDistanceCountsEachKindOfEditOnce) {
    struct Case {
        const char* a;
        const char* b;
        int distance;
    };
    const Case cases[] = {
        {"", "", 0},
        {"", "abc", 3},
        {"Show", "Shw", 1},                         // a letter left out
        {"Show", "Shoow", 1},                       // one too many
        {"Show", "Shaw", 1},                        // one replaced
        {"SlopeController", "SlopeContorller", 1},  // two neighbours swapped
        {"SlopeController", "slopecontroller", 0},  // letter case alone
        {"Cube", "Quad", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(EditDistance(c.a, c.b), c.distance);
        EXPECT_EQ(EditDistance(c.b, c.a), c.distance);
    }
}

TEST(NearestName, SuggestsTheClosestNameWithinReach) {
    const std::vector<std::string> classes = {"SlopeController", "SlopeImageAnchor",
                                              "SlopeImageAnchorV", "Camera", "Light"};
    struct Case {
        const char* written;
        const char* suggested;  // "" for none
    };
    const Case cases[] = {
        {"SlopeControler", "SlopeController"},
        {"slopecontroller", "SlopeController"},
        {"SlopeImageAnchr", "SlopeImageAnchor"},  // the closer of two near names
        {"SlopeImageAnchorVV", "SlopeImageAnchorV"},
        {"Camra", "Camera"},
        {"Lihgt", "Light"},
        {"Ligth", "Light"},
        {"Nope", ""},    // nothing near
        {"Cam", ""},     // three edits in three letters: too far
        {"Camera", ""},  // the name itself is no suggestion
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        EXPECT_EQ(NearestName(c.written, classes), c.suggested);
    }
    EXPECT_EQ(NearestName("Camra", {}), "");
}

TEST(NearestName, ListsSeveralClosestFirstAndPhrasesTheQuestion) {
    EXPECT_EQ(NearestNames("SlopeImageAnchr", {"SlopeImageAnchorV", "SlopeImageAnchor"}),
              (std::vector<std::string>{"SlopeImageAnchor", "SlopeImageAnchorV"}));
    const std::vector<std::string> known = {"Hide", "Show", "Shew", "Shown", "Slow", "Shows"};
    // Ties keep the order of the known names.
    EXPECT_EQ(NearestNames("Showx", known), (std::vector<std::string>{"Show", "Shown", "Shows"}));
    EXPECT_EQ(NearestNames("Showx", known, 2), (std::vector<std::string>{"Show", "Shown"}));
    EXPECT_EQ(DidYouMean("Shw", known), " (did you mean 'Show'?)");
    EXPECT_EQ(DidYouMean("Explode", known), "");
}

}  // namespace
