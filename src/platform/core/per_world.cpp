/*
 * Lets PerWorld notice a new World by its serial number.
 */
#include "platform/core/per_world.h"

#include "platform/core/world.h"

namespace engine {

uint64_t CurrentWorldSerial() {
    return World::CurrentSerial();
}

}  // namespace engine
