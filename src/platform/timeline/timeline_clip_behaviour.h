#pragma once
// The run-time side of a custom timeline clip: one instance per clip of each
// director that plays the timeline, told when the clip starts and stops
// playing and asked to prepare every evaluated frame inside the clip.
#include "platform/core/fwd.h"
#include "platform/timeline/fwd.h"

namespace engine {

struct ClipFrame {
    double time = 0;            // seconds into the clip (its clip-in included)
    double duration = 0;        // the clip's length on the track, seconds
    Object* binding = nullptr;  // the track's bound object, if any
    PlayableDirector* director = nullptr;
};

class TimelineClipBehaviour {
  public:
    virtual ~TimelineClipBehaviour() = default;
    // Clip play: the playing director has entered the clip (or starts playing
    // inside it).
    virtual void OnClipPlay(const ClipFrame&) {}
    // Clip pause: the clip has stopped playing, whether the director paused,
    // stopped, or moved out of it.
    virtual void OnClipPause(const ClipFrame&) {}
    // Frame preparation: every evaluation whose time lies in the clip, after
    // OnClipPlay when both come in one evaluation; also while the director is
    // paused and evaluated by hand.
    virtual void PrepareFrame(const ClipFrame&) {}
};

}  // namespace engine
