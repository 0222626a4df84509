// docs/walkthrough.md as an author follows it: every file it shows is written
// in the order shown (a later version of a file replaces the earlier), every
// scene version checks clean, the mistake it shows is refused with the line
// it quotes, and the played run logs the lines it quotes.
#include <sstream>

#include "app/player_fixture.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using vztest::Outcome;
using vztest::PlayerTest;

struct Block {
    std::string file;  // "mywork/main.scene.json"
    std::string text;
};

struct Walkthrough {
    std::vector<Block> files;
    std::vector<std::string> logLines;  // the run's log as the page quotes it
    std::string refusal;                // the problem the page quotes
};

Walkthrough Read(const fs::path& page) {
    std::ifstream in(page);
    Walkthrough w;
    std::string line, named;
    while (std::getline(in, line)) {
        if (line.size() > 3 && line.front() == '`' && line.substr(line.size() - 2) == "`:")
            named = line.substr(1, line.size() - 3);
        else if (line == "```json") {
            Block b{named, ""};
            while (std::getline(in, line) && line != "```") b.text += line + "\n";
            w.files.push_back(b);
            named.clear();
        } else if (line.rfind("    [frame ", 0) == 0) {
            w.logLines.push_back(line.substr(4));
        } else if (line.rfind("    mywork/main.scene.json:", 0) == 0) {
            w.refusal = line.substr(4);
        }
    }
    return w;
}

TEST_F(PlayerTest, TheWalkthroughWorksAsWritten) {
    const Walkthrough page = Read(fs::path(VUZ_SOURCE_DIR) / "docs/walkthrough.md");
    ASSERT_GE(page.files.size(), 4u);
    ASSERT_FALSE(page.logLines.empty());
    ASSERT_FALSE(page.refusal.empty());
    // As the page's commands run them: from the folder that holds mywork/.
    auto vuruz = [&](const std::string& args) {
        return Run("cd " + Quote(tmp.string()) + " && " + Quote(Player().string()) + " " + args);
    };
    std::string scene;
    for (const Block& b : page.files) {
        SCOPED_TRACE(b.file);
        ASSERT_EQ(b.file.rfind("mywork/", 0), 0u) << "every file block is named";
        Write(tmp / b.file, b.text);
        if (b.file != "mywork/main.scene.json") continue;
        scene = b.text;
        const Outcome check = vuruz("check mywork");
        EXPECT_EQ(check.code, 0) << check.out;
        EXPECT_THAT(check.err, HasSubstr("no problems"));
    }

    const Outcome play = vuruz(
        "play mywork --session mywork/session.json --size 540x960 --out out/mywork.mp4 --log "
        "out/mywork.log");
    if (WithoutGl(play)) GTEST_SKIP() << play.err;
    EXPECT_EQ(play.code, 0) << play.err;
    const std::string log = Slurp(tmp / "out/mywork.log");
    for (const std::string& line : page.logLines) EXPECT_THAT(log, HasSubstr(line + "\n"));
    EXPECT_GT(fs::file_size(tmp / "out/mywork.mp4"), 0u);

    // The mistake the page shows.
    const std::string right = "{\"component\": \"Canvas/Button\"";
    ASSERT_NE(scene.find(right), std::string::npos);
    scene.replace(scene.find(right), right.size(), "{\"component\": \"Button\"");
    Write(tmp / "mywork/main.scene.json", scene);
    const Outcome wrong = vuruz("check mywork");
    EXPECT_EQ(wrong.code, 1);
    EXPECT_EQ(wrong.out, page.refusal + "\n");
}

}  // namespace
