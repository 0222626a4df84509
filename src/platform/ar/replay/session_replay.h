#pragma once
// Plays a recorded session into a World: a tracking source that, in the Events
// phase of each frame, fires every entry whose time the frame has reached (the
// replay's clock is the World's real-time clock since Attach, and an entry at
// time t fires in the first frame whose clock reads t or more, within 1e-6 s).
// Entries of one frame fire in file order. The same session on the same World
// set-up gives the same run.
#include <cstddef>

#include "platform/ar/ar_session.h"
#include "platform/ar/replay/session.h"
#include "platform/ar/replay/session_file.h"

namespace engine::ar {

class SessionReplay : public TrackingSource {
  public:
    // Checks the session against the World's image targets (SessionError when
    // an entry names an unknown one; nothing is installed then) and adds the
    // replay to the World's AR session, which owns it.
    static SessionReplay& Attach(World& world, Session session);

    explicit SessionReplay(Session session, double startTime = 0);
    void Deliver(ArSession& session, World& world) override;

    const Session& session() const { return _session; }
    size_t firedCount() const { return _next; }
    bool finished() const { return _next >= _session.entries.size(); }
    // The replay's clock at which the recording ends (Session::EndTime).
    double endTime() const { return _startTime + _session.EndTime(); }

    // Steps `world` at `dt` until its clock has reached the recording's end and
    // the last entry's time (so every entry has fired).
    void RunToEnd(World& world, double dt);

  private:
    void Fire(const SessionEntry& e, ArSession& session, World& world);
    Session _session;
    double _startTime;
    size_t _next = 0;
};

}  // namespace engine::ar
