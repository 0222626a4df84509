#pragma once
// An empty anchor behaviour: no fields and no operations of its own. Scenes may
// carry it; nothing refers to it.
#include "platform/core/engine.h"

class SlopeImageAnchor : public engine::Behaviour {
    VZ_BEHAVIOUR(SlopeImageAnchor)
};
