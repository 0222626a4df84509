/*
 * Runs scene-authored bindings by looking each handler up by name on its target at call time. A
 * missing target or an unknown handler name is reported to the World, and the loop moves on.
 */
#include "platform/core/authored_event.h"

#include "platform/core/world.h"

namespace engine {

void AuthoredEvent::Invoke() const {
    World& world = World::Require();
    for (const EventBinding& b : bindings) {
        Behaviour* target = b.target.get();
        if (!target) {
            world.ReportError(nullptr, "event",
                              ("the target of handler '" + b.handler + "' is missing").c_str());
            continue;
        }
        HandlerList handlers;
        target->DescribeHandlers(handlers);
        bool found = false;
        for (const Handler& h : handlers) {
            if (h.name != b.handler) continue;
            found = true;
            // hasArgument is not consulted here: a binding that sets no argument passes the
            // default 0.
            world.Guard(target, "event " + b.handler, [&] { h.call(b.argument); });
            break;
        }
        if (!found)
            world.ReportError(target, "event", ("no handler named '" + b.handler + "'").c_str());
    }
}

}  // namespace engine
