#pragma once
// Something that knows what the camera sees: a recorded session played back, or
// a detector working on camera pictures. In the Events phase of every frame the
// session asks each source to deliver what happened since the last frame,
// through the session's Report* and Raise* operations (target statuses with
// poses, device-tracker availability, AR start, pause and resume) and, for
// taps and keys, through the World's InputState.
#include "platform/ar/fwd.h"
#include "platform/core/fwd.h"

namespace engine::ar {

class TrackingSource {
  public:
    virtual ~TrackingSource() = default;
    virtual void Deliver(ArSession& session, World& world) = 0;
};

}  // namespace engine::ar
