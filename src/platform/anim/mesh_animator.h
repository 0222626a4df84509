#pragma once
// MeshAnimator: plays named frame ranges of a mesh animated by a vertex
// animation texture. Its material does the animation; the animator hands it
// the range and a time offset as four float properties of this renderer alone
// ("_OffsetSeconds", "_StartFrame", "_EndFrame", "_FrameCount"), written into
// its property set and applied to the MeshRenderer on its node (onto that
// renderer's own material, so other users of the shared material keep theirs).
#include <map>
#include <string>

#include "platform/core/engine.h"

namespace engine {

// One named frame range of the baked animation.
struct MeshAnimationRange {
    std::string name;
    int32_t startFrame = 0;
    int32_t endFrame = 0;
    int32_t frameCount = 0;
    void Describe(FieldVisitor& v);
};

class MeshAnimator : public Behaviour {
    VZ_BEHAVIOUR(MeshAnimator)
  public:
    CheckedList<MeshAnimationRange> animations;

    // Plays the first range called `name`, `offsetSeconds` into the animation.
    // An unknown name is an OutOfRangeError naming the ones there are, and a
    // node without a MeshRenderer a MissingReferenceError; either way nothing
    // is written and the animator's state is unchanged.
    void Play(const std::string& name, float offsetSeconds);
    bool isPlaying() const { return _isPlaying; }
    // The name of the range last played, "" before any.
    const std::string& current() const { return _current; }
    // The property set as last applied.
    const std::map<std::string, float>& properties() const { return _properties; }

    void Describe(FieldVisitor& v) override;

  private:
    std::map<std::string, float> _properties;
    std::string _current;
    bool _isPlaying = false;
};

}  // namespace engine
