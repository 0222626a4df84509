#pragma once
// TimelineAsset: tracks of clips on one time line, shared by every director
// that plays it (timeline files: docs/timeline-format.md). Tracks are named;
// a director binds each name to a scene object of its own:
//  - activation: its bound node is active while the time lies in one of the
//    track's clips, inactive otherwise;
//  - animation: plays the clip's AnimationClip on the bound animator's node
//    (or the bound node), `clipIn` seconds into it at the clip's start,
//    wrapping as the AnimationClip's `loop` says unless the clip's `wrap`
//    says Loop or Once (a glTF animation never loops by itself);
//  - audio: plays the clip's AudioClip through the bound AudioSource while the
//    playing director is inside the clip (from the sound's start);
//  - custom: clips of a class in the class table (core/type_registry.h), which get
//    play, pause and frame notifications; the binding is optional.
// A clip covers [start, start + duration); one that ends with the timeline
// also covers its last instant, so a director that holds at the end shows it.
// Clips of a track lie in time order and do not overlap.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/timeline/timeline_clip_asset.h"

namespace engine {

class AnimationClip;
class AudioClip;

// How an animation clip's time runs on past its AnimationClip's length: as
// the AnimationClip's `loop` says, round again, or held at the end (as an
// Animator state's `wrap`).
enum class ClipWrap { Clip, Loop, Once };

enum class TrackKind { Activation, Animation, Audio, Custom };
// "activation", "animation", "audio", "custom": as timeline files write them.
const char* TrackKindName(TrackKind kind);

struct TimelineClip {
    double start = 0;     // seconds on the timeline
    double duration = 0;  // seconds
    double clipIn = 0;    // seconds into the source at the clip's start (animation, custom)
    Ref<AnimationClip> animation;               // animation tracks
    ClipWrap wrap = ClipWrap::Clip;             // animation tracks
    Ref<AudioClip> audio;                       // audio tracks
    std::shared_ptr<TimelineClipAsset> custom;  // custom tracks
    double end() const { return start + duration; }
};

struct TimelineTrack {
    std::string name;
    TrackKind kind = TrackKind::Activation;
    std::vector<TimelineClip> clips;
    // Activation, animation and audio tracks act on a bound object; custom
    // tracks may have one.
    bool needsBinding() const { return kind != TrackKind::Custom; }
    TimelineClip& AddClip(double start, double duration);
};

class TimelineAsset : public Object {
  public:
    const char* ClassName() const override { return "TimelineAsset"; }
    std::vector<TimelineTrack> tracks;

    // Seconds: the duration set, or else the end of the latest clip.
    double duration() const;
    void SetDuration(double seconds) { _duration = seconds; }
    bool hasFixedDuration() const { return _duration >= 0; }
    double ClipsEnd() const;

    TimelineTrack& AddTrack(std::string name, TrackKind kind);
    // The first track of that name, or nullptr (a linear search: for one look-up).
    const TimelineTrack* FindTrack(const std::string& name) const;
    // "Character, Walk, Music" for messages (the first 20, then "and N more").
    std::string TrackNames() const;

  private:
    double _duration = -1;
};

}  // namespace engine

VZ_ENUM_NAMES(engine::ClipWrap, {"Clip", 0}, {"Loop", 1}, {"Once", 2});
