/*
 * Turns the director's clock into a whole frame number on each update and, when that number has
 * changed, scans the burst list for records due on it. Awake fills the list from the baked table
 * before Update reads it; _prevFrame carries the last frame seen from one update to the next.
 */
#include "facade/bubble/bubble_explosion_manager.h"

#include "facade/bubble/timeline_frame_rate.h"
#include "platform/core/world.h"
#include "platform/timeline/timeline_frame.h"

namespace Dudera2020Bubble {

// The burst list is left out because Awake fills it from the table, not from authored data.
void BubbleExplosionManager::Describe(engine::FieldVisitor& v) {
    Behaviour::Describe(v);
    v.Field("baseTimeline", baseTimeline);
    v.Field("bubbleExplosionParticle", bubbleExplosionParticle);
}

void BubbleExplosionManager::Awake() {
    bubbleExplosionData.clear();
    for (const BubbleExplosionData& record : BubbleExplosionTable())
        bubbleExplosionData.push_back(record);
}

// Any change of frame counts, also a jump backwards, so a rewound timeline spawns its bursts
// again.
void BubbleExplosionManager::Update() {
    const int frame = engine::TimelineFrame(baseTimeline->time, TIMELINE_FRAME_RATE);
    if (frame != _prevFrame) {
        engine::Node& particle = *bubbleExplosionParticle;
        int spawned = 0;
        for (const BubbleExplosionData& record : bubbleExplosionData) {
            // A record is due one frame after its own number: those of frame 290 spawn when the
            // clock enters 291.
            if (record.frame + 1 != frame) continue;
            engine::Node* copy = world()->Instantiate(&particle, glm::vec3(1.0f, 1.0f, 1.0f),
                                                      glm::quat(1, 0, 0, 0), node());
            // Replaces the (1, 1, 1) given at creation, since the record's position is local to
            // this node.
            copy->SetLocalPosition(record.position);
            ++spawned;
        }
        if (spawned > 0)
            engine::Debug::Log("BubbleExplosionManager: " + std::to_string(spawned) +
                               " bubbles of frame " + std::to_string(frame - 1));
    }
    // Stored even when nothing spawned, so a frame that lasts several updates spawns its records
    // once.
    _prevFrame = frame;
}

}  // namespace Dudera2020Bubble
