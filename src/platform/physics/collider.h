#pragma once
// A collider: a shape on a node that ray casts can hit. The shape follows the
// node's world placement (position, rotation and scale); the node's layer
// decides which ray casts see it. A collider takes part while it is active and
// enabled.
#include "platform/core/engine.h"
#include "platform/physics/collider_geometry.h"

namespace engine {

class Collider : public Behaviour {
  public:
    const char* ClassName() const override { return "Collider"; }
    // The shape in the node's space; throws the engine's error when it cannot be
    // made (a mesh collider without a mesh).
    virtual ColliderGeometry Geometry() const = 0;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
