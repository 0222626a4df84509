/*
 * Looks the device up through the thread's current World at each call and throws when either is
 * absent, so callers need no null test.
 */
#include "platform/render/device.h"

#include "platform/core/world.h"

namespace engine::render {

Device& CurrentDevice() {
    World* world = World::Current();
    if (!world)
        throw MissingReferenceError("no World runs on this thread, so there is no render device");
    Device* device = world->context().find<Device>();
    if (!device)
        throw MissingReferenceError("the World has no render device (the program lends it one)");
    return *device;
}

}  // namespace engine::render
