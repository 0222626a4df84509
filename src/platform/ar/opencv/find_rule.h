#pragma once
// When a picture may be found: the rule the image tracker finds by, and the
// content tools' model of a tracker acquires by (tools/common/tracking_model),
// so that the recorded walks and the tracker agree on when a picture is found.
//
// A picture is findable once
//   - at least ImageTracker::MIN_FIND_IN_VIEW of its outline's area lies in
//     the frame (a picture partly out of view is found, as phone platforms
//     find it, but a sliver at the edge carries too few features for a pose);
//   - its centre lies in the frame (following keeps a picture while its
//     centre is in view: one found with its centre out would be lost the
//     next frame);
//   - the part of it in the frame spans at least ImageTracker::MIN_FIND_SPAN
//     of the frame's shorter side, across or down (a far picture's few
//     pixels give a pose that swims).
#include <opencv2/core.hpp>

#include "platform/ar/opencv/planar_pose.h"

namespace engine::ar {

// How an outline (frame pixels) stands against a frame.
struct OutlineInView {
    double share = 0;       // of its area inside the frame, 0-1
    float span = 0;         // pixels: the larger of the inside part's width and height
    bool centreIn = false;  // where its diagonals cross (the picture's centre) is in the frame
};
OutlineInView MeasureInView(const Corners& outline, cv::Size frame);

// Whether a picture whose outline is `outline` may be found in `frame` (above).
bool Findable(const Corners& outline, cv::Size frame);

}  // namespace engine::ar
