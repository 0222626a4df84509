/*
 * Holds window events back until Deliver runs, then applies them in arrival order to the session
 * and to the world's input state. An AR start that is still due is raised before the first event,
 * so no tap, key or pause comes ahead of it. Each step is recorded first and raised second, and
 * whether a focus change counts is asked of the session, as this class keeps no pause state of its
 * own.
 */
#include "live_input.h"

#include <utility>

#include "platform/ar/ar_session.h"
#include "platform/core/world.h"
#include "platform/input/input_state.h"
#include "platform/input/key_names.h"
#include "session_recorder.h"

namespace vuruz {

using engine::ar::SessionEntry;
using engine::ar::SessionEntryKind;
using Kind = engine::window::WindowEvent::Kind;

void LiveInput::Deliver(engine::ar::ArSession& session, engine::World& world) {
    auto record = [&](SessionEntryKind kind, const engine::window::WindowEvent* event) {
        if (!_recorder) return;
        SessionEntry e;
        e.time = world.time().realtimeSinceStartup;
        e.kind = kind;
        if (event && kind == SessionEntryKind::Tap) e.position = event->position;
        if (event && kind == SessionEntryKind::Key) e.key = event->key;
        _recorder->Add(std::move(e));
    };
    if (!session.isStarted()) {
        record(SessionEntryKind::ArStarted, nullptr);
        session.RaiseARStarted();
    }
    // The exchange empties the queue before the first event is handled, so each event is delivered
    // once and one queued meanwhile waits for the next Deliver.
    for (const engine::window::WindowEvent& event : std::exchange(_pending, {})) {
        switch (event.kind) {
            case Kind::Tap:
                record(SessionEntryKind::Tap, &event);
                engine::InputState::Of(world).PressPointer(event.position);
                break;
            case Kind::Key:
                // A key a session cannot name (a media key) is not recorded:
                // the session would be refused when read back.
                if (engine::IsKeyName(event.key)) record(SessionEntryKind::Key, &event);
                engine::InputState::Of(world).PressKey(event.key);
                break;
            // A window that never had the focus does not resume when it gets it.
            case Kind::FocusLost:
                // A second loss while paused is dropped, so it adds no second Pause entry.
                if (session.isPaused()) break;
                record(SessionEntryKind::Pause, nullptr);
                session.RaisePause(true);
                break;
            case Kind::FocusGained:
                if (!session.isPaused()) break;
                record(SessionEntryKind::Resume, nullptr);
                session.RaisePause(false);
                break;
            case Kind::Close:
                break;
        }
    }
}

}  // namespace vuruz
