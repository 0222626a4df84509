/*
 * Plays the entries of a recorded session into a World as its clock reaches them. Attach checks
 * the session and hands the replay to the AR session. Deliver then walks the entries with the
 * cursor _next, and Fire turns each one into calls on the ArSession or the InputState. RunToEnd
 * steps the World until the recording is over.
 */
#include "platform/ar/replay/session_replay.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/input/input_state.h"

namespace engine::ar {

SessionReplay& SessionReplay::Attach(World& world, Session session) {
    // Must come before the next statement, which moves the session away; a throw here leaves the
    // AR session untouched.
    Validate(session, DeclaredTargetNames(world));
    auto replay =
        std::make_unique<SessionReplay>(std::move(session), world.time().realtimeSinceStartup);
    return static_cast<SessionReplay&>(*ArSession::Of(world).AddSource(std::move(replay)));
}

SessionReplay::SessionReplay(Session session, double startTime)
    : _session(std::move(session)), _startTime(startTime) {}

void SessionReplay::Deliver(ArSession& session, World& world) {
    const double now = world.time().realtimeSinceStartup - _startTime;
    // Stops at the first entry that is not due, so a later time placed early holds back everything
    // behind it. With _startTime 10 and the clock at 12.5, now is 2.5 and entries up to 2.500001
    // fire.
    while (_next < _session.entries.size() && _session.entries[_next].time <= now + 1e-6) {
        // Advance first: an entry whose effects throw is not fired again.
        const SessionEntry& e = _session.entries[_next++];
        world.Guard(nullptr, "session entry " + e.pointer, [&] { Fire(e, session, world); });
    }
}

void SessionReplay::Fire(const SessionEntry& e, ArSession& session, World& world) {
    switch (e.kind) {
        case SessionEntryKind::Target:
            session.ReportTarget(e.target, e.status, e.pose);
            break;
        case SessionEntryKind::DeviceTracker:
            session.SetDeviceTrackerAvailable(e.available);
            // An entry without `active` changes availability only; with it, the tracker is looked
            // up after that change and may be null.
            if (e.active) {
                if (PositionalDeviceTracker* t = session.GetPositionalDeviceTracker()) {
                    if (*e.active)
                        t->Start();
                    else
                        t->Stop();
                }
            }
            break;
        case SessionEntryKind::ArStarted:
            session.RaiseARStarted();
            break;
        case SessionEntryKind::Pause:
            session.RaisePause(true);
            break;
        case SessionEntryKind::Resume:
            session.RaisePause(false);
            break;
        case SessionEntryKind::Tap:
            if (e.position)
                InputState::Of(world).PressPointer(*e.position);
            else
                InputState::Of(world).PressPointer();
            break;
        case SessionEntryKind::Key:
            InputState::Of(world).PressKey(e.key);
            break;
    }
}

void SessionReplay::RunToEnd(World& world, double dt) {
    double end = _session.EndTime();
    if (!_session.entries.empty()) end = std::max(end, _session.entries.back().time);
    // Entry times count from the start, the World's clock does not. Start 10, EndTime 4 and a last
    // entry at 5 give 15. The loop ends only if Step moves that clock forward.
    end += _startTime;
    while (world.time().realtimeSinceStartup < end - 1e-6) world.Step(dt);
}

}  // namespace engine::ar
