#pragma once
// What a behaviour needs from the engine core, in one include: behaviours,
// nodes, references, described fields, facades, the log, errors, checked
// lists, math. Routines and tweens are modules of their own
// (platform/routine/routine_runner.h, platform/tween/tween.h). The World
// itself (finding, cloning, destroying, scenes) is platform/core/world.h, for
// the behaviours that call it; the type registry is for the programs.
#include "platform/core/behaviour.h"
#include "platform/core/checked_list.h"
#include "platform/core/color.h"
#include "platform/core/errors.h"
#include "platform/core/facades.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/node.h"
#include "platform/core/per_world.h"
#include "platform/core/random.h"
#include "platform/core/ref.h"
#include "platform/math/math.h"
