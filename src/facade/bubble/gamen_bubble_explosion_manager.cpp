/*
 * Compares the director's frame number with the one stored at the previous update and spawns a
 * single effect when the clock has just arrived at fireFrame. Looping or rewinding the timeline
 * fires it again.
 */
#include "facade/bubble/gamen_bubble_explosion_manager.h"

#include "facade/bubble/timeline_frame_rate.h"
#include "platform/core/world.h"
#include "platform/timeline/timeline_frame.h"

namespace Dudera2020Bubble {

void GamenBubbleExplosionManager::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("baseTimeline", baseTimeline);
    v.Field("fireFrame", fireFrame);
    v.Field("bubbleExplosionParticle", bubbleExplosionParticle);
}

void GamenBubbleExplosionManager::Update() {
    const int frame = engine::TimelineFrame(baseTimeline->time, TIMELINE_FRAME_RATE);
    // The frame must be hit exactly: with fireFrame 100, a step from 99 to 101 spawns nothing. As
    // _prevFrame starts at 0, a fireFrame of 0 needs the clock to leave frame 0 and come back.
    if (frame != _prevFrame && frame == fireFrame) {
        engine::Node* copy = world()->Instantiate(&*bubbleExplosionParticle, glm::vec3(0.0f),
                                                  glm::quat(1, 0, 0, 0), node());
        // Zero offset and identity rotation in local space make the copy take this node's own
        // place and orientation.
        copy->SetLocalPosition(glm::vec3(0.0f));
        copy->SetLocalRotation(glm::quat(1, 0, 0, 0));
        engine::Debug::Log("GamenBubbleExplosionManager: fired at frame " + std::to_string(frame));
    }
    _prevFrame = frame;
}

}  // namespace Dudera2020Bubble
