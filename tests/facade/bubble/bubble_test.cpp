// The bubble burst: the baked table against every figure it must show, and
// the two managers spawning against a director's clock.
#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "facade/bubble/bubble_explosion_manager.h"
#include "facade/bubble/gamen_bubble_explosion_manager.h"
#include "platform/core/type_registry.h"
#include "support/world_fixture.h"

using namespace Dudera2020Bubble;
using engine::math::Euler;

namespace vztest {

namespace {

// An empty list gives 0/0, a NaN, and each NEAR or GT check on a NaN fails. A frame range that
// matches no record therefore shows up as a failure, not as a mean of zero.
double Mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return s / double(v.size());
}

}  // namespace

TEST(BubbleExplosionTable, HasTheBakedShape) {
    const auto table = BubbleExplosionTable();
    // Stops the test here on a wrong size, because the code below reads the first, second and last
    // records without checking.
    ASSERT_EQ(table.size(), 336u);
    // Records per frame, adding up to 336. The maps are compared whole, so a record in an unlisted
    // frame fails just like a wrong count.
    const std::map<int, int> counts = {
        {254, 2},  {255, 1},  {256, 3},  {257, 4},  {259, 1},  {260, 5},  {261, 8},  {262, 6},
        {263, 3},  {264, 4},  {265, 9},  {266, 8},  {267, 12}, {268, 12}, {269, 11}, {270, 13},
        {271, 16}, {272, 16}, {273, 21}, {274, 21}, {275, 23}, {276, 17}, {277, 21}, {278, 17},
        {279, 19}, {280, 15}, {281, 17}, {282, 7},  {283, 5},  {284, 7},  {285, 2},  {286, 1},
        {287, 1},  {288, 4},  {289, 3},  {290, 1}};
    std::map<int, int> seen;
    std::set<std::tuple<int, float, float, float>> distinct;
    // The starting corners lie far outside the burst, so the first record replaces both and no
    // made-up bound survives.
    glm::vec3 lo(1e9f), hi(-1e9f);
    const BubbleExplosionData* lowest = &table[0];
    for (size_t i = 0; i < table.size(); ++i) {
        const BubbleExplosionData& r = table[i];
        // The table runs from the latest frame down to the earliest, and equal neighbours are
        // allowed because many records share a frame. The guard keeps i - 1 from wrapping round at
        // index 0.
        if (i > 0) {
            EXPECT_LE(r.frame, table[i - 1].frame) << "record " << i;
        }
        ++seen[r.frame];
        distinct.insert({r.frame, r.position.x, r.position.y, r.position.z});
        lo = glm::min(lo, r.position);
        hi = glm::max(hi, r.position);
        // The strict comparison keeps the earlier record if two share the smallest z.
        if (r.position.z < lowest->position.z) lowest = &r;
    }
    EXPECT_EQ(seen, counts);  // 36 frames from 254 to 290, none at 258
    // The set drops repeats, so equal sizes mean that no frame and position pair occurs twice.
    EXPECT_EQ(distinct.size(), table.size());
    // Exact comparison works because min and max pick stored components and compute nothing new.
    // The corners mix records: the low z belongs to a frame 261 record, the high z to the frame
    // 290 one.
    EXPECT_EQ(lo, glm::vec3(-6.089104f, -4.610929f, 1.99689f));
    EXPECT_EQ(hi, glm::vec3(5.094003f, 6.907473f, 8.972512f));
    EXPECT_EQ(table.front(), BubbleExplosionData(290, {2.911794f, 2.152041f, 8.972512f}));
    EXPECT_EQ(table[1], BubbleExplosionData(289, {3.199769f, 1.907311f, 8.844652f}));
    EXPECT_EQ(*lowest, BubbleExplosionData(261, {-0.8108916f, 2.140301f, 1.99689f}));
    EXPECT_EQ(table.back(), BubbleExplosionData(254, {0.547707f, -2.640836f, 4.402303f}));

    // Receding along +z, frame group by frame group, at about 3 from the z axis.
    auto meanZ = [&](int from, int to) {
        // Both ends of the range count, and every record weighs the same, so crowded frames pull
        // the mean more. For 254 to 257 it averages 2 + 1 + 3 + 4 = 10 depths.
        std::vector<double> z;
        for (const auto& r : table)
            if (r.frame >= from && r.frame <= to) z.push_back(r.position.z);
        return Mean(z);
    };
    EXPECT_NEAR(meanZ(254, 257), 4.0, 0.4);
    EXPECT_NEAR(meanZ(288, 290), 9.0, 0.4);
    // Three groups of nine frames and a last one of ten, covering 254 to 290 without a gap. The
    // loop starts at 1 because each group is compared with the one before it.
    const int groups[][2] = {{254, 262}, {263, 271}, {272, 280}, {281, 290}};
    for (int g = 1; g < 4; ++g)
        EXPECT_GT(meanZ(groups[g][0], groups[g][1]),
                  meanZ(groups[g - 1][0], groups[g - 1][1]) + 0.5);
    for (const auto& g : groups) {
        std::vector<double> r;
        for (const auto& rec : table)
            if (rec.frame >= g[0] && rec.frame <= g[1])
                r.push_back(std::hypot(rec.position.x, rec.position.y));
        // Only x and y enter the distance, so this checks the burst's width separately from its
        // depth.
        EXPECT_NEAR(Mean(r), 3.0, 0.35) << "frames " << g[0] << " to " << g[1];
    }
}

// A manager on a node "Burst" with a director in manual mode, whose time the
// test sets before each frame.
class Bubbles : public WorldTest {
  protected:
    engine::PlayableDirector* director = nullptr;
    engine::Node* bubble = nullptr;
    engine::Node* burst = nullptr;

    void SetUp() override {
        auto* asset = world.CreateObject<engine::TimelineAsset>();
        // Long enough for the latest time the tests set: the middle of frame 300 is about 10.02 s.
        asset->SetDuration(20);
        director = Node("Timeline")->AddComponent<engine::PlayableDirector>();
        director->playableAsset = asset;
        // In manual mode the stepped frames leave the director's time alone, so the manager reads
        // exactly what SpawnedAt wrote.
        director->timeUpdateMode = engine::DirectorUpdateMode::Manual;
        bubble = world.CreateTemplateNode("Bubble");
        burst = Node("Burst");
        // Away from the origin, so that a copy placed in world space by mistake can't pass for one
        // placed relative to the node.
        burst->SetPosition({5, 0, 0});
    }
    // Copies made in one frame at `seconds` of timeline time.
    int SpawnedAt(double seconds) {
        // Copies become children of the burst node, so the growth in its child count is the number
        // made by this one step. Earlier copies stay and are subtracted.
        const int before = burst->childCount();
        director->time = seconds;
        Frame();
        return burst->childCount() - before;
    }
    // The middle of a timeline frame, so rounding can't tip the time into a neighbour: frame 255
    // gives 255.5 / 30, about 8.517 s.
    static double AtFrame(int f) { return (f + 0.5) / 30.0; }
};

// The director and the template are assigned after the component is added but before the first
// step, so the manager has both when it first runs.
class BurstManager : public Bubbles {
  protected:
    BubbleExplosionManager* manager = nullptr;
    void SetUp() override {
        Bubbles::SetUp();
        manager = burst->AddComponent<BubbleExplosionManager>();
        manager->baseTimeline = director;
        manager->bubbleExplosionParticle = bubble;
    }
};

TEST_F(BurstManager, SpawnsEachFramesRecordsAsTheTimelineEntersTheNextFrame) {
    // No frame has run yet, so the table must already be filled once the component has been added.
    EXPECT_EQ(manager->bubbleExplosionData.size(), 336u);
    // 8.499 * 30 = 254.97 still counts as frame 254, while 8.5 * 30 is exactly 255: the frame
    // number is cut down, not rounded.
    EXPECT_EQ(SpawnedAt(8.499), 0);  // frame 254
    EXPECT_EQ(SpawnedAt(8.5), 2);    // 255: the records of 254
    // Each pair is a frame entered and the record count of the frame before it: 276 brings the 23
    // of 275, 259 the none of 258, and 291 the single one of 290.
    const std::pair<int, int> cases[] = {{256, 1},  {259, 0}, {260, 1}, {275, 21},
                                         {276, 23}, {291, 1}, {292, 0}, {300, 0}};
    for (auto [frame, count] : cases) {
        // Puts the clock in the preceding frame first, so the next step is a real entry. Whatever
        // this step spawns is not counted.
        SpawnedAt(AtFrame(frame - 1));
        EXPECT_EQ(SpawnedAt(AtFrame(frame)), count) << "frame " << frame;
    }
}

TEST_F(BurstManager, ASkippedFrameIsNotCaughtUp) {
    SpawnedAt(AtFrame(270));
    EXPECT_EQ(SpawnedAt(AtFrame(272)), 16);  // 271's records; 270's 13 never come
}

TEST_F(BurstManager, APausedTimelineSpawnsNothingMoreAndARewindSpawnsAgain) {
    director->timeUpdateMode = engine::DirectorUpdateMode::Scaled;
    // 8.0 s is frame 240, ahead of the first records, so the whole burst still lies in front of
    // the clock.
    director->time = 8.0;
    director->Play();
    Seconds(1.0);  // to 9.0 s
    director->Pause();
    Frame();  // the manager reads the time the director reached in the last frame
    const int midway = burst->childCount();
    EXPECT_GT(midway, 0);
    Seconds(1.0);
    EXPECT_EQ(burst->childCount(), midway);
    director->Play();
    Seconds(1.0);
    // The clock is now near 10 s, past frame 291 where the last record appears. The full 336 also
    // shows that the pause neither lost nor repeated a frame.
    EXPECT_EQ(burst->childCount(), 336);
    director->time = 8.0;
    // From 8.0 to 10.0 s the clock crosses the whole burst again, adding a second 336 to the
    // copies that are still there.
    Seconds(2.0);
    EXPECT_EQ(burst->childCount(), 672);
}

TEST_F(BurstManager, CopiesSitAtRotatedLocalPlacesButKeepTheWorldsOrientation) {
    burst->SetRotation(Euler(0, 90, 0));
    SpawnedAt(AtFrame(290));
    // Entering 291 spawns frame 290's only record, the first in the table, whose position is
    // known. The step to 290 may have left copies too, so the newest child is read from the end.
    ASSERT_EQ(SpawnedAt(AtFrame(291)), 1);
    const engine::Node* copy = burst->GetChild(burst->childCount() - 1);
    const glm::vec3 first(2.911794f, 2.152041f, 8.972512f);
    EXPECT_NEAR(glm::distance(copy->localPosition(), first), 0.0f, 1e-5f);
    // The quarter turn about y takes (x, y, z) to (z, y, -x), so the copy is expected near (13.97,
    // 2.15, -2.91) once the node's x of 5 is added.
    EXPECT_NEAR(glm::distance(copy->position(), burst->position() + burst->rotation() * first),
                0.0f, 1e-4f);
    // A quaternion and its negative are the same rotation, hence the absolute value. The reference
    // is the identity, w first.
    EXPECT_NEAR(std::abs(glm::dot(copy->rotation(), glm::quat(1, 0, 0, 0))), 1.0f, 1e-6f);
}

class FireManager : public Bubbles {
  protected:
    GamenBubbleExplosionManager* manager = nullptr;
    void SetUp() override {
        Bubbles::SetUp();
        manager = burst->AddComponent<GamenBubbleExplosionManager>();
        manager->baseTimeline = director;
        manager->bubbleExplosionParticle = bubble;
        manager->fireFrame = 100;
    }
};

TEST_F(FireManager, FiresOnceEachTimeTheTimelineEntersItsFrame) {
    // Staying in frame 100 fires nothing more, and leaving it arms the manager again, so stepping
    // back from 101 to 100 fires a second time.
    const std::pair<int, int> steps[] = {{99, 0}, {100, 1}, {100, 0}, {101, 0}, {100, 1}};
    for (auto [frame, count] : steps) EXPECT_EQ(SpawnedAt(AtFrame(frame)), count) << frame;
}

TEST_F(FireManager, TheCopyTakesTheNodesPlacementAndOrientation) {
    burst->SetRotation(Euler(0, 90, 0));
    // The very first step already lies in the fire frame, and that counts as entering it.
    ASSERT_EQ(SpawnedAt(AtFrame(100)), 1);
    const engine::Node* copy = burst->GetChild(0);
    EXPECT_NEAR(glm::distance(copy->position(), burst->position()), 0.0f, 1e-5f);
    // An unturned copy would give about 0.71 here, the cosine of half the 90 degrees, and fail.
    EXPECT_NEAR(std::abs(glm::dot(copy->rotation(), burst->rotation())), 1.0f, 1e-6f);
}

TEST(BubbleClasses, AreRegisteredUnderTheirNamespacedNames) {
    for (const char* name : {"Dudera2020Bubble.BubbleExplosionManager",
                             "Dudera2020Bubble.GamenBubbleExplosionManager"}) {
        const engine::BehaviourClass* c = engine::TypeRegistry::Get().FindBehaviour(name);
        ASSERT_TRUE(c) << name;
        // The name an instance reports must be the one it is registered under, namespace included.
        EXPECT_STREQ(c->make()->ClassName(), name);
    }
}

}  // namespace vztest
