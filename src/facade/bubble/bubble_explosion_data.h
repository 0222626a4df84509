#pragma once
// One record of the baked bubble burst: the timeline frame (30 a second) it
// belongs to and where the burst sits in the manager node's local space.
#include <glm/glm.hpp>
#include <span>

namespace Dudera2020Bubble {

struct BubbleExplosionData {
    int frame;
    glm::vec3 position;
    constexpr BubbleExplosionData(int frame, glm::vec3 position)
        : frame(frame), position(position) {}
    friend bool operator==(const BubbleExplosionData&, const BubbleExplosionData&) = default;
};

// The burst table, in the order its records are added: non-increasing frames,
// 336 records from frame 290 down to 254 (bubble_explosion_table.cpp, made by
// tools/make_bubble_table).
std::span<const BubbleExplosionData> BubbleExplosionTable();

}  // namespace Dudera2020Bubble
