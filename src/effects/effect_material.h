#pragma once
// The material an effect draws through. An effect left without one (or whose
// material was destroyed) ends the camera image pass with the engine's
// missing-reference error, naming the effect and its node, so the guard's log
// line tells the author which effect to fix.
#include "platform/core/engine.h"

namespace engine {
class Material;
}

engine::Material* RequireMaterial(const engine::Ref<engine::Material>& material,
                                  const engine::Behaviour& owner, const char* field);
