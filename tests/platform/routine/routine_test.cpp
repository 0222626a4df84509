/*
 * Checks when routines start, wait, stop and end, and what happens to them when their owner or
 * World goes. Stepper's routines write each step with its frame number into a list, which the
 * tests compare after advancing the World a known number of frames. The fixture installs the
 * RoutineRunner and runs one frame before each test, so routines there start in frame 1; the last
 * two tests build their own World instead.
 */
#include <gtest/gtest.h>

#include "platform/routine/routine_runner.h"
#include "support/core_world_fixture.h"

namespace vztest {

using engine::NextFrame;
using engine::Routine;
using engine::WaitForSeconds;
using engine::WaitWhile;

// A behaviour whose routines note the frame at which each step runs.
class Stepper : public engine::Behaviour {
    VZ_BEHAVIOUR(Stepper)
  public:
    std::vector<std::string> steps;
    bool busy = true;
    engine::RoutineHandle self;

    void Note(const std::string& s) {
        steps.push_back(s + "@" + std::to_string(engine::Time::frameCount()));
    }
    Routine Sequence() {
        Note("begin");
        co_await NextFrame{};
        Note("next");
        co_await WaitForSeconds{0.1};
        Note("waited");
        // The predicate captures this, so the behaviour must outlive the wait. A test ends it by
        // clearing busy between frames.
        co_await WaitWhile{[this] { return busy; }};
        Note("free");
    }
    Routine StopsItself() {
        Note("first");
        // The body is still running here, so it goes on to the next co_await and is never resumed
        // from there.
        StopCoroutine(this, self);
        co_await NextFrame{};
        Note("never");
    }
    Routine Throws() {
        // Waiting first makes the throw happen while a frame resumes the routine, not inside
        // StartCoroutine.
        co_await NextFrame{};
        throw std::runtime_error("routine failed");
    }
    Routine Forever() {
        for (;;) {
            Note("tick");
            co_await NextFrame{};
        }
    }
};

class Routines : public CoreWorldTest {
  protected:
    Stepper* s = nullptr;
    void SetUp() override {
        engine::RoutineRunner::Install(world);
        s = Node("n")->AddComponent<Stepper>();
        Frame();  // frame 1
    }
};

TEST_F(Routines, FirstStepRunsAtOnceAndWaitsEndOnTheFrameTheyReach) {
    engine::StartCoroutine(s, s->Sequence());  // in frame 1
    Frames(4);                                 // frames 2..5: next @2, 0.1 s reached @5
    EXPECT_EQ(s->steps, (std::vector<std::string>{"begin@1", "next@2", "waited@5"}));
    Frames(2);
    s->busy = false;
    Frame();
    EXPECT_EQ(s->steps.back(), "free@8");
}

TEST_F(Routines, ScaledTimeStretchesWaits) {
    world.time().timeScale = 0.5;
    // The lambda takes the Stepper as a parameter because the closure is a temporary that dies
    // with this statement. Parameters are copied into the coroutine's frame, captures are not.
    engine::StartCoroutine(s, [](Stepper* st) -> Routine {
        co_await WaitForSeconds{0.1};
        st->Note("done");
    }(s));
    Frames(5);
    EXPECT_TRUE(s->steps.empty());
    Frame();  // 6 frames of 1/60 scaled seconds
    EXPECT_EQ(s->steps, (std::vector<std::string>{"done@7"}));
}

TEST_F(Routines, StopByHandleAndSelfStop) {
    Routine r = s->StopsItself();
    // StartCoroutine runs the first step at once, and that step reads self, so setting it
    // afterwards would be too late.
    s->self = r.handle();  // known before the routine starts
    engine::StartCoroutine(s, std::move(r));
    engine::RoutineHandle h = engine::StartCoroutine(s, s->Forever());
    Frame();
    engine::StopCoroutine(s, h);
    Frames(3);
    EXPECT_EQ(s->steps, (std::vector<std::string>{"first@1", "tick@1", "tick@2"}));
    EXPECT_EQ(engine::RoutineRunner::Of(world).Count(), 0u);
}

TEST_F(Routines, EndWithTheirOwner) {
    engine::RoutineHandle h = engine::StartCoroutine(s, s->Forever());
    world.Destroy(s);
    // Checked before any frame runs: destroying the owner ends the routine at once.
    EXPECT_FALSE(engine::RoutineRunner::Of(world).IsRunning(h));
    Frame();  // would resume it (and touch the freed behaviour) if it still ran
    EXPECT_EQ(engine::RoutineRunner::Of(world).Count(), 0u);
}

TEST_F(Routines, AnExceptionEndsTheRoutineAndIsLogged) {
    engine::StartCoroutine(s, s->Throws());
    engine::StartCoroutine(s, s->Forever());
    Frames(3);
    EXPECT_EQ(log().ErrorCount(), 1);
    EXPECT_TRUE(log().Contains("Stepper on 'n', routine: routine failed"));
    // The throw comes in frame 2, so a tick in frame 4 shows that the other routine of the same
    // behaviour kept going.
    EXPECT_EQ(std::count(s->steps.begin(), s->steps.end(), "tick@4"), 1);
}

// A World ends its routines before its objects: a suspended routine's locals
// may still read the behaviour that owns it when they go.
TEST(RoutinesAndTheirWorld, EndsRoutinesBeforeTheirOwnersGo) {
    struct ReadsOwner {
        engine::Ref<engine::Node> owner;
        std::string* seen;
        ~ReadsOwner() { *seen = owner ? owner->name : "gone"; }
    };
    // Declared outside the block so that it outlives the World, whose teardown makes the guard
    // write to it.
    std::string seen;
    {
        engine::World world;
        engine::RoutineRunner::Install(world);
        auto* s = world.CreateNode("owner")->AddComponent<Stepper>();
        engine::StartCoroutine(s, [](Stepper* st, std::string* out) -> Routine {
            // The guard lives in the suspended routine's frame, and its destructor runs when that
            // frame is destroyed. If the node went first, seen would read "gone".
            ReadsOwner guard{st->nodeRef(), out};
            co_await NextFrame{};
        }(s, &seen));
    }
    EXPECT_EQ(seen, "owner");
}

// A World made without the routine runner says so where a routine starts.
TEST(RoutinesAndTheirWorld, StartingOneWithoutTheRunnerNamesIt) {
    engine::World world;
    auto* s = world.CreateNode("n")->AddComponent<Stepper>();
    try {
        engine::StartCoroutine(s, s->Forever());
        FAIL() << "no error";
    } catch (const engine::EngineError& e) {
        EXPECT_NE(std::string(e.what()).find("RoutineRunner"), std::string::npos) << e.what();
    }
}

}  // namespace vztest
