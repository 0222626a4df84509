#pragma once
// The facade's timelines count frames at 30 a second.
namespace Dudera2020Bubble {

inline constexpr double TIMELINE_FRAME_RATE = 30.0;

}  // namespace Dudera2020Bubble
