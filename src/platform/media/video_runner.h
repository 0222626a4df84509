#pragma once
// The video players of one World, advanced by one system in the animation
// phase, after the engine's other animation systems. Installed by the program
// that makes the World (services/standard_services.h); owned by the World.
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registration.h"
#include "platform/media/fwd.h"

namespace engine {

class VideoRunner {
  public:
    static constexpr int ORDER = 400;
    // Makes the World's runner and registers its system; returns the one there
    // is when called again.
    static VideoRunner& Install(World& world);
    // The World's runner; an EngineError when none is installed.
    static VideoRunner& Of(World& world);

    explicit VideoRunner(World& world);
    void Add(VideoPlayer* player);
    // Advances every enabled player on an active node, in the order they joined.
    void Step(World& world);

  private:
    std::vector<Ref<VideoPlayer>> _players;
    Registration _system;
};

}  // namespace engine
