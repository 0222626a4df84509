#pragma once
// PostProcessing: the camera's post-processing component. Its profile holds
// the effect models; bloom is the one there is. The frame renderer runs it
// after the camera image pass chain, from that picture into the next one.
//
// A model's settings are a plain record, read and written whole:
//     BloomSettings s = post->profile.bloom.settings;
//     s.intensity = 2;
//     post->profile.bloom.settings = s;
#include <array>

#include "platform/core/engine.h"
#include "platform/render/fwd.h"

namespace engine {

struct BloomSettings {
    float intensity = 0.5f;  // how much of the blurred highlights is added
    float threshold = 0.8f;  // brightness (max of r, g, b in 0..1) where bloom starts
    float softKnee = 0.5f;   // 0: hard cut at the threshold; 1: a soft ramp below it
    float radius = 4.0f;     // 1..7: the spread (pyramid depth)
    void Describe(FieldVisitor& v);
};

struct BloomModel {
    bool enabled = false;
    BloomSettings settings;
    void Describe(FieldVisitor& v);
};

struct PostProcessProfile {
    BloomModel bloom;
    void Describe(FieldVisitor& v);
};

class PostProcessing : public Behaviour {
    VZ_BEHAVIOUR(PostProcessing)
  public:
    static constexpr int MAX_BLOOM_LEVELS = 8;

    PostProcessProfile profile;

    // Whether any effect of the profile is on (else Render would be a copy).
    bool anyEffectEnabled() const { return profile.bloom.enabled; }
    // Draws `source` with the effects that are on into `destination`; a plain
    // copy when none is. The working targets are made on the first call, for
    // that picture size, and kept (remade only if the size changes).
    void Render(Texture* source, RenderTexture* destination);
    // Levels of the blur pyramid in the last bloom (0 before the first).
    int bloomIterations() const { return _iterations; }

    void Describe(FieldVisitor& v) override;
    // Frees the working targets and materials.
    void OnDestroy() override;

  private:
    void MakeTargets(int width, int height);
    void RenderBloom(Texture* source, RenderTexture* destination);
    std::array<Ref<RenderTexture>, MAX_BLOOM_LEVELS> _down, _up;
    int _levels = 0, _width = 0, _height = 0, _iterations = 0;
    Ref<Material> _prefilter, _downsample, _upsample, _final, _composite;
};

}  // namespace engine
