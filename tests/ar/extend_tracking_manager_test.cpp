/*
 * Checks that ExtendTrackingManager switches the session's positional device tracker on and off,
 * and what that does to targets tracked only through it. The calls change the tracker at once,
 * while an ImageTarget shows its new status after the next frame, so the tests run a frame between
 * a change and a status check. The manager is reached through an instance that belongs to the
 * current world.
 */
#include "ar/extend_tracking_manager.h"

#include <gtest/gtest.h>

#include "platform/ar/ar_session.h"
#include "support/world_fixture.h"

namespace vztest {

using engine::ar::ArSession;
using engine::ar::ImageTarget;
using engine::ar::TrackingStatus;

class ExtendTracking : public WorldTest {};

TEST_F(ExtendTracking, InstanceIsTheLastCreatedAndStartsOverInEveryWorld) {
    auto* first = Node("A")->AddComponent<ExtendTrackingManager>();
    // No frame has run yet: adding the component is enough to publish it.
    EXPECT_EQ(ExtendTrackingManager::instance.get().get(), first);
    auto* second = Node("B")->AddComponent<ExtendTrackingManager>();
    EXPECT_EQ(ExtendTrackingManager::instance.get().get(), second);

    engine::World fresh;
    EXPECT_FALSE(ExtendTrackingManager::instance.get());
    // Calling through an empty instance is the engine's missing-reference error.
    EXPECT_THROW(ExtendTrackingManager::instance.get()->off(), engine::MissingReferenceError);
}

TEST_F(ExtendTracking, OffStopsTheDeviceTrackerAndExtendedTargetsAreLost) {
    auto* manager = Node("Manager")->AddComponent<ExtendTrackingManager>();
    engine::Node* poster = Node("Poster");
    auto* target = poster->AddComponent<ImageTarget>();
    target->targetName = "poster";
    ArSession& session = ArSession::Of(world);
    // The target is out of direct view and held by the device tracker alone, which is the status
    // that off() has to end.
    session.ReportTarget("poster", TrackingStatus::ExtendedTracked, engine::ar::Pose{});
    Frame();
    EXPECT_EQ(target->status(), TrackingStatus::ExtendedTracked);

    manager->off();
    EXPECT_FALSE(session.GetPositionalDeviceTracker()->IsActive());
    Frame();
    EXPECT_EQ(target->status(), TrackingStatus::NoPose);
    manager->off();  // already stopped: still fine
    EXPECT_FALSE(session.GetPositionalDeviceTracker()->IsActive());

    manager->on();
    EXPECT_TRUE(session.GetPositionalDeviceTracker()->IsActive());
    // The target went to NoPose above, so it is reported anew to show that extended tracking is
    // accepted again.
    session.ReportTarget("poster", TrackingStatus::ExtendedTracked, engine::ar::Pose{});
    Frame();
    EXPECT_EQ(target->status(), TrackingStatus::ExtendedTracked);
}

TEST_F(ExtendTracking, WithoutADeviceTrackerOnAndOffDoNothing) {
    // Installed before the manager is made, so the manager never sees a session with a tracker
    // until the end of the test.
    ArSession& session = ArSession::Install(world, {.deviceTrackerAvailable = false});
    auto* manager = Node("Manager")->AddComponent<ExtendTrackingManager>();
    manager->off();
    manager->on();
    Frame();
    EXPECT_EQ(session.GetPositionalDeviceTracker(), nullptr);
    EXPECT_EQ(log().ErrorCount(), 0);
    // Once the device has one again, it is fetched afresh.
    session.SetDeviceTrackerAvailable(true);
    // The same manager, made while there was no tracker, now stops the new one.
    manager->off();
    EXPECT_FALSE(session.GetPositionalDeviceTracker()->IsActive());
}

}  // namespace vztest
