// A problem reads as its file, its place (a line and column, a JSON pointer or
// words) and its reason; an error made of problems lists them one a line.
#include "platform/core/errors.h"

#include <gtest/gtest.h>

namespace vztest {
namespace {

using engine::Problem;
using engine::ProblemError;

TEST(Problem, ReadsAsItsFilePlaceAndReason) {
    struct Case {
        const char* shows;
        Problem problem;
        const char* text;
    };
    const Case cases[] = {
        {"a line and column",
         {.file = "a.json", .line = 3, .column = 7, .reason = "bad"},
         "a.json:3:7: bad"},
        {"a JSON pointer",
         {.file = "a.json", .pointer = "/nodes/0", .reason = "bad"},
         "a.json#/nodes/0: bad"},
        {"a place in words",
         {.file = "walk.json", .reason = "bad", .place = "entry 2 (/entries/2)"},
         "walk.json: entry 2 (/entries/2): bad"},
        {"the line before the words",
         {.file = "a.json", .line = 1, .column = 2, .reason = "bad", .place = "entry 0"},
         "a.json:1:2: bad"},
        {"the whole file",
         {.file = "cam.mp4", .reason = "the file is empty"},
         "cam.mp4: the file is empty"},
        {"no file", {.reason = "no target database yet"}, "no target database yet"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.problem.ToString(), c.text) << c.shows;
}

TEST(ProblemError, ListsEveryProblemOneALine) {
    const ProblemError e({{.file = "a.json", .line = 1, .column = 1, .reason = "first"},
                          {.file = "b.json", .reason = "second"}});
    EXPECT_STREQ(e.what(), "a.json:1:1: first\nb.json: second");
    ASSERT_EQ(e.problems().size(), 2u);
    EXPECT_EQ(e.problems()[1].file, "b.json");
}

}  // namespace
}  // namespace vztest
