#pragma once
// The scene nodes of the numbered displays along the slope. Display numbers
// count from 1: element 0 of `displays` is display 1.
#include "platform/core/engine.h"
#include "slope/singleton.h"

class SlopeDisplayReference : public Singleton<SlopeDisplayReference> {
    VZ_BEHAVIOUR(SlopeDisplayReference)
  public:
    engine::CheckedList<engine::Ref<engine::Node>> displays;

    // The node of display `displayId`; OutOfRangeError outside 1 to the count.
    engine::Node* DisplayAt(int displayId);
    int NumDisplay() const { return displays.Count(); }

    void Describe(engine::FieldVisitor& v) override;
};
