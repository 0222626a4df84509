#pragma once
// Receives the status changes of one image target (see ImageTarget).
#include "platform/ar/tracking_status.h"

namespace engine::ar {

class ITrackableEventHandler {
  public:
    virtual ~ITrackableEventHandler() = default;
    virtual void OnTrackableStateChanged(TrackingStatus previous, TrackingStatus current) = 0;
};

}  // namespace engine::ar
