/*
 * Registers the empty anchor class as a behaviour with the engine.
 */
#include "slope/slope_image_anchor.h"

VZ_REGISTER_BEHAVIOUR(SlopeImageAnchor)
