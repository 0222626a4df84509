#pragma once
// An event whose listeners are bound in the authored scene: each binding names a
// behaviour, one of its public handlers and an optional fixed int argument
// (a target's found event bound to handleTrackerFound with 2, a button press
// bound to fourUIButon).
#include <string>
#include <vector>

#include "platform/core/fwd.h"
#include "platform/core/ref.h"

namespace engine {

struct EventBinding {
    Ref<Behaviour> target;
    std::string handler;
    bool hasArgument = false;
    int argument = 0;
};

class AuthoredEvent {
  public:
    // Calls every binding in order, each under the engine's guard: one failing
    // handler does not keep the others from running.
    void Invoke() const;
    void AddBinding(EventBinding b) { bindings.push_back(std::move(b)); }
    std::vector<EventBinding> bindings;
};

}  // namespace engine
