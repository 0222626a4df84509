#pragma once
// Printed pictures cut from real photographs, and camera frames that show one
// of them or none, for measuring the image tracker with many targets.
//
// The photographs are those that Debian's OpenCV documentation and
// scikit-image packages ship. Each photograph is cut into a grid of cells
// that never overlap; the cells are shuffled once by the seed, the last fifth
// are kept as distractors (the walls the frames are made of) and targets are
// taken from the rest in order, skipping cells too plain to track. So the
// first N targets of a set are the same whatever its size, and no target
// shares a pixel with another target or with a distractor. A target is its
// cell's crop at a scale, turned by a quarter turn or more, with its colours
// changed.
#include <array>
#include <cstdint>
#include <filesystem>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/ar/opencv/image_tracker.h"

namespace phototools {

// The photographs found on this machine among those the packages ship.
std::vector<std::filesystem::path> PhotoFiles();

// The photographs (read through the content's bounded reader), BGR; throws
// std::runtime_error naming a file that cannot be read.
std::vector<cv::Mat> ReadPhotos(const std::vector<std::filesystem::path>& files);

struct PhotoTarget {
    std::string name;
    cv::Mat bgr;  // the printed picture
};

struct PhotoSet {
    std::vector<PhotoTarget> targets;
    std::vector<cv::Mat> distractors;  // crops from the same photographs, no target's pixels
};

// The cell grid is sized for MAX_TARGETS targets, whatever `count`.
inline constexpr int MAX_TARGETS = 1000;

// `count` targets (at most MAX_TARGETS); throws std::runtime_error when the
// photographs hold too few trackable cells.
PhotoSet MakePhotoSet(const std::vector<cv::Mat>& photos, int count, uint64_t seed);

// The set's targets as the tracker takes them, each printed `width` metres across.
std::vector<engine::ar::TrackerTarget> TrackerTargets(const PhotoSet& set, float width = 0.3f);

struct PhotoFrame {
    cv::Mat bgr;
    int target = -1;                       // the target shown, -1 for none
    std::array<cv::Point2f, 4> corners{};  // its outline (TL, TR, BR, BL), frame pixels
};

// A frame of `size` made of distractors, showing `set.targets[target]` (none
// when target < 0) whole, as a rectangle in space seen through a pinhole
// camera of 60 degrees vertical field of view (the tracker's default),
// turned, tilted and 0.35-0.75 of the shorter side
// across, with a little blur and sensor noise.
PhotoFrame MakePhotoFrame(const PhotoSet& set, int target, uint64_t seed,
                          cv::Size size = {640, 480});

}  // namespace phototools
