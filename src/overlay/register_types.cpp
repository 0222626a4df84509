/*
 * Registers UIcontrollerScript, the overlay's one behaviour, under its class name and with a short
 * description of the onboarding it runs.
 */
#include "overlay/fwd.h"
#include "overlay/ui_controller_script.h"
#include "platform/core/type_registry.h"

namespace overlay {

void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<UIcontrollerScript>("UIcontrollerScript",
                                       "The onboarding overlay: intro pages tapped through with "
                                       "fades, and the hand-over to AR");
}

}  // namespace overlay
