#pragma once
// The real-photo benchmark's set: photographs that Debian's packages ship
// (OpenCV's sample data, scikit-image's bundled images) as printed pictures
// and as the walls they hang on, and the seeded views of them with their
// truth. Pair i of a seed is always the same frame, so a short run is the
// start of a long one. Photos are read through the content's picture reader.
#include <filesystem>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/ar/opencv/simulated_view.h"

namespace photoset {

struct Photo {
    std::string name;  // the file's name
    std::filesystem::path path;
    cv::Mat grey;
};

struct PhotoSet {
    std::vector<Photo> targets, backgrounds;
};

// Reads every target and background photo; false with `error` naming the
// file and the reason when one is missing or unreadable.
bool LoadPhotoSet(PhotoSet& out, std::string& error);

struct Pair {
    size_t target = 0;    // the picture looked for
    bool present = true;  // false: a frame of distractors, the target nowhere
    engine::ar::ViewParameters view;
    engine::ar::SimulatedView seen;  // homography empty when not present
};

// Pair `index` of `seed`: of every ABSENT_EVERY pairs one is target-absent
// (other pictures of the set, placed as the views place them, over a
// background); the others show the target at least MIN_IN_VIEW in view.
Pair MakePair(const PhotoSet& set, uint64_t seed, int index);

inline constexpr int ABSENT_EVERY = 6;
inline constexpr double MIN_IN_VIEW = 0.5;
inline const cv::Size FRAME_SIZE{640, 480};

}  // namespace photoset

namespace photoset {

// What one method made of one pair.
struct Outcome {
    bool found = false;
    double error = 0;  // mean corner error, frame pixels, of a find of a present target
    double ms = 0;
};

// A find within WITHIN_PIXELS (mean corner error) is right; one further off
// than FAR_PIXELS is a wrong find, as is any find on a target-absent frame.
inline constexpr double WITHIN_PIXELS = 5, FAR_PIXELS = 20;

struct Summary {
    int present = 0, absent = 0;
    int found = 0, within = 0, far = 0, falseFinds = 0;
    double medianError = 0;  // of the finds of present targets
    double medianMs = 0;     // over every pair
    double Share(int n) const { return present > 0 ? double(n) / present : 0; }
};

// The outcomes of the pairs `chosen` marks (every pair when empty).
Summary Summarise(const std::vector<Pair>& pairs, const std::vector<Outcome>& outcomes,
                  const std::vector<bool>& chosen = {});

}  // namespace photoset
