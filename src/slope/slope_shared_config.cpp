/*
 * On waking, marks its node to outlive scene loads and overwrites the authored isDebug.
 */
#include "slope/slope_shared_config.h"

#include "platform/core/world.h"

void SlopeSharedConfig::Awake() {
    world()->DontDestroyOnLoad(node());
    isDebug = false;
}

void SlopeSharedConfig::Describe(engine::FieldVisitor& v) {
    Singleton::Describe(v);
    v.Field("isDebug", isDebug);
}
