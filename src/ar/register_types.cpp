/*
 * Enters the five AR behaviours in the given type registry, each under a string equal to its C++
 * class name and with a one-sentence description. It creates no behaviour itself and keeps no
 * state.
 */
#include "ar/align_camera_transform.h"
#include "ar/extend_tracking_manager.h"
#include "ar/fwd.h"
#include "ar/grab_ar_cam_texture.h"
#include "ar/target_reveal.h"
#include "ar/tovenik_ar_camera_setup.h"
#include "platform/core/type_registry.h"

namespace ar_behaviours {

// A new behaviour needs its own call here and its header included above; callers need only fwd.h.
void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<ExtendTrackingManager>("ExtendTrackingManager",
                                          "Switches the positional device tracker that extended "
                                          "tracking of image targets rests on");
    // The set-up is also repeated after every resume from a pause.
    types.Register<TovenikARCameraSetup>("TovenikARCameraSetup",
                                         "Fixes the frame rate at 30 and keeps the camera in "
                                         "continuous auto-focus once AR runs");
    types.Register<GrabARCamTexture>("GrabARCamTexture",
                                     "Puts the live camera picture of the background plane on the "
                                     "two half spheres below its node, once");
    // Without a glitch manager the node is still switched and the event logged.
    types.Register<TargetReveal>("TargetReveal",
                                 "Shows or hides a node under a short glitch when its image "
                                 "target is found or lost, and logs it");
    types.Register<AlignCameraTransform>("AlignCameraTransform",
                                         "Follows the main camera and puts a marker where the ray "
                                         "through the bottom-right screen corner hits its target");
}

}  // namespace ar_behaviours
