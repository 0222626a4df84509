#include "platform/ar/opencv/target_database.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "platform/ar/opencv/picture_rating.h"
#include "platform/ar/opencv/seeded_rng.h"
#include "platform/ar/opencv/tracker_error.h"

namespace engine::ar {

namespace {
// At each plain scale; each tilted view takes two thirds of it. A picture
// partly covered or out of view shows a share of them only.
constexpr int FEATURES_PER_SCALE = 1000;
constexpr float RATIO = 0.8f;
constexpr int MAX_DISTANCE = 64;  // of 256 bits
// The index: trees of hierarchical k-means clusters of the descriptors (a
// vocabulary over every target's features), searched through a bounded number
// of leaves, so that a frame's matching time grows with the log of the size.
constexpr int INDEX_BRANCHING = 32, INDEX_TREES = 2, INDEX_LEAF = 100, INDEX_CHECKS = 32;
constexpr unsigned INDEX_SEED = 20240611;
}  // namespace

void TargetDatabase::Add(const std::string& name, const cv::Mat& gray, float widthMetres,
                         const std::string& source) {
    const PictureRating rating = RatePicture(gray);
    if (rating.score < MIN_TRACKABLE_SCORE) {
        std::string why;
        for (const std::string& r : rating.reasons) why += (why.empty() ? "" : "; ") + r;
        throw TrackerError(source + ": the picture of target '" + name +
                           "' is too plain to track (score " + std::to_string(rating.score) +
                           " of 100: " + why + ")");
    }
    TargetPicture t;
    t.name = name;
    t.pixels = gray.size();
    t.widthMetres = widthMetres;
    t.heightMetres = widthMetres * float(gray.rows) / float(gray.cols);
    t.features = TargetFeatures(gray, FEATURES_PER_SCALE);
    const double reduce = double(REDUCED_SIDE) / std::max(gray.cols, gray.rows);
    cv::resize(gray, t.reduced, cv::Size(), reduce, reduce, cv::INTER_AREA);
    _targets.push_back(std::move(t));
}

void TargetDatabase::Build() {
    _all.release();
    _owner.clear();
    _row.clear();
    for (size_t i = 0; i < _targets.size(); ++i) {
        const cv::Mat& d = _targets[i].features.descriptors;
        _all.push_back(d);
        for (int r = 0; r < d.rows; ++r) {
            _owner.push_back(int(i));
            _row.push_back(r);
        }
    }
    if (_all.empty()) return;
    const SeededRng seeded(INDEX_SEED);  // the clustering's centres are drawn
    _index = std::make_unique<cv::flann::Index>(
        _all,
        cv::flann::HierarchicalClusteringIndexParams(INDEX_BRANCHING, cvflann::FLANN_CENTERS_RANDOM,
                                                     INDEX_TREES, INDEX_LEAF),
        cvflann::FLANN_DIST_HAMMING);
}

std::vector<std::vector<FeatureMatch>> TargetDatabase::Match(const cv::Mat& frame) const {
    std::vector<std::vector<FeatureMatch>> out(_targets.size());
    if (!_index || frame.empty()) return out;
    cv::Mat indices, distances;
    _index->knnSearch(frame, indices, distances, 2, cv::flann::SearchParams(INDEX_CHECKS));
    distances.convertTo(distances, CV_32F);
    for (int q = 0; q < frame.rows; ++q) {
        const int best = indices.at<int>(q, 0);
        if (best < 0 || best >= int(_owner.size())) continue;
        const float d0 = distances.at<float>(q, 0);
        if (d0 > MAX_DISTANCE) continue;
        const int second = indices.at<int>(q, 1);
        if (second >= 0 && second < int(_owner.size())) {
            // The same corner found at two scales of one picture is no rival.
            const bool samePlace =
                _owner[size_t(second)] == _owner[size_t(best)] &&
                cv::norm(_targets[size_t(_owner[size_t(best)])]
                             .features.points[size_t(_row[size_t(best)])] -
                         _targets[size_t(_owner[size_t(second)])]
                             .features.points[size_t(_row[size_t(second)])]) < 12;
            const float d1 = distances.at<float>(q, 1);
            if (!samePlace && d0 > RATIO * d1) continue;
        }
        out[size_t(_owner[size_t(best)])].push_back({q, _row[size_t(best)]});
    }
    return out;
}

}  // namespace engine::ar
