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

namespace engine::ar {

// How a picture fares in the views a hand-held camera gives (the real-photo
// benchmark's ranges, ViewParametersAt), each over a cluttered wall of random
// shapes. The views are a fixed stratified design (every range covered
// evenly), the same for every picture. Each view `locate`'s finder puts
// within 5 px (mean corner error) counts towards the score, 0 to 100: in
// full when FULL_INLIERS or more inliers hold the find, by the logarithm of
// its inliers when fewer do (a close call).
struct SimulatedRating {
    int score = 0;
    int views = 0, found = 0, within = 0;
    int closeCalls = 0;      // of the views within 5 px, those held by fewer inliers
    double medianError = 0;  // pixels, of the finds
};

// `views` seeded views (the same picture always rates the same). The picture
// must be trackable by RatePicture's rule (else nothing is simulated).
inline constexpr int SIMULATED_VIEWS = 40;
// A find held by this many inliers or more counts in full; one held by fewer
// was a close call (a slightly harder view would have lost it).
inline constexpr int FULL_INLIERS = 200;
SimulatedRating RateBySimulation(const cv::Mat& gray, int views = SIMULATED_VIEWS);

}  // namespace engine::ar
