#pragma once
// The motion-container experience: four image targets ("ImageTarget0" to
// "ImageTarget3" below this node) and four motion containers ("Containers/
// A_Container" to "D_Container"). The scene binds the found and lost events of
// target i to handleTrackerFound(i) and handleTrackerLost(i).
//
// Each find shows the next motion of a shuffled table (every run of four finds
// shows each motion once), plays its sound, sets its material's
// "_TextureDensity" to the target's density, loops the target's video segment
// and turns bloom on at 2; a glitch burst with its sound marks it. The loss of
// that target hides the motion with the same burst and turns bloom off. A
// motion shown before stays until a target other than the current one is
// lost. While a target is tracked the containers' root follows it.
//
// Two numberings run side by side: the target number picks the density, the
// video segment and the pose; the motion number picks the container, its
// sound and its renderer.
//
// The glitch burst rises from 0 to 1 in 0.1 s and falls back to 0 in 0.2 s,
// then switches the glitch off; a new burst cancels the tweens of the one
// under way, whose completions then never run.
//
// Every find, loss and burst is logged at information level, with the target,
// the motion and its place in the shuffled run.
//
// Where this behaviour is stricter than the rest of the experience:
//  - a target number outside 0 to 3 ends the handler with OutOfRangeError
//    before anything has changed;
//  - the loss of another target does not hide the motion the current target
//    shows, when the shuffle has drawn that same motion twice in a row;
//  - a node missing below the manager is reported on creation, naming its
//    path; everything found is still set up.
#include <array>

#include "motion/fwd.h"
#include "platform/core/engine.h"
#include "platform/media/fwd.h"
#include "platform/render/fwd.h"

class PostProcessingBloomManager;
class PostProcessingGlitchManager;

class Vived2020ORImageTargetManager : public engine::Behaviour {
    VZ_BEHAVIOUR(Vived2020ORImageTargetManager)
  public:
    static constexpr int CONTAINER_NUM = 4;
    static constexpr std::array<float, CONTAINER_NUM> TEXTURE_DENSITY{6.28f, 2.59f, 2.56f, 0.2f};

    // Authored settings.
    engine::Ref<VideoPlayerLoop> videoPlayerLoop;
    engine::Ref<PostProcessingGlitchManager> glitchManager;
    engine::Ref<PostProcessingBloomManager> bloomManager;
    engine::Ref<engine::AudioSource> glitchSound;
    // Indexed by motion number.
    engine::CheckedList<engine::Ref<engine::AudioSource>> animationSounds;
    // Indexed by motion number; their shared materials take "_TextureDensity".
    engine::CheckedList<engine::Ref<engine::MeshRenderer>> renderers;

    void handleTrackerFound(int index);
    void handleTrackerLost(int index);

    void Awake() override;
    void Update() override;
    void Describe(engine::FieldVisitor& v) override;
    void DescribeHandlers(engine::HandlerList& h) override;

    // For tests and diagnostics.
    int currentIndex() const { return _currentIndex; }
    int currentMotionIndex() const { return _currentMotionIndex; }
    int prevMotionIndex() const { return _prevMotionIndex; }
    bool isTracked() const { return _isTracked; }

  private:
    void _initRandomMotionIndex();
    int _pickupRandomMotionIndex();
    void firePostEffect();
    void _HideMotion(int motion);
    static void _CheckIndex(int index);

    engine::Ref<engine::Node> _allContainer;
    std::array<engine::Ref<engine::Node>, CONTAINER_NUM> _containers;
    std::array<engine::Ref<engine::Node>, CONTAINER_NUM> _imageTargets;
    int _currentIndex = -1;
    int _currentMotionIndex = -1;
    int _prevMotionIndex = -1;
    bool _isTracked = false;
    std::array<int, CONTAINER_NUM> _randomTable{};
    int _currentCount = 0;
    // For the log: runs of four takes from 1, and whether a burst is under way.
    int _run = 1;
    bool _bursting = false;
};
