#pragma once
// TargetReveal: the examples' reaction to a picture: bound to an image
// target's found and lost events, it shows or hides a node under a short
// glitch (the glitch manager's strength falls from `glitchIntensity` to 0 in
// `glitchSeconds`), and logs "target found: <name>" / "target lost: <name>".
// The content starts hidden.
#include <string>

#include "effects/fwd.h"
#include "platform/core/engine.h"

class TargetReveal : public engine::Behaviour {
    VZ_BEHAVIOUR(TargetReveal)
  public:
    engine::Ref<engine::Node> content;
    engine::Ref<PostProcessingGlitchManager> glitchManager;  // may be empty: no glitch
    float glitchSeconds = 0.4f;
    float glitchIntensity = 1.0f;
    // The name in the log lines.
    std::string targetName;

    void Show();
    void Hide();

    void Awake() override;
    void Describe(engine::FieldVisitor& v) override;
    void DescribeHandlers(engine::HandlerList& h) override;

  private:
    void Glitch();
};
