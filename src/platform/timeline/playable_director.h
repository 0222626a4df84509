#pragma once
// PlayableDirector: plays a TimelineAsset on the scene objects it binds. The
// contract the behaviours rely on:
//  - `time` (seconds, double) is the director's clock, `state()` is playing or
//    paused, `duration()` the asset's;
//  - Play() starts the clock from `time` (from 0 when a director without wrap
//    has reached the end); Pause() holds it; Stop() holds it and sets `time`
//    back to 0. None of them evaluates: a playing director advances and
//    evaluates once a frame, in the animation phase after the animators, so
//    its poses win; a Play made in a per-frame step is first advanced in that
//    same frame;
//  - the clock runs on the frame's scaled time, unscaled time, or not at all
//    (`timeUpdateMode` Manual: the owner sets `time` and calls Evaluate);
//  - at the end (`time` reaching `duration()` within 1e-6 s): wrap mode None
//    evaluates the last instant and pauses, with `time` at the end (the paused
//    state is how callers see that a timeline has finished); Hold stays at the
//    end, playing; Loop wraps the time round, and clips playing across the
//    wrap are paused and played again;
//  - Evaluate() applies the timeline at `time` now: activation, animation
//    poses, and custom clips' notifications (clip play only while playing);
//  - `bindings` give each track name its object, `references` resolve the
//    custom clips' exposed references; both are read when the timeline is
//    built (first Play or Evaluate, and again when the asset changes). A track
//    without a fitting binding, or an exposed reference the table lacks, is an
//    error then, and a problem of the scene file at load;
//  - custom clips are told OnClipPlay when the playing director enters them,
//    OnClipPause when they stop playing (pause, stop, leaving, disabling the
//    director), and PrepareFrame on every evaluation inside them.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/authored_check.h"
#include "platform/core/engine.h"
#include "platform/timeline/name_index.h"
#include "platform/timeline/timeline_asset.h"

namespace engine {

enum class PlayState { Paused, Playing };
enum class DirectorWrapMode { None, Hold, Loop };
enum class DirectorUpdateMode { Scaled, Unscaled, Manual };

// Track name -> the object the track acts on.
struct TrackBinding {
    std::string track;
    Ref<Object> target;
    void Describe(FieldVisitor& v);
};

// Exposed reference key -> scene object.
struct ExposedReferenceEntry {
    std::string name;
    Ref<Object> value;
    void Describe(FieldVisitor& v);
};

class PlayableDirector : public Behaviour, public AuthoredCheck, public ExposedReferenceResolver {
    VZ_BEHAVIOUR(PlayableDirector)
  public:
    Ref<TimelineAsset> playableAsset;
    DirectorWrapMode wrapMode = DirectorWrapMode::None;
    DirectorUpdateMode timeUpdateMode = DirectorUpdateMode::Scaled;
    // Plays when the director wakes.
    bool playOnAwake = false;
    CheckedList<TrackBinding> bindings;
    CheckedList<ExposedReferenceEntry> references;
    void Describe(FieldVisitor& v) override;

    double time = 0;
    PlayState state() const { return _state; }
    double duration() const;

    void Play();
    void Pause();
    void Stop();
    void Evaluate();

    // For code that builds directors: sets (or adds) a binding / a reference.
    void SetBinding(const std::string& track, Object* target);
    void SetReferenceValue(const std::string& name, Object* value);
    // The object bound to `track`, or nullptr.
    Object* GetBinding(const std::string& track) const;

    // One clock step of `seconds` (the frame's animation phase calls it).
    void Advance(double seconds);

    void Awake() override;
    void OnDisable() override;

    std::vector<AuthoredFieldProblem> CheckAuthored() const override;
    Object* ResolveExposed(const std::string& key) const override;

  private:
    struct TrackState {
        std::vector<std::unique_ptr<TimelineClipBehaviour>> behaviours;  // custom tracks
        int playing = -1;  // the clip that has been told it plays
    };
    PlayState _state = PlayState::Paused;
    std::vector<TrackState> _graph;
    ObjectId _graphAsset;  // the asset `_graph` was built for
    bool _registered = false;
    NameIndex _bindingIndex, _referenceIndex;
    void Register();
    const TimelineAsset& Graph();
    void EvaluateAt(double t);
    void EvaluateTrack(const TimelineTrack& track, TrackState& ts, double t, double end,
                       bool playing);
    // Tells every playing clip that it stops.
    void ReleaseClips();
    void Release(const TimelineTrack& track, TrackState& ts);
    ClipFrame FrameOf(const TimelineClip& clip, Object* binding, double t);
    Object* RequireBinding(const TimelineTrack& track) const;
};

}  // namespace engine

VZ_ENUM_NAMES(engine::PlayState, {"Paused", 0}, {"Playing", 1});
VZ_ENUM_NAMES(engine::DirectorWrapMode, {"None", 0}, {"Hold", 1}, {"Loop", 2});
VZ_ENUM_NAMES(engine::DirectorUpdateMode, {"Scaled", 0}, {"Unscaled", 1}, {"Manual", 2});
