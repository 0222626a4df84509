#pragma once
// A camera frame's ORB features spread over the whole frame, for finding
// pictures in it. ORB keeps the corners of strongest response wherever they
// lie, and a frame's clutter (the hard edges between the things on a wall,
// text, foliage) takes nearly all of them: a softer picture that fills a
// fifth of the frame got 50-200 of the 2,000 strongest, and among a
// thousand targets the few true matches that left carried no fit. So ORB finds
// SPREAD_OVERSHOOT times as many corners, each cell of SPREAD_CELL pixels
// keeps its strongest up to an even share of the budget, and what the cells
// leave goes to the strongest of the rest, wherever they lie.
#include "platform/ar/opencv/orb_features.h"

namespace engine::ar {

inline constexpr int SPREAD_OVERSHOOT = 3;
inline constexpr int SPREAD_CELL = 60;  // pixels

// At most `maxFeatures`, spread as above; points as FrameFeatures gives them.
OrbFeatures SpreadFrameFeatures(const cv::Mat& gray, int maxFeatures);

}  // namespace engine::ar
