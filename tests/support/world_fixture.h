#pragma once
// A World with the standard services, stepped at a fixed 30 frames per
// second, for behaviour tests.
#include "platform/services/standard_services.h"
#include "support/core_world_fixture.h"

namespace vztest {

class WorldTest : public CoreWorldTest {
  protected:
    WorldTest() { engine::InstallStandardServices(world); }
};

}  // namespace vztest
