/*
 * Exercises the systems a world calls in each frame, the services it holds by type, and the static
 * facades that read those services. A system is added under a phase and an order number and is
 * withdrawn through its Registration, so the tests keep the handles for as long as the calls are
 * wanted. Services are either owned by the world's context and destroyed with it, or lent to it
 * and left alone. Most checks compare a trail of strings that the systems, behaviours and
 * destructors append to.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/handheld_service.h"
#include "platform/core/splash_screen_service.h"
#include "platform/routine/routine_runner.h"
#include "platform/tween/tween.h"
#include "support/core_world_fixture.h"

namespace vztest {
namespace {

using engine::FramePhase;
using engine::Registration;

// Notes each moment of a frame that a behaviour sees: its Update, one routine
// step and one tween completion, all in the first frame after its Start.
class FrameWitness : public engine::Behaviour {
    VZ_BEHAVIOUR(FrameWitness)
  public:
    // Start writes through this pointer, so it must be set before the first frame; setting it
    // right after AddComponent is early enough.
    std::vector<std::string>* trail = nullptr;
    void Start() override {
        trail->push_back("Start");
        StartCoroutine(this, Step());
        // The tween starts in the first frame and lasts 1/30 second, so that its completion falls
        // in the second.
        engine::Tween::Value(node(), 0, 1, 1.0 / 30).OnComplete([this] {
            trail->push_back("tween");
        });
    }
    void Update() override {
        // The first frame has an Update too, right after Start; leaving it out keeps the trail to
        // one full frame.
        if (engine::Time::frameCount() == 2) trail->push_back("Update");
    }

  private:
    engine::Routine Step() {
        // Suspends until the next frame, so the note lands in the frame after Start.
        co_await engine::NextFrame{};
        trail->push_back("routine");
    }
};

class Systems : public CoreWorldTest {
  protected:
    Systems() {
        // Both runners are in place before a test adds a behaviour that starts a routine or a
        // tween.
        engine::RoutineRunner::Install(world);
        engine::TweenRunner::Install(world);
    }
    std::vector<std::string> trail;
    // The callback keeps its own copy of the text but writes to the fixture's trail, so it must
    // not run after the fixture is gone. The caller holds the returned handle to keep control of
    // the system.
    Registration Note(FramePhase phase, int order, std::string what) {
        return world.systems().Add(phase, order,
                                   [this, what](engine::World&) { trail.push_back(what); });
    }
};

TEST_F(Systems, APhaseCallsItsSystemsByOrderThenAsAdded) {
    std::vector<Registration> held;
    held.push_back(Note(FramePhase::Animation, 300, "audio"));
    held.push_back(Note(FramePhase::Render, 0, "render"));
    held.push_back(Note(FramePhase::Animation, 100, "animators"));
    held.push_back(world.AddFrameHook(FramePhase::Animation,
                                      [&](engine::World&) { trail.push_back("hook"); }));
    held.push_back(Note(FramePhase::Animation, 100, "more animators"));
    held.push_back(Note(FramePhase::EndOfFrame, 0, "end"));
    held.push_back(Note(FramePhase::Events, 0, "events"));
    Frame();
    // The phase decides first: "events" was added last and runs first. Within Animation the hook,
    // which has no order number, precedes 100, the two systems at 100 keep the order they were
    // added in, and 300 follows.
    EXPECT_EQ(trail, (std::vector<std::string>{"events", "hook", "animators", "more animators",
                                               "audio", "render", "end"}));
}

// The animation phase comes after the routines and the tweens, so that what
// they start is posed before the frame is drawn.
TEST_F(Systems, AFrameRunsItsPhasesInOrder) {
    std::vector<Registration> held;
    for (auto [phase, name] : {std::pair{FramePhase::Events, "Events"},
                               {FramePhase::Animation, "Animation"},
                               {FramePhase::Render, "Render"},
                               {FramePhase::EndOfFrame, "EndOfFrame"}})
        held.push_back(
            world.AddFrameHook(phase, [this, name = std::string(name)](engine::World& w) {
                // Only the second frame is noted, the one in which the witness's routine and tween
                // also report.
                if (w.time().frameCount == 2) trail.push_back(name);
            }));
    Node("Witness")->AddComponent<FrameWitness>()->trail = &trail;
    Frames(2);
    EXPECT_EQ(trail, (std::vector<std::string>{"Start", "Events", "Update", "routine", "tween",
                                               "Animation", "Render", "EndOfFrame"}));
}

TEST_F(Systems, AWithdrawnSystemIsNotCalledAgainEvenWithinItsPhase) {
    Registration later = Note(FramePhase::Animation, 2, "later");
    // These two handles start empty because the callback below captures them by reference; self is
    // filled before the frame and added during it.
    Registration self;
    Registration added;
    Registration first = world.systems().Add(FramePhase::Animation, 1, [&](engine::World&) {
        trail.push_back("first");
        later.Reset();  // withdrawn before its turn in this very pass
        self.Reset();   // a system may withdraw itself while it runs
        // The pass is at order 1 and this system goes in at 3, still ahead, so it is called in the
        // same frame.
        if (!added.active()) added = Note(FramePhase::Animation, 3, "added");
    });
    self = Note(FramePhase::Animation, 0, "self");
    Frame();
    // self has order 0 and had its turn before first withdrew it; later has order 2 and never got
    // one.
    EXPECT_EQ(trail, (std::vector<std::string>{"self", "first", "added"}));
    EXPECT_FALSE(later.active());
    trail.clear();
    first = {};  // moving over a handle withdraws what it held
    Frame();
    EXPECT_EQ(trail, (std::vector<std::string>{"added"}));
}

TEST_F(Systems, AThrowingSystemIsLoggedAndThePhaseGoesOn) {
    Registration bad = world.systems().Add(
        FramePhase::Render, 0, [](engine::World&) { throw engine::EngineError("no picture"); });
    Registration good = Note(FramePhase::Render, 1, "drawn");
    // The second frame shows that a system that threw stays registered: it fails and is logged
    // again, and "drawn" still follows each time.
    Frames(2);
    EXPECT_EQ(trail, (std::vector<std::string>{"drawn", "drawn"}));
    EXPECT_EQ(log().ErrorCount(), 2);
    EXPECT_EQ(log().Count("engine, frame hook: no picture"), 2);
}

// Records its own destruction into a shared trail.
struct Service {
    // The trail is held by reference, so the vector must outlive the service; the tests declare it
    // before the World.
    Service(std::vector<std::string>& t, std::string n) : trail(t), name(std::move(n)) {}
    ~Service() { trail.push_back(name); }
    std::vector<std::string>& trail;
    std::string name;
};
// The context holds one service for each type, so a second one beside Service needs a type of its
// own.
struct OtherService : Service {
    using Service::Service;
};

TEST(WorldContext, OwnedServicesDieWithTheWorldInReverseOrder) {
    std::vector<std::string> gone;
    {
        engine::World world;
        engine::WorldContext& c = world.context();
        EXPECT_EQ(c.find<Service>(), nullptr);
        Service& first = c.emplace<Service>(gone, "first");
        c.emplace<OtherService>(gone, "second");
        EXPECT_EQ(c.find<Service>(), &first);
        // install hands back the service that is already there and makes nothing from its
        // arguments, while emplace refuses a second one.
        EXPECT_EQ(&c.install<Service>(gone, "not made"), &first);
        EXPECT_THROW(c.emplace<Service>(gone, "twice"), engine::EngineError);
        // The refused object was constructed before the context turned it down, so its constructor
        // and destructor both ran.
        EXPECT_EQ(gone, std::vector<std::string>{"twice"});  // refused, and gone at once
        gone.clear();
    }
    // The later service goes first, so one made later may still use an earlier one while it is
    // being destroyed.
    EXPECT_EQ(gone, (std::vector<std::string>{"second", "first"}));
}

TEST(WorldContext, EraseDestroysAtOnceAndRequireNamesWhatIsMissing) {
    std::vector<std::string> gone;
    engine::World world;
    engine::WorldContext& c = world.context();
    c.emplace<Service>(gone, "s");
    EXPECT_TRUE(c.erase<Service>());
    EXPECT_EQ(gone, std::vector<std::string>{"s"});
    EXPECT_EQ(c.find<Service>(), nullptr);
    EXPECT_FALSE(c.erase<Service>());
    try {
        // Where find answers null for a missing service, require throws and names the type.
        c.require<Service>();
        FAIL() << "found an erased service";
    } catch (const engine::EngineError& e) {
        EXPECT_NE(
            std::string(e.what()).find("the World has no vztest::(anonymous namespace)::Service"),
            std::string::npos)
            << e.what();
    }
}

TEST(WorldContext, ALentServiceIsWithdrawnWithItsHandle) {
    std::vector<std::string> gone;
    // Declared before the World because the lender keeps ownership: a lent object has to live at
    // least as long as its loan.
    Service mine(gone, "mine");
    Registration outlived;
    {
        engine::World world;
        engine::WorldContext& c = world.context();
        Registration loan = c.lend<Service>(mine);
        EXPECT_EQ(c.find<Service>(), &mine);
        // A lent service takes the place of its type just as an owned one does, so a second loan
        // is refused.
        EXPECT_THROW(c.lend<Service>(mine), engine::EngineError);
        loan.Reset();
        EXPECT_EQ(c.find<Service>(), nullptr);
        outlived = c.lend<Service>(mine);  // lent again, to a World that dies first
        EXPECT_EQ(c.find<Service>(), &mine);
    }
    // The end of the World makes the handle inactive, so a handle may outlive the World that
    // issued it.
    EXPECT_FALSE(outlived.active());
    outlived.Reset();  // its World is gone: nothing to withdraw
    EXPECT_TRUE(gone.empty()) << "a lent service is never destroyed by the World";
}

TEST(Facades, SplashAndVibrationReadTheirServices) {
    // The facades take no world as argument; they read the current one, which is this World once
    // it is constructed.
    engine::World world;
    // Without the services: no splash screen shows, vibrations go nowhere.
    EXPECT_TRUE(engine::SplashScreen::isFinished());
    EXPECT_NO_THROW(engine::Handheld::Vibrate());

    auto& splash = world.context().emplace<engine::SplashScreenService>();
    auto& handheld = world.context().emplace<engine::HandheldService>();
    splash.finished = false;
    EXPECT_FALSE(engine::SplashScreen::isFinished());
    world.RunFrames(3, 1.0 / 30);
    engine::Handheld::Vibrate();
    engine::Handheld::Vibrate();
    EXPECT_EQ(handheld.vibrationCount(), 2);
    // Three frames have run, so both vibrations carry frame number 3. Two in one frame are kept as
    // two entries.
    EXPECT_EQ(handheld.vibrationFrames(), (std::vector<uint64_t>{3, 3}));
}

}  // namespace
}  // namespace vztest
