#pragma once
// How well a picture would track, 0 to 100, from what a feature tracker needs:
// many corners, spread over the picture, unlike each other, and contrast.
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace engine::ar {

struct PictureRating {
    int score = 0;                     // 0..100
    int features = 0;                  // ORB corners at the working size
    double spread = 0;                 // share of a 8x8 grid's cells that hold corners
    double repetition = 0;             // share of corners with a near twin elsewhere
    double contrast = 0;               // standard deviation of the grey levels, 0..255
    std::vector<std::string> reasons;  // what lowered the score, in words
};

// A picture smaller than MIN_PICTURE_SIDE scores 0, with its size as the reason.
PictureRating RatePicture(const cv::Mat& gray);

// Below this a picture is refused as a target: too plain to track.
inline constexpr int MIN_TRACKABLE_SCORE = 25;

}  // namespace engine::ar
