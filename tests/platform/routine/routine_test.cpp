#include <gtest/gtest.h>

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
        co_await WaitWhile{[this] { return busy; }};
        Note("free");
    }
    Routine StopsItself() {
        Note("first");
        StopCoroutine(self);
        co_await NextFrame{};
        Note("never");
    }
    Routine Throws() {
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
        s = Node("n")->AddComponent<Stepper>();
        Frame();  // frame 1
    }
};

TEST_F(Routines, FirstStepRunsAtOnceAndWaitsEndOnTheFrameTheyReach) {
    s->StartCoroutine(s->Sequence());  // in frame 1
    Frames(4);                         // frames 2..5: next @2, 0.1 s reached @5
    EXPECT_EQ(s->steps, (std::vector<std::string>{"begin@1", "next@2", "waited@5"}));
    Frames(2);
    s->busy = false;
    Frame();
    EXPECT_EQ(s->steps.back(), "free@8");
}

TEST_F(Routines, ScaledTimeStretchesWaits) {
    world.time().timeScale = 0.5;
    s->StartCoroutine([](Stepper* st) -> Routine {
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
    s->self = r.handle();  // known before the routine starts
    s->StartCoroutine(std::move(r));
    engine::RoutineHandle h = s->StartCoroutine(s->Forever());
    Frame();
    s->StopCoroutine(h);
    Frames(3);
    EXPECT_EQ(s->steps, (std::vector<std::string>{"first@1", "tick@1", "tick@2"}));
    EXPECT_EQ(world.routines().Count(), 0u);
}

TEST_F(Routines, EndWithTheirOwner) {
    engine::RoutineHandle h = s->StartCoroutine(s->Forever());
    world.Destroy(s);
    EXPECT_FALSE(world.routines().IsRunning(h));
    Frame();  // would resume it (and touch the freed behaviour) if it still ran
    EXPECT_EQ(world.routines().Count(), 0u);
}

TEST_F(Routines, AnExceptionEndsTheRoutineAndIsLogged) {
    s->StartCoroutine(s->Throws());
    s->StartCoroutine(s->Forever());
    Frames(3);
    EXPECT_EQ(log().ErrorCount(), 1);
    EXPECT_TRUE(log().Contains("Stepper on 'n', routine: routine failed"));
    EXPECT_EQ(std::count(s->steps.begin(), s->steps.end(), "tick@4"), 1);
}

}  // namespace vztest
