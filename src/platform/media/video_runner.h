#pragma once
// The video phase of one World: the video players, advanced by an AfterUpdate
// frame hook (after the animators). Made on first use and kept alive by the
// hook.
#include <vector>

#include "platform/core/engine.h"

namespace engine {

class VideoPlayer;

class VideoRunner {
  public:
    static VideoRunner& Of(World& world);
    void Add(VideoPlayer* player);
    // Advances every enabled player on an active node, in the order they joined.
    void Step(World& world);

  private:
    std::vector<Ref<VideoPlayer>> _players;
};

}  // namespace engine
