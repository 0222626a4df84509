#pragma once
// A test tool: loads the facade scenes of `names` one at a time, in addition
// to the loaded ones, and shows the scene's title; key N unloads the scene
// and loads the next, round again after the last.
#include "platform/core/engine.h"
#include "platform/ui/ui_text.h"

class TestFacadeSeq : public engine::Behaviour {
    VZ_BEHAVIOUR(TestFacadeSeq)
  public:
    engine::CheckedList<std::string> names;
    engine::CheckedList<std::string> titles;  // same index as `names`
    engine::Ref<engine::UIText> text;

    void Start() override;
    void Update() override;
    void Describe(engine::FieldVisitor& v) override;

  private:
    int _count = 0;
};
