#pragma once
// App-wide settings of the slope that survive scene loads. `isDebug` is read by
// nothing; it reads false at run time whatever the authored value.
#include "slope/singleton.h"

class SlopeSharedConfig : public Singleton<SlopeSharedConfig> {
    VZ_BEHAVIOUR(SlopeSharedConfig)
  public:
    bool isDebug = true;
    void Awake() override;
    void Describe(engine::FieldVisitor& v) override;
};
