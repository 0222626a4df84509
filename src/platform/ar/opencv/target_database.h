#pragma once
// The pictures a tracker looks for and one index over all their features: a
// frame's features are matched against every target at once through
// vocabulary trees of the ORB descriptors (VocabularyIndex, under the Hamming
// distance), so the time to find pictures grows far slower than the number
// of targets.
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/ar/opencv/orb_features.h"
#include "platform/ar/opencv/vocabulary_index.h"

namespace engine::ar {

struct TargetPicture {
    std::string name;
    cv::Size pixels;  // of the picture file
    float widthMetres = 0, heightMetres = 0;
    OrbFeatures features;  // points in the file's pixels
    cv::Mat reduced;       // the grey picture, its longer side REDUCED_SIDE, to align finds
};

// The longer side of a target's reduced copy: about the size a picture has in
// a frame when it is first found, so that aligning it costs little.
inline constexpr int REDUCED_SIDE = 192;

// One frame feature matched to one target feature.
struct FeatureMatch {
    int frame;   // row of the frame's features
    int target;  // row of the target's features
};

class TargetDatabase {
  public:
    // The picture's features. The picture is one TrackablePicture gave: at
    // least MIN_PICTURE_SIDE a side and rated trackable.
    void Add(const std::string& name, const cv::Mat& gray, float widthMetres);
    // A target compiled before (read from a database file).
    void Add(TargetPicture picture) { _targets.push_back(std::move(picture)); }
    // Builds the index; call once after the last Add.
    void Build();

    size_t size() const { return _targets.size(); }
    const TargetPicture& operator[](size_t i) const { return _targets[i]; }
    // For every target, the frame's features whose nearest target feature
    // belongs to it and that pass the ratio test against the nearest feature
    // of another place.
    std::vector<std::vector<FeatureMatch>> Match(const cv::Mat& frameDescriptors) const;

  private:
    std::vector<TargetPicture> _targets;
    cv::Mat _all;                   // every target's descriptors, stacked
    std::vector<int> _owner, _row;  // target and its row, per stacked row
    VocabularyIndex _index;
};

}  // namespace engine::ar
