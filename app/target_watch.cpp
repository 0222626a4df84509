/*
 * Polls the named targets once a frame and reports a session entry for each that changed status or
 * moved. _watched holds the state last reported, which the next frame is compared with.
 */
#include "target_watch.h"

#include <utility>

#include "platform/ar/ar_session.h"

namespace vuruz {

using namespace engine;

TargetWatch::TargetWatch(World& world, std::vector<std::string> names, Report report)
    : _report(std::move(report)) {
    for (std::string& n : names) _watched.push_back({std::move(n), {}, {}});
    // ORDER + 1 places this after the session in the same phase. The lambda holds this, so the
    // object must stay in place while _system lives.
    _system = world.systems().Add(FramePhase::Events, ar::ArSession::ORDER + 1, [this](World& w) {
        ar::ArSession& session = ar::ArSession::Of(w);
        for (Watched& t : _watched) {
            const std::vector<ar::ImageTarget*> found = session.FindTargets(t.name);
            // A missing target keeps its stored status, so returning with the same one is no
            // change.
            if (found.empty()) continue;
            const ar::ImageTarget& target = *found.front();
            const bool changed = target.status() != t.status;
            // The comparison is exact: a pose that stays identical adds no entry.
            const bool moved = target.hasPose() && (target.pose().position != t.pose.position ||
                                                    target.pose().rotation != t.pose.rotation);
            if (!changed && !moved) continue;
            ar::SessionEntry e;
            e.time = w.time().realtimeSinceStartup;
            e.kind = ar::SessionEntryKind::Target;
            e.target = t.name;
            e.status = target.status();
            if (target.hasPose()) e.pose = target.pose();
            t.status = target.status();
            t.pose = target.pose();
            _report(e, changed);
        }
    });
}

}  // namespace vuruz
