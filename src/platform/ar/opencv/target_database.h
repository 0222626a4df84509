#pragma once
// The pictures a tracker looks for and one index over all their features: a
// frame's features are matched against every target at once through
// vocabulary trees of the ORB descriptors (VocabularyIndex, under the Hamming
// distance), so the time to find pictures grows far slower than the number
// of targets.
//
// Matching is retrieval, then matching within the few pictures retrieved.
// Each frame feature whose nearest target feature passes the ratio test
// against the nearest of every other place votes for that feature's picture,
// weighed by the feature's inverse document frequency (VocabularyIndex::
// Weight); a picture's votes are normalised by the length of its own weight
// vector, so that a picture with many features does not win on their number.
// Among a thousand pictures the ratio test against every other picture's
// features leaves a picture that is shown only a few matches (its corners
// have near twins in other pictures), too few for a fit, but it still ranks
// first: the CANDIDATES best ranked, when their votes are too few for a sure
// fit, are matched again against their own features alone (the ratio test
// within the picture), which gives them back.
#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <string_view>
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
    void Add(TargetPicture picture) {
        _targets.push_back(std::move(picture));
        _built = false;
    }
    // Builds the index; call after the last Add (nothing to do when the index
    // is built or restored already).
    void Build();
    bool built() const { return _built; }
    // The built index as bytes (VocabularyIndex::Encode), "" when not built.
    std::string EncodeIndex() const;
    // The index from EncodeIndex's bytes, for the targets added; false with
    // `error` when they are not an index of them (VocabularyIndex::Decode).
    bool RestoreIndex(std::string_view bytes, std::string& error);

    size_t size() const { return _targets.size(); }
    const TargetPicture& operator[](size_t i) const { return _targets[i]; }
    // For every target, the frame's features matched to its own: empty but
    // for the CANDIDATES best ranked with at least MIN_VOTES votes; their
    // votes, or with fewer than ENOUGH_VOTES, each frame feature's nearest
    // feature of that picture that passes the ratio test against the
    // picture's nearest feature of another place.
    std::vector<std::vector<FeatureMatch>> Match(const cv::Mat& frameDescriptors) const;

    static constexpr int CANDIDATES = 8;
    static constexpr int MIN_VOTES = 3;
    // A candidate with this many votes has its votes as its matches.
    static constexpr int ENOUGH_VOTES = 30;

  private:
    // Whether stacked rows `a` and `b` are one corner (of one picture, found
    // at two scales or views): no rival to each other in a ratio test.
    bool SamePlace(int a, int b) const;
    void Stack();
    void Weigh();

    std::vector<TargetPicture> _targets;
    cv::Mat _all;                   // every target's descriptors, stacked
    std::vector<int> _owner, _row;  // target and its row, per stacked row
    std::vector<float> _norm;       // each target's weight vector's length
    VocabularyIndex _index;
    bool _built = false;
};

}  // namespace engine::ar
