#include "modules/register_all_types.h"

#include "ar/fwd.h"
#include "effects/fwd.h"
#include "facade/fwd.h"
#include "misc/fwd.h"
#include "motion/fwd.h"
#include "overlay/fwd.h"
#include "platform/anim/fwd.h"
#include "platform/ar/fwd.h"
#include "platform/content/fwd.h"
#include "platform/media/fwd.h"
#include "platform/media/particles/fwd.h"
#include "platform/physics/fwd.h"
#include "platform/render/fwd.h"
#include "platform/timeline/fwd.h"
#include "platform/ui/fwd.h"
#include "slope/fwd.h"
#include "vat/fwd.h"

namespace modules {

// Engine modules first, then the behaviour folders, each after those it
// builds on. Names are unique across modules; were one registered twice, the
// later module's class would win, so this order is the one to read.
void RegisterAllTypes(engine::TypeRegistry& types) {
    engine::render::RegisterTypes(types);
    engine::anim::RegisterTypes(types);
    engine::media::RegisterTypes(types);
    engine::particles::RegisterTypes(types);
    engine::ui::RegisterTypes(types);
    engine::ar::RegisterTypes(types);
    engine::physics::RegisterTypes(types);
    engine::timeline::RegisterTypes(types);
    engine::content::RegisterTypes(types);
    effects::RegisterTypes(types);
    overlay::RegisterTypes(types);
    ar_behaviours::RegisterTypes(types);
    slope::RegisterTypes(types);
    facade::RegisterTypes(types);
    motion::RegisterTypes(types);
    vat::RegisterTypes(types);
    misc::RegisterTypes(types);
}

}  // namespace modules
