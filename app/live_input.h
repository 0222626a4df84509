#pragma once
// What the user does in the live window, delivered to the World as a tracking
// source does (Events phase): AR starts in the first frame; a tap is the
// primary pointer going down at its position; a key goes down; losing the
// window's focus pauses the app and regaining it resumes. With a recorder,
// each is also written as a session entry at the frame's time.
#include <vector>

#include "platform/ar/tracking_source.h"
#include "platform/window/window_event.h"

namespace vuruz {

class SessionRecorder;

class LiveInput : public engine::ar::TrackingSource {
  public:
    explicit LiveInput(SessionRecorder* recorder) : _recorder(recorder) {}
    // Taps, keys and focus changes; a close is the program's business.
    void Queue(const engine::window::WindowEvent& event) { _pending.push_back(event); }
    void Deliver(engine::ar::ArSession& session, engine::World& world) override;

  private:
    SessionRecorder* _recorder;
    std::vector<engine::window::WindowEvent> _pending;
};

}  // namespace vuruz
