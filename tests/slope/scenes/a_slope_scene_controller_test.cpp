/*
 * Drives scene controllers through SetDisplayId, Play and OnEnd_ and checks where they stand and
 * whom they notify. The fixture builds four displays under one parent and puts the scene under a
 * different one, so that a placement copying world values instead of local ones would show. Two
 * small subclasses give the tests a handle on the base: one raises the end on demand, the other
 * overrides the placement. Listeners write into one shared list, which makes the order of
 * notification across them visible.
 */
#include "slope/scenes/a_slope_scene_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "slope/slope_display_reference.h"
#include "support/world_fixture.h"

namespace vztest {

namespace {

// A scene that uses the base placement and can report its end.
class PlainScene : public ASlopeSceneController {
    VZ_BEHAVIOUR(PlainScene)
  public:
    void End() { OnEnd_(); }
};

// A scene that stands at the odd display of a pair, as some families do.
class PairedScene : public ASlopeSceneController {
    VZ_BEHAVIOUR(PairedScene)
  public:
    // The numbers as the base passed them, before the rounding, in the order of the calls.
    std::vector<int> placedAt;

  protected:
    void SetPoition(int displayId_) override {
        placedAt.push_back(displayId_);
        // An even number drops by one and an odd one stays: 4 gives 4 - (5 % 2) = 3, while 3 gives
        // 3 - (4 % 2) = 3.
        ASlopeSceneController::SetPoition(displayId_ - ((displayId_ + 1) % 2));
    }
};

// Subscribes under its own key and writes down whom it heard.
class Listener : public engine::Behaviour {
    VZ_BEHAVIOUR(Listener)
  public:
    std::vector<std::string>* heard = nullptr;
    // Yields entries such as "first Scene_A". The list pointer starts null, so it must be set
    // before an event can arrive.
    void Heard(ASlopeSceneController* scene) { heard->push_back(name + " " + scene->node()->name); }
};

}  // namespace

class SceneContract : public WorldTest {
  protected:
    SlopeDisplayReference* displays = nullptr;

    void SetUp() override {
        // Displays under a moved and turned parent: local and world values differ.
        engine::Node* root = Node("Displays");
        root->SetLocalPosition({100, 0, 0});
        root->SetLocalEulerAngles({0, 45, 0});
        displays = root->AddComponent<SlopeDisplayReference>();
        for (int i = 1; i <= 4; ++i) {
            engine::Node* d = Node("Display" + std::to_string(i), root);
            // Position, rotation and scale all depend on i, so a scene at the wrong display fails
            // each comparison; display 3 has x 3, yaw 30 and y scale 3.
            d->SetLocalPosition({float(i), 0.5f * i, -2.0f * i});
            d->SetLocalEulerAngles({0, 10.0f * i, 5.0f});
            d->SetLocalScale({1, float(i), 1});
            displays->displays.Add(d);
        }
    }
    template <class S>
    S* Scene(const std::string& name = "Scene") {
        engine::Node* world = Node("World");
        world->SetLocalPosition({-3, 1, 7});
        return Node(name, world)->AddComponent<S>();
    }
    static void ExpectAtDisplay(engine::Node* n, engine::Node* d) {
        // Exact equality: the placement is expected to take over the display's local values
        // without any arithmetic.
        EXPECT_EQ(n->localPosition(), d->localPosition());
        EXPECT_EQ(n->localRotation(), d->localRotation());
        EXPECT_EQ(n->localScale(), d->localScale());
    }
};

TEST_F(SceneContract, WritingDisplayIdPlacesTheSceneAtThatDisplaysLocalPlacement) {
    auto* scene = Scene<PlainScene>();
    scene->SetDisplayId(3);
    EXPECT_EQ(scene->displayId(), 3);
    ExpectAtDisplay(scene->node(), displays->DisplayAt(3));
    const glm::vec3 before = scene->node()->position();
    // Writing the number already held must leave the scene where it stands.
    scene->SetDisplayId(3);
    EXPECT_EQ(scene->node()->position(), before);

    scene->Play(2);
    EXPECT_EQ(scene->displayId(), 2);
    ExpectAtDisplay(scene->node(), displays->DisplayAt(2));
}

TEST_F(SceneContract, PlacementGoesThroughTheOverride) {
    auto* scene = Scene<PairedScene>();
    scene->SetDisplayId(4);
    scene->Play(2);
    // One entry per call shows that SetDisplayId and Play each place the scene once through the
    // override. The controller keeps the requested 2, although the scene stands at display 1.
    EXPECT_EQ(scene->placedAt, (std::vector<int>{4, 2}));
    EXPECT_EQ(scene->displayId(), 2);
    ExpectAtDisplay(scene->node(), displays->DisplayAt(1));
}

TEST_F(SceneContract, ADisplayOutsideTheListFailsWithTheEnginesErrorAndMovesNothing) {
    auto* scene = Scene<PlainScene>();
    scene->SetDisplayId(1);
    // With four displays the valid numbers are 1 to 4, and 0 and 5 lie just outside. Display 1 was
    // set first so that a move by a failed call would be noticed.
    for (int bad : {0, -1, 5}) {
        EXPECT_THROW(scene->SetDisplayId(bad), engine::OutOfRangeError) << bad;
        EXPECT_THROW(scene->Play(bad), engine::OutOfRangeError) << bad;
        ExpectAtDisplay(scene->node(), displays->DisplayAt(1));
    }
}

TEST_F(SceneContract, OnEndNotifiesSubscribersInOrderWithTheScene) {
    auto* scene = Scene<PlainScene>("Scene_A");
    std::vector<std::string> heard;
    auto listener = [&](const char* name) {
        auto* l = Node(name)->AddComponent<Listener>();
        l->name = name;
        l->heard = &heard;
        return l;
    };
    Listener* first = listener("first");
    Listener* second = listener("second");

    struct Case {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> expected;
    };
    // The rows build on each other: each change works on the subscriptions the earlier rows left,
    // so their order matters. In the third row first, second, first loses its last entry, and
    // first, second remains. In the fifth the same three lose second and then the later first,
    // which leaves a single first.
    const std::vector<Case> cases{
        {"no subscribers", [] {}, {}},
        {"two, in order",
         [&] {
             scene->OnEnd.Subscribe(first, &Listener::Heard);
             scene->OnEnd.Subscribe(second, &Listener::Heard);
         },
         {"first Scene_A", "second Scene_A"}},
        {"first twice, then unsubscribed once: the most recent goes",
         [&] {
             scene->OnEnd.Subscribe(first, &Listener::Heard);
             scene->OnEnd.Unsubscribe(first, &Listener::Heard);
         },
         {"first Scene_A", "second Scene_A"}},
        {"unsubscribing what is not there changes nothing",
         [&] { scene->OnEnd.Unsubscribe(engine::EventKey::Of(second, "other")); },
         {"first Scene_A", "second Scene_A"}},
        {"again at the end, then the earlier one removed",
         [&] {
             scene->OnEnd.Subscribe(first, &Listener::Heard);
             scene->OnEnd.Unsubscribe(second, &Listener::Heard);
             scene->OnEnd.Unsubscribe(first, &Listener::Heard);
         },
         {"first Scene_A"}},
        {"a destroyed subscriber is not called",
         [&] {
             scene->OnEnd.Subscribe(second, &Listener::Heard);
             // No frame runs between this and End, so the subscriber must drop out at once.
             world.Destroy(first->node());
         },
         {"second Scene_A"}},
    };
    for (const Case& c : cases) {
        c.change();
        heard.clear();
        // The log keeps growing over the rows, so only the increase by one is checked; it is
        // expected even when nobody is subscribed.
        const int before = log().Count("---OnEnd---");
        scene->End();
        EXPECT_EQ(heard, c.expected) << c.what;
        EXPECT_EQ(log().Count("---OnEnd---"), before + 1) << c.what;
    }
}

}  // namespace vztest
