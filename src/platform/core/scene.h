#pragma once
// A scene: a named set of root nodes loaded together. Besides the scenes that
// content loads, the World keeps one for nodes that survive scene loads and one
// store for templates, whose behaviours never run.
#include <string>
#include <vector>

#include "platform/core/fwd.h"
#include "platform/core/ref.h"

namespace engine {

class Scene {
  public:
    enum class Kind { Loaded, SurvivesLoads, Templates };
    Scene(std::string name, Kind kind) : name(std::move(name)), kind(kind) {}
    std::string name;
    Kind kind;
    bool isLoaded() const { return kind != Kind::Templates; }
    std::vector<Ref<Node>> roots;
};

}  // namespace engine
