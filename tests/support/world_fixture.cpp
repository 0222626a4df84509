#include "support/world_fixture.h"
