#pragma once
// The pictures the tracker takes from files: a target's picture and a photo,
// read through content's bounded picture reader (PNG and JPEG only, the size
// from the header checked before decoding), in grey. Both ImageTracker and
// TargetFault (a scene check) go through TrackablePicture, so that what a
// check lets pass is what the tracker takes.
#include <opencv2/core.hpp>
#include <string>

#include "platform/ar/opencv/image_tracker.h"

namespace engine::ar {

// The picture of `file` in grey; throws TrackerError ("FILE: cannot read the
// picture[ of WHAT]: reason") when it cannot be read or is smaller than
// MIN_PICTURE_SIDE.
cv::Mat GreyPicture(const std::string& file, const std::string& what = "");

// A target's picture as the tracker takes it: its image or its file, at least
// MIN_PICTURE_SIDE a side, rated MIN_TRACKABLE_SCORE or more, with a printed
// width more than 0. Throws TrackerError naming the target, the file and why.
cv::Mat TrackablePicture(const TrackerTarget& target);

// Throws TrackerError ("SOURCE: the picture of TARGET is too plain to track
// (score S of 100: reasons)") when `gray` rates below MIN_TRACKABLE_SCORE.
void RequireTrackable(const cv::Mat& gray, const std::string& target, const std::string& source);

// The picture in grey (an RGBA image).
cv::Mat Grey(const Image& image);

}  // namespace engine::ar
