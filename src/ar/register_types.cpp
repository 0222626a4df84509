#include "ar/extend_tracking_manager.h"
#include "ar/fwd.h"
#include "ar/tovenik_vuforia_camera_setup.h"
#include "platform/core/type_registry.h"

namespace ar_behaviours {

void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<ExtendTrackingManager>("ExtendTrackingManager",
                                          "Switches the positional device tracker that extended "
                                          "tracking of image targets rests on");
    types.Register<TovenikVuforiaCameraSetup>("TovenikVuforiaCameraSetup",
                                              "Fixes the frame rate at 30 and keeps the camera in "
                                              "continuous auto-focus once AR runs");
}

}  // namespace ar_behaviours
