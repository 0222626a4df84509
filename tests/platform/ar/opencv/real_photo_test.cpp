// `vuruz locate`'s finder on the start of the real-photo benchmark (photoset:
// real pictures placed into other real photos, hand-held views with known
// truth, and target-absent frames), next to OpenCV's plain SIFT on the same
// frames. On this seeded subset: right on more pairs than SIFT, nothing
// found where the picture is not, no find far off (the whole run has at
// most one in 350 on seeds 1 to 3: a picture a third out of view and a
// quarter covered, found on what is left), right on at least MIN_WITHIN of
// the pairs (the subset reaches 0.82, SIFT 0.53; the whole run 0.71, SIFT
// 0.58), and on at least MIN_STEEP of those seen 40-60 degrees from
// square-on (the goal is half; the subset's 12 reach 0.50, SIFT 0.17: a
// pair's slack for the sanitizers' build, whose robust fits draw other
// samples).
#include <gtest/gtest.h>

#include "common/real_photo_finders.h"
#include "common/real_photo_set.h"

namespace {

using namespace photoset;

constexpr double MIN_WITHIN = 0.75;
constexpr double MIN_STEEP = 0.4;
constexpr int MAX_FAR = 0;

TEST(RealPhotos, LocateIsAheadOfSiftOnASeededSubset) {
    PhotoSet set;
    std::string error;
    ASSERT_TRUE(LoadPhotoSet(set, error)) << error;
    std::vector<Pair> pairs;
    for (int i = 0; i < 48; ++i) pairs.push_back(MakePair(set, 7, i));
    std::vector<std::unique_ptr<Finder>> finders = AllFinders();
    ASSERT_EQ(finders.back()->name(), "SIFT");
    std::swap(finders[1], finders.back());
    finders.resize(2);  // locate's and SIFT
    for (auto& f : finders) f->Prepare(set.targets);
    const std::vector<std::vector<Outcome>> outcomes = RunFinders(finders, set, pairs);
    const Summary ours = Summarise(pairs, outcomes[0]), sift = Summarise(pairs, outcomes[1]);
    ASSERT_GT(ours.present, 0);
    ASSERT_GT(ours.absent, 0);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const Outcome& o = outcomes[0][i];
        if (!o.found) continue;
        EXPECT_TRUE(pairs[i].present) << "pair " << i << " (" << set.targets[pairs[i].target].name
                                      << "): found on a target-absent frame";
    }
    EXPECT_LE(ours.far, MAX_FAR) << "finds more than 20 px off";
    EXPECT_GT(ours.within, sift.within) << "SIFT is right on as many pairs";
    EXPECT_GE(ours.Share(ours.within), MIN_WITHIN)
        << ours.within << " of " << ours.present << " within 5 px";
    std::vector<bool> steep(pairs.size());
    for (size_t i = 0; i < pairs.size(); ++i)
        steep[i] = pairs[i].present && pairs[i].view.tilt >= 40;
    const Summary steepOurs = Summarise(pairs, outcomes[0], steep);
    ASSERT_GT(steepOurs.present, 0);
    EXPECT_GE(steepOurs.Share(steepOurs.within), MIN_STEEP)
        << steepOurs.within << " of " << steepOurs.present << " seen 40-60 degrees within 5 px";
}

}  // namespace
