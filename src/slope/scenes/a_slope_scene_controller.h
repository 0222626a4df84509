#pragma once
// Base of every slope scene: the contract the slope controller relies on. A
// scene is played at a numbered display (counted from 1), placed there by
// SetPoition, moved by writing displayId, stopped, and tells its subscribers
// through OnEnd when its content has played to the end.
#include <cstdint>

#include "platform/core/engine.h"
#include "platform/core/event.h"

class ASlopeSceneController : public engine::Behaviour {
    VZ_BEHAVIOUR(ASlopeSceneController)
  public:
    enum class SCENE_GROUP : int32_t {
        SCENE_GROUP_A = 0,
        SCENE_GROUP_B = 1,
        SCENE_GROUP_C = 2,
    };

    // Notified with the scene itself when its content has played to its end.
    engine::Event<ASlopeSceneController*> OnEnd;
    SCENE_GROUP sceneGroup = SCENE_GROUP::SCENE_GROUP_A;

    int displayId() const { return _displayId; }
    // Stores the number, then places the scene there (SetPoition).
    void SetDisplayId(int value);

    // Base: stores the display and places the scene. Overrides call it first,
    // then start their content from its beginning.
    virtual void Play(int displayId_);
    // Base: nothing. Overrides stop everything Play started, then call it.
    virtual void Stop();

    void Describe(engine::FieldVisitor& v) override;

  protected:
    ASlopeSceneController() = default;
    // Copies the local position, rotation and scale of display `displayId_`
    // onto this scene's node. OutOfRangeError outside the display list.
    virtual void SetPoition(int displayId_);
    // Logs "---OnEnd---", then notifies the subscribers of OnEnd.
    void OnEnd_();

    int _displayId = 0;
};

VZ_ENUM_NAMES(ASlopeSceneController::SCENE_GROUP, {"SCENE_GROUP_A", 0}, {"SCENE_GROUP_B", 1},
              {"SCENE_GROUP_C", 2});
