/*
 * Feeds tracking reports for one named image target into the AR session and checks the target's
 * status, its callbacks, its events and its node's pose. A report goes through the session to the
 * target, which tells its registered handlers of a status change and fires found or lost when the
 * change gains or loses a pose. The recorder listens both ways and writes into one list, so the
 * tests also check the order of the calls. Status changes arrive during the report itself, while
 * the checks on the node's pose and on a stopped device tracker first run a frame.
 */
#include "platform/ar/image_target.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ar/ar_session.h"
#include "support/core_world_fixture.h"

namespace vztest {

using engine::ar::ArSession;
using engine::ar::ImageTarget;
using engine::ar::Pose;
using engine::ar::TrackingStatus;

namespace {

// Receives a target's authored events (bound with a fixed argument, as scenes
// bind them) and its status changes, and writes down what it saw.
class Recorder : public engine::Behaviour, public engine::ar::ITrackableEventHandler {
    VZ_BEHAVIOUR(Recorder)
  public:
    std::vector<std::string> seen;
    void OnTrackableStateChanged(TrackingStatus previous, TrackingStatus current) override {
        seen.push_back(std::string(StatusName(previous)) + ">" + std::string(StatusName(current)));
    }
    // The names must match those used in the bindings of SetUp. The integer is the fixed argument
    // stored with the binding, so a binding with 2 appears as "found 2".
    void DescribeHandlers(engine::HandlerList& h) override {
        h.push_back(
            {"found", true, [this](int i) { seen.push_back("found " + std::to_string(i)); }});
        h.push_back({"lost", true, [this](int i) { seen.push_back("lost " + std::to_string(i)); }});
    }
};

}  // namespace

class ImageTargetTest : public CoreWorldTest {
  protected:
    ImageTarget* target = nullptr;
    Recorder* recorder = nullptr;
    // The member initialiser installs the session when the fixture is constructed, so it is in the
    // World before SetUp adds the target.
    ArSession& session = ArSession::Install(world);

    void SetUp() override {
        engine::Node* n = Node("ImageTarget2");
        target = n->AddComponent<ImageTarget>();
        // Reports are matched by this name, so it has to equal the one Report passes to the
        // session.
        target->targetName = "poster";
        recorder = Node("Manager")->AddComponent<Recorder>();
        target->onTargetFound.AddBinding({recorder, "found", true, 2});
        target->onTargetLost.AddBinding({recorder, "lost", true, 2});
        // The recorder is also registered for status changes, apart from its two event bindings.
        // One report can therefore add two entries, the change first and then found or lost.
        target->RegisterTrackableEventHandler(recorder);
        Frame();
    }
    // The pose is dropped for a status that has none, so a test can pass any status without
    // thinking about it. Where a pose applies and none is given, the default Pose is sent.
    void Report(TrackingStatus s, std::optional<Pose> pose = Pose{}) {
        session.ReportTarget("poster", s, engine::ar::HasPose(s) ? pose : std::nullopt);
    }
};

// The steps run on one target, each starting from the status the last one left. Detected, Tracked
// and ExtendedTracked have a pose; Limited and NoPose do not. Found and lost fire only when a step
// crosses between these groups, so Detected to Tracked gives a status change alone.
TEST_F(ImageTargetTest, HandlersSeeEveryChangeAndFoundAndLostMarkTheCrossingOfThePoseLine) {
    struct Case {
        TrackingStatus next;
        std::vector<std::string> expected;
    };
    const std::vector<Case> steps{
        {TrackingStatus::Limited, {"no_pose>limited"}},
        {TrackingStatus::Detected, {"limited>detected", "found 2"}},
        {TrackingStatus::Tracked, {"detected>tracked"}},
        {TrackingStatus::Tracked, {}},  // no change, no call
        {TrackingStatus::ExtendedTracked, {"tracked>extended_tracked"}},
        {TrackingStatus::Limited, {"extended_tracked>limited", "lost 2"}},
        {TrackingStatus::ExtendedTracked, {"limited>extended_tracked", "found 2"}},
        {TrackingStatus::NoPose, {"extended_tracked>no_pose", "lost 2"}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        // Cleared before each report so that the comparison sees the calls of this step only.
        recorder->seen.clear();
        Report(steps[i].next);
        EXPECT_EQ(recorder->seen, steps[i].expected) << "step " << i;
        EXPECT_EQ(target->status(), steps[i].next);
    }
    EXPECT_EQ(log().ErrorCount(), 0);
}

TEST_F(ImageTargetTest, AHandlerRegisteredLateLearnsTheCurrentStatusAtOnce) {
    Report(TrackingStatus::Tracked);
    auto* late = Node("Late")->AddComponent<Recorder>();
    target->RegisterTrackableEventHandler(late);
    // The late handler gets one call at registration, made as if the target had just come from
    // no_pose, so it need not ask for the status separately.
    EXPECT_EQ(late->seen, (std::vector<std::string>{"no_pose>tracked"}));

    target->UnregisterTrackableEventHandler(late);
    Report(TrackingStatus::NoPose);
    // Still the single entry from registration: the change to NoPose no longer reached it.
    EXPECT_EQ(late->seen.size(), 1u);
}

TEST_F(ImageTargetTest, ADestroyedHandlerIsNoLongerCalled) {
    world.Destroy(recorder->node());
    Frame();  // the behaviour's memory is gone after this frame
    Report(TrackingStatus::Tracked);
    Frame();
    EXPECT_EQ(target->status(), TrackingStatus::Tracked);
    // The found binding's target is gone: the engine says so, and nothing crashes.
    EXPECT_TRUE(log().Contains("the target of handler 'found' is missing"));
}

TEST_F(ImageTargetTest, TheNodeFollowsThePoseInWorldSpaceWhileItHasOne) {
    engine::Node* parent = Node("Parent");
    parent->SetLocalPosition({10, 0, 0});
    parent->SetLocalEulerAngles({0, 90, 0});
    // The parent is moved and turned, and false keeps the local transform as it is. A pose written
    // as a local one would then end up elsewhere in the world and fail the checks below.
    target->node()->SetParent(parent, false);

    const Pose seen{{1, 2, 3}, engine::math::Euler(0, 30, 0)};
    Report(TrackingStatus::Tracked, seen);
    Frame();
    EXPECT_TRUE(glm::all(glm::epsilonEqual(target->node()->position(), seen.position, 1e-4f)));
    EXPECT_TRUE(engine::math::SameRotation(target->node()->rotation(), seen.rotation, 1e-4f));

    // A source can move the pose without a status change.
    session.ReportTarget("poster", TrackingStatus::Tracked, Pose{{4, 5, 6}, seen.rotation});
    Frame();
    EXPECT_TRUE(glm::all(glm::epsilonEqual(target->node()->position(), glm::vec3(4, 5, 6), 1e-4f)));

    // Without a pose the node stays where it was, even when its parent moves.
    Report(TrackingStatus::NoPose);
    Frame();
    // The parent moves by -10 in x and keeps its rotation, so the child goes from (4, 5, 6) to
    // (-6, 5, 6). A target that still applied its last pose would stay at (4, 5, 6).
    parent->SetLocalPosition({0, 0, 0});
    Frame();
    EXPECT_TRUE(glm::all(glm::epsilonEqual(target->node()->position(), glm::vec3(-6, 5, 6), 1e-4f)))
        << "moved with its parent only";
}

TEST_F(ImageTargetTest, ExtendedTrackingNeedsARunningDeviceTracker) {
    struct Case {
        const char* name;
        bool available;
        bool active;
        TrackingStatus expected;
    };
    for (const Case& c : std::vector<Case>{
             {"running", true, true, TrackingStatus::ExtendedTracked},
             {"stopped", true, false, TrackingStatus::NoPose},
             {"absent", false, true, TrackingStatus::NoPose},
         }) {
        // Each case starts from Tracked, so the expected status must come from the extended report
        // and not from the case before.
        Report(TrackingStatus::Tracked);
        // The tracker is made available before it is started or stopped, and only then does the
        // case take it away, so "absent" means a started tracker that is no longer available.
        session.SetDeviceTrackerAvailable(true);
        if (c.active)
            session.GetPositionalDeviceTracker()->Start();
        else
            session.GetPositionalDeviceTracker()->Stop();
        session.SetDeviceTrackerAvailable(c.available);
        Report(TrackingStatus::ExtendedTracked);
        // No frame has run since the report: a status that needs the device tracker is turned into
        // NoPose while the report is handled.
        EXPECT_EQ(target->status(), c.expected) << c.name;
    }
}

TEST_F(ImageTargetTest, StoppingTheDeviceTrackerLosesExtendedTargetsAtTheNextFrame) {
    Report(TrackingStatus::ExtendedTracked);
    recorder->seen.clear();
    session.GetPositionalDeviceTracker()->Stop();
    // Stop alone does not touch the target; the loss is noticed by the frame that follows, and
    // then reaches handlers and events like any other change.
    EXPECT_EQ(target->status(), TrackingStatus::ExtendedTracked);
    Frame();
    EXPECT_EQ(target->status(), TrackingStatus::NoPose);
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{"extended_tracked>no_pose", "lost 2"}));
}

TEST_F(ImageTargetTest, ADisabledTargetHearsNothing) {
    target->SetEnabled(false);
    Report(TrackingStatus::Tracked);
    EXPECT_EQ(target->status(), TrackingStatus::NoPose);
    target->SetEnabled(true);
    // The status is reported again after the enable, so the check does not depend on whether the
    // earlier report was kept.
    Report(TrackingStatus::Tracked);
    EXPECT_EQ(target->status(), TrackingStatus::Tracked);
}

}  // namespace vztest
