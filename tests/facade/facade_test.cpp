// The facade: timeline players that report played and finished, the target
// manager that steps through them while its target is tracked, and the scene
// cycling tool.
#include <gmock/gmock.h>

#include "ar/extend_tracking_manager.h"
#include "facade/facade_image_target_manager.h"
#include "facade/test_facade_seq.h"
#include "platform/core/field_list.h"
#include "platform/input/input_state.h"
#include "support/world_fixture.h"

using engine::PlayState;
using ::testing::ElementsAre;

namespace vztest {

// A facade node with the manager and, below it, one player per timeline
// length, each with a director (wrap None) and its "Container" and
// "CamContainer". The tree is built inactive and then switched on, as a scene
// load wakes it: the manager, on the parent, wakes before its players.
class Facade : public WorldTest {
  protected:
    FacadeImageTargetManager* manager = nullptr;
    std::vector<TimelineAnimationPlayer*> players;
    std::vector<engine::PlayableDirector*> directors;
    // Filled in step with players and directors, so one index addresses the same player in all
    // four lists.
    std::vector<engine::Node*> containers, camContainers;

    // Without trackingSwitch no ExtendTrackingManager exists in the world, which one test uses to
    // provoke the error.
    void Build(const std::vector<double>& seconds, bool trackingSwitch = true) {
        if (trackingSwitch) Node("Tracking")->AddComponent<ExtendTrackingManager>();
        engine::Node* facade = Node("Facade");
        facade->SetActive(false);
        manager = facade->AddComponent<FacadeImageTargetManager>();
        for (size_t i = 0; i < seconds.size(); ++i) {
            engine::Node* p = Node("Player" + std::to_string(i), facade);
            auto* asset = world.CreateObject<engine::TimelineAsset>();
            asset->SetDuration(seconds[i]);
            directors.push_back(p->AddComponent<engine::PlayableDirector>());
            directors.back()->playableAsset = asset;
            containers.push_back(Node("Container", p));
            camContainers.push_back(Node("CamContainer", p));
            players.push_back(p->AddComponent<TimelineAnimationPlayer>());
        }
        // The player list is reached through the field list by its name. The member is untyped
        // there, so the cast must repeat the declared type exactly; after a change of that type in
        // the manager, this line has to follow.
        for (auto& f : engine::CollectFields(*manager))
            if (f.name == "_players")
                for (TimelineAnimationPlayer* p : players)
                    static_cast<engine::CheckedList<engine::Ref<TimelineAnimationPlayer>>*>(
                        f.member)
                        ->Add(p);
        // Switched on only after the list is filled, so the components wake with their players and
        // directors in place.
        facade->SetActive(true);
        Frame();
    }
    // The one player whose content shows, -1 for none, -2 for several.
    int Shown() const {
        int shown = -1;
        for (size_t i = 0; i < players.size(); ++i) {
            const bool on = containers[i]->activeSelf();
            EXPECT_EQ(on, camContainers[i]->activeSelf()) << "player " << i;
            if (on) shown = shown == -1 ? int(i) : -2;
        }
        return shown;
    }
};

TEST_F(Facade, HidesEveryPlayerOnCreationAndShowsTheFirstWhenFound) {
    Build({10, 10});
    EXPECT_EQ(Shown(), -1);
    manager->handleTrackerFound();
    // The content shows within the call itself, before a frame has run; the director's time moves
    // only with the next frame.
    EXPECT_EQ(Shown(), 0);
    Frame();
    EXPECT_EQ(directors[0]->state(), PlayState::Playing);
    EXPECT_NEAR(directors[0]->time, kDt, 1e-9);
    EXPECT_EQ(directors[1]->state(), PlayState::Paused);
}

TEST_F(Facade, ThreePlayersTakeTurnsWhileTracked) {
    Build({3, 3, 3});
    manager->handleTrackerFound();
    std::vector<int> order{Shown()};
    // Twelve seconds hold three turns of 3 s and the start of a fourth, enough to see the list
    // wrap round to player 0.
    for (int frame = 0; frame < 30 * 12; ++frame) {
        Frame();
        const int now = Shown();
        // Only changes are recorded, so the list holds the order of turns and not one entry per
        // frame.
        if (now == order.back()) continue;
        order.push_back(now);
        EXPECT_NEAR(directors[size_t(now)]->time, kDt, 1e-9) << "started from 0";
    }
    EXPECT_THAT(order, ElementsAre(0, 1, 2, 0));
}

// The player counts as played after about 2 s, which a timeline of 1.5 s never reaches. Its
// director pauses at the end, but the manager does not move on.
TEST_F(Facade, ATimelineShorterThanTheDetectionTimeNeverFinishes) {
    Build({1.5, 3});
    manager->handleTrackerFound();
    Seconds(5);
    EXPECT_EQ(Shown(), 0);
    EXPECT_FALSE(players[0]->isPlayed());
    EXPECT_EQ(directors[0]->state(), PlayState::Paused);
    EXPECT_DOUBLE_EQ(directors[0]->time, 1.5);
    // As the animation does not count as played, the new find starts the same player again from 0
    // instead of moving to the second one.
    manager->handleTrackerFound();  // only a new find restarts it
    Frame();
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(directors[0]->state(), PlayState::Playing);
    EXPECT_NEAR(directors[0]->time, kDt, 1e-9);
}

// After 5 s the first animation has counted as played, yet the next find shows player 0 again: a
// loss clears that state, whereas a find without a loss would have moved on.
TEST_F(Facade, LostHidesAndRewindsEverythingAndTheNextFindStartsOver) {
    Build({10, 10});
    manager->handleTrackerFound();
    Seconds(5);
    manager->handleTrackerLost();
    EXPECT_EQ(Shown(), -1);
    for (auto* d : directors) {
        EXPECT_EQ(d->state(), PlayState::Paused);
        EXPECT_EQ(d->time, 0.0);
    }
    // Time passes while the target is lost. The later check for a single frame's time shows that
    // the rewound director did not run on meanwhile.
    Seconds(1);
    manager->handleTrackerFound();
    Frame();
    EXPECT_EQ(Shown(), 0);
    EXPECT_NEAR(directors[0]->time, kDt, 1e-9);
}

// A second find has two outcomes: after 3 s it advances to player 1, and after only 1 s of that
// player it restarts the same one, which shows in the time being back at one frame.
TEST_F(Facade, AFindWithoutALossMovesOnOnlyOnceTheAnimationHasPlayed) {
    Build({10, 10});
    manager->handleTrackerFound();
    Seconds(3);  // played: 2 s or more
    manager->handleTrackerFound();
    Frame();
    EXPECT_EQ(Shown(), 1);
    EXPECT_NEAR(directors[1]->time, kDt, 1e-9);
    Seconds(1);  // not yet played
    manager->handleTrackerFound();
    Frame();
    EXPECT_EQ(Shown(), 1);
    EXPECT_NEAR(directors[1]->time, kDt, 1e-9);
}

TEST_F(Facade, PlayedAndFinishedFollowTheDirectorUntilPlayOrStop) {
    Build({2.5});
    TimelineAnimationPlayer& player = *players[0];
    player.play();
    // The checks bracket the 2 s mark, at 1.9 and 2.1 s. The total then reaches 2.6 s, past the
    // timeline's end at 2.5 s, which is what sets isFinished.
    Seconds(1.9);
    EXPECT_FALSE(player.isPlayed());
    Seconds(0.2);
    EXPECT_TRUE(player.isPlayed());
    EXPECT_FALSE(player.isFinished());
    Seconds(0.5);  // the director has paused at its end
    EXPECT_TRUE(player.isFinished());
    player.stop();
    EXPECT_FALSE(player.isPlayed());
    EXPECT_FALSE(player.isFinished());
    EXPECT_EQ(directors[0]->time, 0.0);
}

// This node is made without Build and has neither container child. Showing and hiding must cope
// with that, so the test ends by checking that nothing was logged as an error.
TEST_F(Facade, APlayerWithoutContainersPlaysAndStops) {
    engine::Node* bare = Node("Bare");
    bare->AddComponent<engine::PlayableDirector>()->playableAsset =
        world.CreateObject<engine::TimelineAsset>();
    auto* player = bare->AddComponent<TimelineAnimationPlayer>();
    player->show();
    player->play();
    Frame();
    EXPECT_EQ(bare->GetComponent<engine::PlayableDirector>()->state(), PlayState::Paused)
        << "an empty timeline ends at once";
    player->hide();
    player->stop();
    Frame();
    EXPECT_EQ(log().ErrorCount(), 0);
}

TEST_F(Facade, AFindWithoutTheTrackingSwitchStillShowsThenLogsTheMissingSwitch) {
    Build({10}, false);
    // The call goes through Guard, which lets the test go on after the failure and count it in the
    // log. Player 0 shows nevertheless, so the manager shows it before it needs the switch.
    world.Guard(manager, "found", [&] { manager->handleTrackerFound(); });
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(log().ErrorCount(), 1);
}

TEST_F(Facade, AManagerWithoutPlayersLogsTheEnginesErrorAndGoesOn) {
    Build({});
    Frames(2);
    // One of the three frames is run by Build, the other two above. An error in one frame does not
    // stop the manager from being updated in the next.
    EXPECT_EQ(log().ErrorCount(), 3);  // one a frame: out of range
}

// The scene cycling tool over a loader that makes one root node per scene.
class FacadeSeq : public WorldTest {
  protected:
    TestFacadeSeq* seq = nullptr;
    engine::UIText* text = nullptr;
    bool pressN = false;

    engine::Registration _keys;

    void SetUp() override {
        // Has to be in place before the frame at the end of SetUp, in which the tool loads its
        // first scene.
        world.SetSceneLoader(
            [](engine::World& w, engine::Scene& s) { w.CreateNodeInScene(s.name + "-root", &s); });
        // Reads the flag in each Events phase, so the key goes down inside a frame and not between
        // two frames.
        _keys = world.AddFrameHook(engine::FramePhase::Events, [this](engine::World& w) {
            if (pressN) engine::InputState::Of(w).PressKey("n");
        });
        engine::Node* tool = Node("Tool");
        text = tool->AddComponent<engine::UIText>();
        seq = tool->AddComponent<TestFacadeSeq>();
        // Names and titles are matched by index, so both lists need the same length and order.
        seq->names = {"Facade1", "Facade2", "Facade3"};
        seq->titles = {"One", "Two", "Three"};
        seq->text = text;
        Frame();
    }
    // Checks all three scenes rather than the expected one, so a scene that was not unloaded would
    // show up as an extra entry.
    std::vector<std::string> Loaded() const {
        std::vector<std::string> out;
        for (const char* n : {"Facade1", "Facade2", "Facade3"})
            if (world.FindScene(n)) out.push_back(n);
        return out;
    }
    // The flag is lowered again after one frame, so that each call stands for one press.
    void PressN() {
        pressN = true;
        Frame();
        pressN = false;
    }
};

TEST_F(FacadeSeq, KeyNUnloadsTheSceneAndLoadsTheNextRoundTheList) {
    EXPECT_THAT(Loaded(), ElementsAre("Facade1"));
    EXPECT_EQ(text->text, "One");
    // Starting from Facade1, three presses go through 2 and 3 and back to 1, which covers the wrap
    // at the end of the list.
    const std::pair<const char*, const char*> expected[] = {
        {"Facade2", "Two"}, {"Facade3", "Three"}, {"Facade1", "One"}};
    for (auto [scene, title] : expected) {
        PressN();
        EXPECT_THAT(Loaded(), ElementsAre(scene));
        EXPECT_EQ(text->text, title);
    }
}

}  // namespace vztest
