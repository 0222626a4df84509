#pragma once
// The services and systems every World that runs behaviours needs, installed
// in one call by the program that makes the World (the player, the test
// fixtures, the tools): the routine and tween runners (the routine phase's
// systems), the animator, particle and audio runners (the
// animation phase's systems, in that order), the input state, the UI state
// (glyph atlases and the GUI's label queue), the AR session
// with default options, the splash screen (finished) and the hand-held
// device's vibration record. Nothing of it is made on first use: a World made
// without it logs an error where a behaviour needs a missing service.
// Calling it again changes nothing.
#include "platform/core/fwd.h"

namespace engine {

void InstallStandardServices(World& world);

}  // namespace engine
